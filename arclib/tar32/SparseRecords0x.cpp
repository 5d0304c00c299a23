/*
 * Checks forms 0.0 and 0.1. It gathers the numbers either from the GNU.sparse.map list or from the
 * offset and numbytes records in order. It then requires whole pairs, a numblocks count equal to
 * the pairs, and each pair to fit SparsePieces. Here the map lives outside the data, so all of
 * dataSize must be covered.
 */
#include "tar32/SparseMap.h"

#include "tar32/SparsePieces.h"

namespace tar32 {

void CheckSparseRecords0x(const SparseRecords& records, uint64_t dataSize, const std::string& shownName) {
  SparsePieces pieces(shownName);
  if (records.hasMap && !records.pieces.empty()) pieces.Fail("is given both as a list and as records");
  std::vector<std::string> numbers;
  if (records.hasMap) {
    // Splitting "0,10,20,5" gives four numbers; an empty map gives none, and a trailing comma
    // gives an empty string that SparseDecimal refuses.
    for (size_t at = 0; !records.map.empty();) {
      const size_t comma = records.map.find(',', at);
      numbers.push_back(records.map.substr(at, comma - at));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
  } else {
    for (const auto& [isOffset, value] : records.pieces) {
      // Records must alternate: an offset at each even position, a numbytes at each odd one.
      if (isOffset != (numbers.size() % 2 == 0)) pieces.Fail("is not a list of numbers");
      numbers.push_back(value);
    }
  }
  if (numbers.size() % 2 != 0) pieces.Fail("is not a list of numbers");
  uint64_t count = 0;
  if (!SparseDecimal(records.numblocks, count)) pieces.Fail("does not count its pieces");
  if (count != numbers.size() / 2)
    pieces.Fail("counts " + std::to_string(count) + " pieces where it lists " + std::to_string(numbers.size() / 2));
  for (size_t i = 0; i < numbers.size(); i += 2) {
    uint64_t offset = 0, length = 0;
    if (!SparseDecimal(numbers[i], offset) || !SparseDecimal(numbers[i + 1], length))
      pieces.Fail("is not a list of numbers");
    pieces.Add(offset, length, dataSize);
  }
  uint64_t realSize = 0;
  if (!SparseDecimal(records.size, realSize)) pieces.Fail("comes without a readable file size");
  // No map sits in the data here, so the pieces must add up to all of dataSize.
  pieces.Finish(dataSize, realSize);
}

}  // namespace tar32
