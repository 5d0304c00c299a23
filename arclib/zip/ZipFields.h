// Reading a ZIP file's records: little-endian fields, and whole records at
// an offset, for the central directory's reader and the members it finds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "os/Files.h"

namespace zip {

inline uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t U32(const unsigned char* p) { return U16(p) | (static_cast<uint32_t>(U16(p + 2)) << 16); }
inline uint64_t U64(const unsigned char* p) { return U32(p) | (static_cast<uint64_t>(U32(p + 4)) << 32); }

// All `size` bytes at `offset`; false when the file ends first or cannot be read.
inline bool ReadFully(int fd, uint64_t offset, void* data, size_t size) {
  auto* p = static_cast<unsigned char*>(data);
  while (size > 0) {
    const int64_t n = arc::ReadAt(fd, p, size, offset);
    if (n <= 0) return false;
    p += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace zip
