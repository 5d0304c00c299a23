// What every form of GNU's sparse maps must fit, whatever the writing of
// its numbers: pieces in order and not overlapping, their lengths adding
// up to the data the member holds, the last ending at the file's size.
// libarchive takes a map as it stands, so one that does not fit would come
// out as some other file; the member is refused instead.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace tar32 {

class SparsePieces {
 public:
  explicit SparsePieces(std::string shownName) : shownName_(std::move(shownName)) {}

  // Throws Failure (ARCERR_HEADER_BROKEN) naming the member (UTF-8) and
  // telling how its sparse map does not fit.
  [[noreturn]] void Fail(const std::string& why) const;

  // The next piece of the map; dataSize is all the member holds.
  void Add(uint64_t offset, uint64_t length, uint64_t dataSize);
  // After the last piece: the data the pieces stand for and the file's size.
  void Finish(uint64_t dataHeld, uint64_t realSize) const;

 private:
  std::string shownName_;
  uint64_t end_ = 0, data_ = 0;
};

// A decimal number of at most 19 digits and nothing else.
bool SparseDecimal(const std::string& text, uint64_t& value);

}  // namespace tar32
