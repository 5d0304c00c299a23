/*
 * SparsePieces keeps two running totals as pieces are added: end_, where the last piece ended, and
 * data_, the sum of the lengths. Add refuses a piece as soon as it breaks order or exceeds the
 * data. Finish compares both totals with the member's.
 */
#include "tar32/SparsePieces.h"

#include "archives/ArchiverDll.h"
#include "command/Failure.h"
#include "os/WinNames.h"

namespace tar32 {

void SparsePieces::Fail(const std::string& why) const {
  throw arc::Failure(ARCERR_HEADER_BROKEN,
                     "the archive is damaged: the sparse map of " + arc::Cp932ForReport(shownName_) + " " + why);
}

void SparsePieces::Add(uint64_t offset, uint64_t length, uint64_t dataSize) {
  // An offset equal to end_ is allowed, so pieces may touch; the first may start at 0.
  if (offset < end_) Fail("has pieces out of order or overlapping");
  // This refuses an offset plus length that would wrap past 2^64.
  if (offset > UINT64_MAX - length) Fail("is not a list of numbers");
  // data_ never exceeds dataSize, so this subtraction cannot wrap.
  if (length > dataSize - data_) Fail("gives more data than the member holds");
  end_ = offset + length;
  data_ += length;
}

void SparsePieces::Finish(uint64_t dataHeld, uint64_t realSize) const {
  if (data_ != dataHeld)
    Fail("gives " + std::to_string(data_) + " bytes of data where the member holds " + std::to_string(dataHeld));
  if (end_ != realSize)
    Fail("ends at byte " + std::to_string(end_) + " where the file's size is " + std::to_string(realSize));
}

bool SparseDecimal(const std::string& text, uint64_t& value) {
  // An empty text fails, and 19 digits stay below 2^64 (about 1.8e19), so the sum cannot overflow.
  if (text.empty() || text.size() > 19) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

}  // namespace tar32
