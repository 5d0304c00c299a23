/*
 * Finds where an archive appended to a self-extracting program begins and reads from it.
 * ProgramImageEnd reads the first 64 bytes and picks ELF or PE by their magic. It takes the
 * furthest byte that any header table or any segment or section data reaches, and that offset
 * becomes Payload::base. PayloadKind then sniffs up to 512 bytes there for a signature. The
 * Payload readers turn archive offsets into file offsets and never read past size.
 */
#include "sfx/SfxPayload.h"

#include <algorithm>
#include <cstring>

#include "os/Files.h"

namespace sfx {

namespace {

// A positional read may return fewer bytes than asked, so it loops. A zero or negative result (end
// of file or error) fails the whole read, and a partial buffer is never reported as success.
bool ReadFull(int fd, uint64_t offset, void* data, size_t n) {
  auto* p = static_cast<unsigned char*>(data);
  while (n > 0) {
    const int64_t got = arc::ReadAt(fd, p, n, offset);
    if (got <= 0) return false;
    p += got;
    offset += static_cast<uint64_t>(got);
    n -= static_cast<size_t>(got);
  }
  return true;
}

uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const unsigned char* p) { return U16(p) | static_cast<uint32_t>(U16(p + 2)) << 16; }
uint64_t U64(const unsigned char* p) { return U32(p) | static_cast<uint64_t>(U32(p + 4)) << 32; }

// ELF64: the section header table and the segments' file data.
bool ElfImageEnd(int fd, const unsigned char* eh, uint64_t& end) {
  if (eh[4] != 2) return false;  // ELFCLASS64
  const uint64_t phoff = U64(eh + 32), shoff = U64(eh + 40);
  const unsigned phentsize = U16(eh + 54), phnum = U16(eh + 56), shentsize = U16(eh + 58), shnum = U16(eh + 60);
  // The end starts at the end of the section header table, and each program header may push it
  // further. Example: shoff 0x5000, shnum 30 and shentsize 64 give 0x5780. A segment at 0x1000
  // with filesz 0x6000 raises it to 0x7000.
  end = shoff + uint64_t{shnum} * shentsize;
  for (unsigned i = 0; i < phnum; ++i) {
    unsigned char ph[56];
    // The offset and size fields are read at fixed offsets inside a 56-byte entry, so a smaller
    // declared entry size refuses the file.
    if (phentsize < sizeof ph || !ReadFull(fd, phoff + uint64_t{i} * phentsize, ph, sizeof ph)) return false;
    end = std::max<uint64_t>(end, U64(ph + 8) + U64(ph + 32));  // p_offset + p_filesz
  }
  return true;
}

// PE: the headers, then each section's raw data; what follows the last of
// them (the overlay) is not loaded and holds the archive.
bool PeImageEnd(int fd, const unsigned char* mz, uint64_t& end) {
  const uint32_t peAt = U32(mz + 0x3C);
  unsigned char fh[24];
  // The signature is followed by the 20-byte COFF header. fh+6 is its section count and fh+20 the
  // optional header size, so the section table follows right after both.
  if (!ReadFull(fd, peAt, fh, sizeof fh) || std::memcmp(fh, "PE\0\0", 4) != 0) return false;
  const unsigned sections = U16(fh + 6), optionalSize = U16(fh + 20);
  const uint64_t table = uint64_t{peAt} + sizeof fh + optionalSize;
  // The end of the section table counts even when no section has file data. Example: a table at
  // 0x178 with 5 sections gives 0x240.
  end = table + uint64_t{sections} * 40;
  for (unsigned i = 0; i < sections; ++i) {
    unsigned char sh[40];
    if (!ReadFull(fd, table + uint64_t{i} * 40, sh, sizeof sh)) return false;
    const uint32_t rawSize = U32(sh + 16), rawAt = U32(sh + 20);
    // Offsets 16 and 20 hold the raw data size and its file offset. A section with no raw data
    // takes no room in the file and is passed over.
    if (rawSize > 0) end = std::max<uint64_t>(end, uint64_t{rawAt} + rawSize);
  }
  return true;
}

}  // namespace

bool ProgramImageEnd(int fd, uint64_t& end) {
  unsigned char head[64];
  if (!ReadFull(fd, 0, head, sizeof head)) return false;
  if (std::memcmp(head, "\x7F" "ELF", 4) == 0) return ElfImageEnd(fd, head, end);
  if (std::memcmp(head, "MZ", 2) == 0) return PeImageEnd(fd, head, end);
  return false;
}

Kind PayloadKind(int fd, uint64_t offset) {
  // Zero-filled, so bytes beyond a short payload compare as zero and never match a signature.
  unsigned char head[512] = {};
  size_t n = 0;
  while (n < sizeof head) {
    const int64_t got = arc::ReadAt(fd, head + n, sizeof head - n, offset + n);
    if (got <= 0) break;
    n += static_cast<size_t>(got);
  }
  if (n >= 4 && std::memcmp(head, "PK\x03\x04", 4) == 0) return Kind::Zip;
  if (n >= 4 && std::memcmp(head, "MSCF", 4) == 0) return Kind::Cab;
  // An LHA header carries its method string from offset 2. Only its two dashes and the 'l' are
  // checked.
  if (n >= 7 && head[2] == '-' && head[3] == 'l' && head[6] == '-') return Kind::Lha;
  // gzip and bzip2 streams are taken to hold a tar, and their content is not inspected here.
  if (n >= 3 && head[0] == 0x1F && head[1] == 0x8B) return Kind::Tar;
  if (n >= 3 && std::memcmp(head, "BZh", 3) == 0) return Kind::Tar;
  if (n >= 262 && std::memcmp(head + 257, "ustar", 5) == 0) return Kind::Tar;
  return Kind::None;
}

bool Payload::ReadAt(uint64_t offset, void* data, size_t n) const {
  // The bound is written as n > size - offset so that offset + n cannot overflow.
  if (offset > size || n > size - offset) return false;
  return ReadFull(fd, base + offset, data, n);
}

std::ptrdiff_t Payload::ReadSome(uint64_t offset, void* data, size_t n) const {
  // At or past the end this is reported as end (0), not as an error. A request that crosses the
  // end is shortened to what remains.
  if (offset >= size) return 0;
  n = static_cast<size_t>(std::min<uint64_t>(n, size - offset));
  return static_cast<std::ptrdiff_t>(arc::ReadAt(fd, data, n, base + offset));
}

}  // namespace sfx
