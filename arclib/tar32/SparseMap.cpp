/*
 * Checks a form 1.0 sparse map. It reads decimal lines from the start of the member's data through
 * byteAt, a count first and then that many offset and length pairs, and feeds each pair to
 * SparsePieces. The map's blocks are then taken off the data, and what is left must match the
 * pieces.
 */
#include "tar32/SparseMap.h"

#include "tar32/SparsePieces.h"
#include "tar32/TarBlocks.h"

namespace tar32 {

namespace {

// A map longer than this (some four million pieces) is not read.
constexpr uint64_t kLargestMap = 64ull << 20;

}  // namespace

void CheckSparseMap10(const SparseRecords& records, uint64_t dataSize, const std::string& shownName,
                      const std::function<int(uint64_t)>& byteAt) {
  SparsePieces pieces(shownName);
  uint64_t at = 0;
  // A line ends at '\n' or after 20 characters; a 20-character line then fails SparseDecimal,
  // which allows 19.
  const auto number = [&]() {
    std::string digits;
    for (;;) {
      if (at >= dataSize || at >= kLargestMap) pieces.Fail("runs past the member's data");
      const int c = byteAt(at++);
      if (c < 0) pieces.Fail("is cut short");
      if (c == '\n') break;
      digits += static_cast<char>(c);
      if (digits.size() > 19) break;
    }
    uint64_t value = 0;
    if (!SparseDecimal(digits, value)) pieces.Fail("is not a list of numbers");
    return value;
  };
  const uint64_t count = number();
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t offset = number();
    const uint64_t length = number();
    pieces.Add(offset, length, dataSize);
  }
  // The map takes up whole blocks, so the file's pieces start after the padding.
  const uint64_t mapSize = TarPadded(at);
  if (mapSize > dataSize) pieces.Fail("runs past the member's data");
  uint64_t realSize = 0;
  // Without a GNU.sparse.realsize record, the size record gives the file's size.
  if (!SparseDecimal(records.realsize.empty() ? records.size : records.realsize, realSize))
    pieces.Fail("comes without a readable file size");
  pieces.Finish(dataSize - mapSize, realSize);
}

}  // namespace tar32
