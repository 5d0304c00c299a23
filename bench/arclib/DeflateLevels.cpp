// What any choice of libdeflate level per member can reach on a folder:
// every file, cut into the pieces ZIP32J.DLL compresses apart, is deflated
// at each level and by zlib at level 6 (what zip -6 does), on one core,
// with its size (stored when deflate does not shrink it) and CPU time.
// Then, for CPU budgets in multiples of zlib -6's time, the smallest total
// any per-piece choice of levels gives within the budget: the best a level
// chooser could do, whatever rule it follows.
//
//   bench_deflate_levels FOLDER
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <queue>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kLevels[] = {1, 6, 9, 10, 11, 12};
constexpr size_t kPiece = size_t(4) << 20;  // ZIP32J.DLL's piece

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Option {
  double bytes = 0, seconds = 0;
};

struct Compressor {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// A stored member costs its size and five bytes per 64 KiB block.
double Stored(size_t size) { return static_cast<double>(size + 5 * (size / 65535 + 1)); }

Option Zlib6(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  out.resize(deflateBound(&z, size));
  const double start = CpuSeconds();
  z.next_in = const_cast<uint8_t*>(data);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  const Option o{std::min(static_cast<double>(z.total_out), Stored(size)), CpuSeconds() - start};
  deflateEnd(&z);
  return o;
}

// The lower convex hull of a piece's (time, size) options: the choices a
// budget can move along, each step saving the most bytes per second.
std::vector<Option> Hull(std::vector<Option> o) {
  std::sort(o.begin(), o.end(), [](const Option& a, const Option& b) { return a.seconds < b.seconds; });
  std::vector<Option> h{o.front()};
  for (size_t i = 1; i < o.size(); ++i) {
    const Option& p = o[i];
    if (p.bytes >= h.back().bytes) continue;
    while (h.size() >= 2) {
      const Option &a = h[h.size() - 2], &b = h.back();
      if ((a.bytes - b.bytes) * (p.seconds - b.seconds) <= (b.bytes - p.bytes) * (b.seconds - a.seconds))
        h.pop_back();
      else
        break;
    }
    h.push_back(p);
  }
  return h;
}

// The smallest total within `budget` CPU seconds: steps along every hull,
// the best saving per second first.
Option Best(const std::vector<std::vector<Option>>& hulls, double budget) {
  Option total;
  using Step = std::pair<double, std::pair<size_t, size_t>>;  // bytes saved per second, (piece, next)
  std::priority_queue<Step> steps;
  auto push = [&](size_t piece, size_t next) {
    const auto& h = hulls[piece];
    if (next < h.size())
      steps.push({(h[next - 1].bytes - h[next].bytes) / std::max(h[next].seconds - h[next - 1].seconds, 1e-9),
                  {piece, next}});
  };
  for (size_t i = 0; i < hulls.size(); ++i) {
    total.bytes += hulls[i][0].bytes;
    total.seconds += hulls[i][0].seconds;
    push(i, 1);
  }
  while (!steps.empty()) {
    const auto [piece, next] = steps.top().second;
    steps.pop();
    const auto& h = hulls[piece];
    const double more = h[next].seconds - h[next - 1].seconds;
    if (total.seconds + more > budget) break;
    total.seconds += more;
    total.bytes -= h[next - 1].bytes - h[next].bytes;
    push(piece, next + 1);
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_deflate_levels FOLDER\n");
    return 2;
  }
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(argv[1]))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());

  std::vector<std::unique_ptr<libdeflate_compressor, Compressor>> compressors;
  for (int level : kLevels) compressors.emplace_back(libdeflate_alloc_compressor(level));
  constexpr size_t kCount = std::size(kLevels);
  Option level[kCount], zlib6;
  double input = 0;
  std::vector<std::vector<Option>> hulls;
  std::vector<uint8_t> out;
  for (const fs::path& f : files) {
    std::ifstream in(f, std::ios::binary);
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    input += static_cast<double>(data.size());
    for (size_t at = 0; at == 0 || at < data.size(); at += kPiece) {
      const size_t n = std::min(kPiece, data.size() - at);
      std::vector<Option> options;
      for (size_t i = 0; i < kCount; ++i) {
        out.resize(libdeflate_deflate_compress_bound(compressors[i].get(), n));
        const double start = CpuSeconds();
        const size_t packed =
            libdeflate_deflate_compress(compressors[i].get(), data.data() + at, n, out.data(), out.size());
        const Option o{std::min(static_cast<double>(packed), Stored(n)), CpuSeconds() - start};
        level[i].bytes += o.bytes;
        level[i].seconds += o.seconds;
        options.push_back(o);
      }
      const Option z = Zlib6(data.data() + at, n, out);
      zlib6.bytes += z.bytes;
      zlib6.seconds += z.seconds;
      hulls.push_back(Hull(options));
    }
  }
  std::printf("%s: %zu files, %.1f MB; deflate data only, CPU seconds on one core\n\n", argv[1], files.size(),
              input / 1e6);
  std::printf("| | size (MB) | CPU (s) |\n|---|---|---|\n");
  std::printf("| zlib level 6 | %.3f | %.2f |\n", zlib6.bytes / 1e6, zlib6.seconds);
  for (size_t i = 0; i < kCount; ++i)
    std::printf("| libdeflate level %d | %.3f | %.2f |\n", kLevels[i], level[i].bytes / 1e6, level[i].seconds);
  for (double times : {1.2, 2.0, 3.0, 4.0}) {
    const Option b = Best(hulls, times * zlib6.seconds);
    std::printf("| best choice within %.1fx zlib -6's CPU | %.3f | %.2f |\n", times, b.bytes / 1e6, b.seconds);
  }
  return 0;
}
