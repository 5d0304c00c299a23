// GNU tar's sparse form 1.0 keeps a member's map at the start of its data:
// decimal lines, the number of pieces and then each piece's offset and
// length, padded to a block; the pax record GNU.sparse.realsize gives the
// file's size. libarchive takes the map as it stands, so a map that does
// not fit the member's sizes (an edited or damaged header) would come out
// as some other file. Such a member is refused before it is read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tar32 {

// The pax records of the next member that tell its sparse form.
struct SparseRecords {
  std::string major, minor, realsize, size, name;
  bool Version10() const { return major == "1" && minor == "0"; }
};

// Throws Failure (ARCERR_HEADER_BROKEN) naming the member (shownName,
// UTF-8) when the map at the start of its data (dataSize bytes, read
// through byteAt: the byte at an offset, -1 past what there is) does not
// fit: numbers that are not numbers, pieces out of order or overlapping,
// pieces whose lengths do not add up to the data after the map, or a last
// piece that does not end at the file's size.
void CheckSparseMap10(const SparseRecords& records, uint64_t dataSize, const std::string& shownName,
                      const std::function<int(uint64_t)>& byteAt);

}  // namespace tar32
