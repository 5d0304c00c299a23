// CAB: one cabinet (no sets), folders stored or MSZIP-compressed. MSZIP
// blocks are deflate streams of up to 32 KiB each that may refer back into
// the 32 KiB before them; a block's checksum, when the cabinet has one, is
// checked before its data is used.
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sfx/SfxFormats.h"

namespace sfx {

namespace {

// The largest uncompressed size a data block may have, and also how many bytes of earlier output
// the deflate window keeps.
constexpr size_t kBlock = 32768;

// One entry of the file table; offset and size are in bytes of the folder's uncompressed stream,
// and folder indexes the folder table.
struct CabFile {
  std::string name;
  uint32_t size = 0, offset = 0;
  uint16_t folder = 0;
  std::time_t mtime = 0;
};

// XOR of every little-endian 32-bit word, then of the 1 to 3 bytes left over packed with the first
// byte highest: bytes 0x12, 0x34 give 0x1234. The seed lets a second call continue a first sum.
uint32_t Checksum(const uint8_t* p, size_t n, uint32_t seed) {
  uint32_t sum = seed;
  for (; n >= 4; p += 4, n -= 4) sum ^= Le32(p);
  uint32_t rest = 0;
  switch (n) {
    case 3: rest |= static_cast<uint32_t>(*p++) << 16; [[fallthrough]];
    case 2: rest |= static_cast<uint32_t>(*p++) << 8; [[fallthrough]];
    case 1: rest |= *p; break;
    default: break;
  }
  return sum ^ rest;
}

// The uncompressed bytes of one folder, in order.
class FolderStream {
 public:
  // Raw deflate (negative window bits), since each MSZIP block carries its own "CK" marker instead
  // of a zlib header; at is the offset of the folder's first data block.
  FolderStream(const Payload& a, uint64_t at, unsigned blocks, unsigned method, size_t dataReserve)
      : a_(a), at_(at), blocks_(blocks), method_(method), reserve_(dataReserve) {
    inflateInit2(&z_, -MAX_WBITS);
  }
  ~FolderStream() { inflateEnd(&z_); }
  FolderStream(const FolderStream&) = delete;
  FolderStream& operator=(const FolderStream&) = delete;

  uint64_t Position() const { return position_; }
  // Delivers the next n bytes to sink (or drops them when sink is null).
  template <typename Sink>
  bool Read(uint64_t n, Sink&& sink, std::string& reason) {
    // A read may span many blocks; a sink returning false ends it with false and leaves reason as
    // it was.
    while (n > 0) {
      if (used_ == out_.size() && !NextBlock(reason)) return false;
      const size_t take = static_cast<size_t>(std::min<uint64_t>(n, out_.size() - used_));
      if (!sink(out_.data() + used_, take)) return false;
      used_ += take;
      position_ += take;
      n -= take;
    }
    return true;
  }

 private:
  // A data block is a 4-byte checksum, 2-byte packed size, 2-byte uncompressed size, dataReserve
  // reserved bytes, then the packed bytes. at_ and done_ move on before the checks, so a failed
  // block is not read again.
  bool NextBlock(std::string& reason) {
    if (done_ == blocks_) {
      reason = "cut short";
      return false;
    }
    std::vector<uint8_t> head(8 + reserve_);
    if (!a_.ReadAt(at_, head.data(), head.size())) {
      reason = "cut short";
      return false;
    }
    const uint32_t sum = Le32(head.data());
    const size_t packed = Le16(&head[4]), size = Le16(&head[6]);
    std::vector<uint8_t> data(packed);
    if (!a_.ReadAt(at_ + head.size(), data.data(), packed)) {
      reason = "cut short";
      return false;
    }
    at_ += head.size() + packed;
    ++done_;
    // The sum covers the data, then the block's sizes (and, as some writers
    // count it, its reserved bytes).
    const uint32_t dataSum = Checksum(data.data(), packed, 0);
    // A stored sum of 0 means no checksum; otherwise the sizes are summed after the data, first
    // without and then with the reserved bytes.
    if (sum != 0 && Checksum(&head[4], 4, dataSum) != sum &&
        (reserve_ == 0 || Checksum(&head[4], 4 + reserve_, dataSum) != sum)) {
      reason = "damaged (block checksum)";
      return false;
    }
    if (size > kBlock || size == 0) {
      reason = "damaged";
      return false;
    }
    // The output buffer is exactly the stated size, so inflate below must fill it completely.
    out_.assign(size, 0);
    used_ = 0;
    // Stored: the packed bytes are the output and the two sizes must match.
    if (method_ == 0) {
      if (packed != size) {
        reason = "damaged";
        return false;
      }
      out_.assign(data.begin(), data.end());
    } else {
      // Every block resets the inflater and, after the first, gets the last 32 KiB of output as
      // its dictionary, so back references can reach into earlier blocks.
      if (packed < 2 || data[0] != 'C' || data[1] != 'K' || inflateReset(&z_) != Z_OK ||
          (!window_.empty() && inflateSetDictionary(&z_, window_.data(), static_cast<uInt>(window_.size())) != Z_OK)) {
        reason = "damaged";
        return false;
      }
      z_.next_in = data.data() + 2;
      z_.avail_in = static_cast<uInt>(packed - 2);
      z_.next_out = out_.data();
      z_.avail_out = static_cast<uInt>(size);
      // With Z_FINISH the block must end its deflate stream and yield exactly size bytes, neither
      // fewer nor more.
      const int r = inflate(&z_, Z_FINISH);
      if (r != Z_STREAM_END || z_.avail_out != 0) {
        reason = "damaged";
        return false;
      }
    }
    // Only the newest kBlock bytes stay: after two full blocks, the window holds just the second.
    window_.insert(window_.end(), out_.begin(), out_.end());
    if (window_.size() > kBlock) window_.erase(window_.begin(), window_.end() - kBlock);
    return true;
  }

  const Payload& a_;
  uint64_t at_;
  unsigned blocks_, done_ = 0, method_;
  size_t reserve_;
  z_stream z_{};
  std::vector<uint8_t> out_, window_;
  size_t used_ = 0;
  uint64_t position_ = 0;
};

// at is the offset of the folder's first data block; method keeps the low four bits, 0 stored and
// 1 MSZIP.
struct Folder {
  uint64_t at = 0;
  unsigned blocks = 0, method = 0;
};

}  // namespace

void UnpackCab(const Payload& a, Unpacker& out) {
  uint8_t h[36];
  // The fixed 36-byte header: file table offset at 16, folder and file counts at 26 and 28, flags
  // at 30.
  if (!a.ReadAt(0, h, sizeof h) || std::memcmp(h, "MSCF", 4) != 0) {
    out.Fail("the archive", "no cabinet header");
    return;
  }
  const uint32_t filesAt = Le32(h + 16);
  const unsigned folderCount = Le16(h + 26), fileCount = Le16(h + 28), flags = Le16(h + 30);
  if (flags & 3) {
    out.Fail("the archive", "part of a cabinet set, which this program does not join");
    return;
  }
  uint64_t at = 36;
  size_t folderReserve = 0, dataReserve = 0;
  // With flag 4 set, four bytes follow: the header's reserve size, skipped here, then one byte
  // each of folder and data reserve.
  if (flags & 4) {
    uint8_t r[4];
    if (!a.ReadAt(at, r, sizeof r)) {
      out.Fail("the archive", "header cut short");
      return;
    }
    folderReserve = r[2];
    dataReserve = r[3];
    at += 4 + Le16(r);
  }
  std::vector<Folder> folders(folderCount);
  for (Folder& f : folders) {
    uint8_t d[8];
    if (!a.ReadAt(at, d, sizeof d)) {
      out.Fail("the archive", "header cut short");
      return;
    }
    f.at = Le32(d);
    f.blocks = Le16(d + 4);
    f.method = Le16(d + 6) & 0x0F;
    at += 8 + folderReserve;
  }
  std::vector<CabFile> files(fileCount);
  at = filesAt;
  for (CabFile& f : files) {
    uint8_t d[16 + 256];
    // A file entry is 16 fixed bytes and a NUL-ended name; up to 256 name bytes are read, and a
    // read near the end may be short, so no NUL found means a damaged table.
    const std::ptrdiff_t n = a.ReadSome(at, d, sizeof d);
    const void* nul = n > 16 ? std::memchr(d + 16, 0, static_cast<size_t>(n) - 16) : nullptr;
    if (!nul) {
      out.Fail("the archive", "file table damaged");
      return;
    }
    f.size = Le32(d);
    f.offset = Le32(d + 4);
    f.folder = Le16(d + 8);
    f.mtime = DosTime(Le16(d + 10), Le16(d + 12));
    const uint16_t attributes = Le16(d + 14);
    f.name.assign(reinterpret_cast<const char*>(d + 16), static_cast<const uint8_t*>(nul) - (d + 16));
    at += 16 + f.name.size() + 1;
    // Names without bit 0x80 go through UnmarkedName; the position above was already moved by the
    // stored length.
    if (!(attributes & 0x80)) f.name = UnmarkedName(f.name);
  }
  for (unsigned folder = 0; folder < folderCount; ++folder) {
    std::vector<const CabFile*> mine;
    for (const CabFile& f : files)
      if (f.folder == folder) mine.push_back(&f);
    // In offset order, ties as listed. Writers list a folder's files in
    // order already, so an insertion sort does next to nothing, and it is
    // a fraction of the code std::stable_sort brings into the stub.
    for (size_t i = 1; i < mine.size(); ++i)
      for (size_t j = i; j > 0 && mine[j]->offset < mine[j - 1]->offset; --j) std::swap(mine[j], mine[j - 1]);
    const Folder& fd = folders[folder];
    // Quantum and LZX folders are not unpacked: each of their files fails.
    if (fd.method > 1) {
      for (const CabFile* f : mine)
        out.Fail(f->name, fd.method == 2 ? "unsupported method Quantum" : "unsupported method LZX");
      continue;
    }
    // One forward-only stream per folder: files are taken in offset order, gaps are read and
    // dropped, and once the stream breaks every later file of the folder fails with that reason.
    FolderStream stream(a, fd.at, fd.blocks, fd.method, dataReserve);
    bool broken = false;
    std::string brokenWhy;
    for (const CabFile* f : mine) {
      if (out.Stopped()) return;
      if (broken) {
        out.Fail(f->name, brokenWhy);
        continue;
      }
      std::string reason;
      // An offset behind the stream's position would need reading backwards; the file fails and
      // the stream stays where it is.
      if (f->offset < stream.Position()) {
        out.Fail(f->name, "damaged (overlaps another file)");
        continue;
      }
      if (!stream.Read(f->offset - stream.Position(), [](const uint8_t*, size_t) { return true; }, reason)) {
        broken = true;
        brokenWhy = reason;
        out.Fail(f->name, reason);
        continue;
      }
      // When Begin declines, the bytes are still read so that the next file's position is right;
      // after a failed write, reading goes on without writing.
      const bool writing = out.Begin(f->name, false, f->mtime, 0644, f->size);
      bool writeOk = true;
      const bool good = stream.Read(f->size, [&](const uint8_t* p, size_t n) {
        if (writing && writeOk) writeOk = out.Write(p, n);
        return !out.Stopped();
      }, reason);
      if (!good) {
        broken = true;
        brokenWhy = reason;
      }
      if (writing) out.End(good, reason);
      else if (!good) out.Fail(f->name, reason);
    }
  }
  // A folder index past the folder count matched no folder above, so these files are reported
  // here.
  for (const CabFile& f : files)
    if (f.folder >= folderCount) out.Fail(f.name, "continued from or into another cabinet");
}

}  // namespace sfx
