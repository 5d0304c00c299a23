// The central directory's record of each member libarchive's seekable ZIP
// reader gives, which lists the members in the order of their local
// headers: matched by name (as the reader shows it, UTF-8) in that order.
#pragma once

#include <deque>
#include <map>
#include <string>

#include "archive/ArchiveReader.h"
#include "zip/ZipDirectory.h"

namespace zip {

class CentralMatch {
 public:
  // The directory must outlive the match.
  explicit CentralMatch(const CentralDirectory& dir);
  // The record of the entry the reader gave last, each record once; null
  // when none is left of that name.
  const CentralEntry* Next(archive_entry* entry);

 private:
  std::map<std::string, std::deque<const CentralEntry*>> pending_;
};

// The Windows attributes of a member made where they are kept (MS-DOS,
// OS/2, NTFS, VFAT: the attribute byte in the low bits, "normal" for none);
// 0 for one made elsewhere (Unix keeps a mode in the high half).
uint32_t WindowsAttributesOf(const CentralEntry& entry);

}  // namespace zip
