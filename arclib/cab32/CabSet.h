// A cabinet that is one of a set (its header names the cabinet before or
// after it) is read as the whole set: the cabinets beside it, from the
// first one on, joined into one cabinet for libarchive, whose reader takes
// single cabinets only. A folder that goes on in the next cabinet becomes
// one folder again, the data block split over two cabinets one block (the
// checksums of both halves checked first), and each member is taken once,
// from the cabinet it starts in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/ArchiveReader.h"

namespace cab32 {

// A member that cannot be read because a cabinet of the set is not there.
struct CutMember {
  std::string name;     // UTF-8
  std::string missing;  // the cabinet's name (UTF-8), as the set names it
  uint64_t size = 0;
};

// Whether the file begins with a cabinet header that names another cabinet.
bool IsOfSet(const std::string& posixPath);

// The report's reason for such a member (code page 932).
std::string CutReason(const CutMember& member);

// The reader of the cabinet, of the joined set when it is one of a set;
// members that go on into (or come from) a cabinet not found beside it are
// left out and named in cut. Throws Failure as ArchiveReader does, and
// ARCERR_HEADER_BROKEN for a set whose cabinets do not fit together.
std::unique_ptr<arc::ArchiveReader> OpenCabinet(const std::string& posixPath, std::vector<CutMember>& cut);

}  // namespace cab32
