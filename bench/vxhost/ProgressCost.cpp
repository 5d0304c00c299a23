// What the progress window costs a whole-folder attach: the archive
// component packs a folder with our libraries as the dialog has it pack
// (ZIP or LHA, the folder's structure kept), once with the progress window
// fed by every message of the library and shown from the start (the worst
// case: a view brought up to date and asked for the user's input every
// 50 ms), once with no handler; runs alternate so that a busy machine
// weighs on both alike. The file list is walked for the bar's total inside
// the timed run.
//
//   bench_progress_cost FOLDER [zip|lzh] [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "archives/ArchiveFile.h"
#include "archives/Paths.h"
#include "forms/AttachSize.h"
#include "forms/progressfm.h"
#include "platform/posix/vxposix.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string WinPath(const std::string& posix) {
  std::string win;
  return vxposix::ToWinPath(fs::absolute(posix).string(), win) ? win : std::string();
}

std::string Cp932(const std::string& utf8) {
  std::string out;
  return vxposix::Utf8ToCp932(utf8, out) ? out : utf8;
}

struct TRun {
  double seconds = 0;
  int result = 0;
  long messages = 0;
};

TRun Pack(const std::string& archive, const std::string& base, const vx::TStringList& files, bool progress) {
  DeleteFileA(archive.c_str());
  const Clock::time_point start = Clock::now();
  TRun run;
  vx::TProgressForm form(nullptr);
  form.ShowDelay = 0;
  {
    vx::TArchiveFile arc(nullptr);
    arc.SetFileName(archive);
    arc.Options().gw = 3;
    arc.Options().x = 1;
    arc.SetOutputSize(8192);
    if (progress) {
      std::vector<vx::TProgressForm::TFileSize> sizes;
      sizes.reserve(files.size());
      for (const std::string& f : files) {
        std::uint64_t size = 0;
        vx::FileSizeOf(vx::JoinPath(base, f), size);
        sizes.push_back({f, size});
      }
      form.Start("bench", sizes);
      arc.OnProgress = [&form, &run](vx::TObject* s, std::int32_t st, LPEXTRACTINGINFOEX e, bool& a) {
        ++run.messages;
        form.ArchiverProgress(s, st, e, a);
      };
    }
    run.result = arc.Pack(nullptr, nullptr, base, &files);
  }
  form.Hide();
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_progress_cost FOLDER [zip|lzh] [RUNS]\n");
    return 2;
  }
  const std::string format = argc > 2 ? argv[2] : "zip";
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  const std::string base = WinPath(argv[1]);
  const std::string archive = WinPath((fs::temp_directory_path() / ("bench-progress." + format)).string());
  vx::TStringList files;
  for (const auto& e : fs::recursive_directory_iterator(argv[1]))
    if (e.is_regular_file()) {
      std::string f = Cp932(fs::relative(e.path(), argv[1]).string());
      std::replace(f.begin(), f.end(), '/', '\\');
      files.push_back(f);
    }
  std::sort(files.begin(), files.end());
  double best[2] = {1e9, 1e9};
  long messages = 0;
  for (int i = 0; i < runs; ++i) {
    for (const bool progress : {false, true}) {
      const TRun run = Pack(archive, base, files, progress);
      if (run.result != 0) {
        std::fprintf(stderr, "bench_progress_cost: the library returned 0x%X\n", run.result);
        return 1;
      }
      best[progress] = std::min(best[progress], run.seconds);
      if (progress) messages = run.messages;
      std::printf("run %d %-16s %.3f s\n", i + 1, progress ? "with progress" : "without", run.seconds);
    }
  }
  DeleteFileA(archive.c_str());
  std::printf("%zu files as %s: best without %.3f s, with the progress window %.3f s (%ld messages): %+.2f%%\n",
              files.size(), format.c_str(), best[0], best[1], messages, 100.0 * (best[1] - best[0]) / best[0]);
  return 0;
}
