// The 512-byte blocks of a tar archive: the numeric fields of a header
// (octal, or base-256 for large values), its checksum, padded data sizes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tar32 {

constexpr size_t kTarBlock = 512;

// A numeric field. Readers take what it holds as far as it reads; when
// `whole` is given it says whether the field is that number and nothing
// else: octal digits after leading blanks, ended by NULs or blanks, or a
// base-256 value (marked 0x80) that fits in 64 bits.
inline uint64_t TarNumber(const char* field, size_t size, bool* whole = nullptr) {
  const auto* f = reinterpret_cast<const unsigned char*>(field);
  uint64_t v = 0;
  bool fits = true;
  if ((f[0] & 0x80) != 0) {  // base-256
    fits = f[0] == 0x80;
    for (size_t i = 1; i < size; ++i) {
      if (v >> 55 != 0) fits = false;
      v = (v << 8) | f[i];
    }
  } else {
    size_t i = 0;
    while (i < size && f[i] == ' ') ++i;
    const size_t digits = i;
    for (; i < size && f[i] >= '0' && f[i] <= '7'; ++i) v = v * 8 + static_cast<uint64_t>(f[i] - '0');
    fits = i > digits;
    for (; i < size; ++i)
      if (f[i] != '\0' && f[i] != ' ') fits = false;
  }
  if (whole != nullptr) *whole = fits;
  return v;
}

// Whether the header's checksum field fits its bytes (the field counted as blanks).
inline bool TarChecksumFits(const char* header) {
  uint64_t sum = 0;
  for (size_t i = 0; i < kTarBlock; ++i) sum += i >= 148 && i < 156 ? ' ' : static_cast<unsigned char>(header[i]);
  return TarNumber(header + 148, 8) == sum;
}

inline uint64_t TarPadded(uint64_t size) { return (size + kTarBlock - 1) / kTarBlock * kTarBlock; }

}  // namespace tar32
