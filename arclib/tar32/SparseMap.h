// GNU tar's sparse members keep a map of where their pieces of data lie:
// form 1.0 at the start of the member's data (decimal lines, padded to a
// block) with the pax record GNU.sparse.realsize giving the file's size;
// forms 0.0 and 0.1 in pax records (GNU.sparse.offset/numbytes pairs, or
// GNU.sparse.map "offset,length,..."; GNU.sparse.size, numblocks); the old
// GNU header (type 'S') in its own fields and extension blocks. Each map is
// checked against the member's sizes (SparsePieces.h) before it is read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tar32 {

// The pax records of the next member that tell its sparse form.
struct SparseRecords {
  std::string major, minor, realsize, size, name, path, numblocks, map;
  bool hasMap = false;
  // GNU.sparse.offset (true) and GNU.sparse.numbytes (false) records in order.
  std::vector<std::pair<bool, std::string>> pieces;

  bool Version10() const { return major == "1" && minor == "0"; }
  // Forms 0.0 and 0.1: any of their records, without form 1.0's.
  bool Version0x() const {
    return !Version10() && (hasMap || !pieces.empty() || !numblocks.empty() || !size.empty());
  }
};

// Each throws Failure (ARCERR_HEADER_BROKEN) naming the member (shownName,
// UTF-8) when its map does not fit: numbers that are not numbers, pieces
// out of order or overlapping, lengths that do not add up to the member's
// data (dataSize bytes), a last piece that does not end at the file's size.

// Form 1.0: the map at the start of the data, read through byteAt (the
// byte at an offset, -1 past what there is).
void CheckSparseMap10(const SparseRecords& records, uint64_t dataSize, const std::string& shownName,
                      const std::function<int(uint64_t)>& byteAt);

// Forms 0.0 and 0.1; also a count of pieces that is not the list's.
void CheckSparseRecords0x(const SparseRecords& records, uint64_t dataSize, const std::string& shownName);

// The old GNU header (512 bytes) and the extension blocks it announces,
// got through extensionBlock (the n-th after the header, 1 on; empty past
// what there is).
void CheckOldGnuSparse(const char* header, uint64_t dataSize, const std::string& shownName,
                       const std::function<std::string(uint64_t)>& extensionBlock);

}  // namespace tar32
