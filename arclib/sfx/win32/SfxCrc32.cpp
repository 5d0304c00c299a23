// zlib's crc32 for the Windows stub. zlib's own carries some 8 KB of
// tables for its word-at-a-time method; the stub has to fit in 128 KiB and
// checks archives of a few megabytes, so the classic byte-at-a-time table
// (1 KB) does. Defined here, zlib's crc32.o is not linked at all: inflate,
// which needs crc32 for gzip members, takes this one.
#include <zlib.h>

#include <array>
#include <cstdint>

namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

}  // namespace

uLong crc32(uLong crc, const Bytef* buf, uInt len) {
  if (buf == nullptr) return 0;
  uint32_t c = static_cast<uint32_t>(crc) ^ 0xFFFFFFFFu;
  for (uInt i = 0; i < len; ++i) c = kTable[(c ^ buf[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}
