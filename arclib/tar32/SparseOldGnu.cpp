#include "tar32/SparseMap.h"

#include <algorithm>

#include "tar32/SparsePieces.h"
#include "tar32/TarBlocks.h"

namespace tar32 {

namespace {

// Pieces: 4 in the header from byte 386, 21 in each extension block; each
// an offset and a length of 12 bytes. The flag after them says whether an
// extension block follows.
constexpr size_t kEntry = 24, kHeaderEntries = 4, kBlockEntries = 21;
constexpr size_t kHeaderMap = 386, kHeaderMore = 482, kRealSize = 483, kBlockMore = 504;
// A map of more blocks than this (some 2.7 million pieces) is not read.
constexpr uint64_t kMostBlocks = 128 * 1024;

bool Field(const char* field, size_t size, uint64_t& value) {
  bool whole = false;
  value = TarNumber(field, size, &whole);
  return whole;
}

bool Unused(const char* entry) {
  return std::all_of(entry, entry + kEntry, [](char c) { return c == '\0'; });
}

}  // namespace

void CheckOldGnuSparse(const char* header, uint64_t dataSize, const std::string& shownName,
                       const std::function<std::string(uint64_t)>& extensionBlock) {
  SparsePieces pieces(shownName);
  // Pieces fill the entries in order; after an unused one no more follow.
  bool ended = false;
  const auto read = [&](const char* entry, size_t count) {
    for (size_t i = 0; i < count; ++i, entry += kEntry) {
      if (Unused(entry)) {
        ended = true;
        continue;
      }
      uint64_t offset = 0, length = 0;
      if (ended || !Field(entry, 12, offset) || !Field(entry + 12, 12, length)) pieces.Fail("is not a list of numbers");
      pieces.Add(offset, length, dataSize);
    }
  };
  read(header + kHeaderMap, kHeaderEntries);
  bool more = header[kHeaderMore] != '\0';
  for (uint64_t n = 1; more; ++n) {
    if (n > kMostBlocks) pieces.Fail("runs past the member's data");
    const std::string block = extensionBlock(n);
    if (block.size() < kTarBlock) pieces.Fail("is cut short");
    if (Unused(block.data())) pieces.Fail("has an empty extension block");
    read(block.data(), kBlockEntries);
    more = block[kBlockMore] != '\0';
  }
  uint64_t realSize = 0;
  if (!Field(header + kRealSize, 12, realSize)) pieces.Fail("comes without a readable file size");
  pieces.Finish(dataSize, realSize);
}

}  // namespace tar32
