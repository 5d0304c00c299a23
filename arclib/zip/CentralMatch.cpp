/*
 * Pairs each entry the reader gives with its central directory record. The constructor files the
 * records under normalized names, each name's queue ordered by local offset. Next pops the front
 * record of the entry's name.
 */
#include "zip/CentralMatch.h"

#include <algorithm>
#include <vector>

#include "os/WinNames.h"

namespace zip {

namespace {

// Both tools' separators alike, and no difference for a folder's slash.
std::string Key(std::string name) {
  // "dir\sub\" and "dir/sub/" both become "dir/sub".
  std::replace(name.begin(), name.end(), '\\', '/');
  while (!name.empty() && name.back() == '/') name.pop_back();
  return name;
}

}  // namespace

CentralMatch::CentralMatch(const CentralDirectory& dir) {
  std::vector<const CentralEntry*> byOffset;
  for (const CentralEntry& e : dir.entries) byOffset.push_back(&e);
  // Stable, so records at equal offsets keep their directory order. Two members named "a" then
  // leave their queue in local-header order.
  std::stable_sort(byOffset.begin(), byOffset.end(),
                   [](const CentralEntry* a, const CentralEntry* b) { return a->localOffset < b->localOffset; });
  // Names without the UTF-8 flag are converted first, so that keys compare with the reader's UTF-8
  // names.
  for (const CentralEntry* e : byOffset) pending_[Key(e->utf8 ? e->name : arc::GuessNameToUtf8(e->name))].push_back(e);
}

const CentralEntry* CentralMatch::Next(archive_entry* entry) {
  auto it = pending_.find(Key(arc::ArchiveReader::NameOf(entry)));
  if (it == pending_.end() || it->second.empty()) return nullptr;
  const CentralEntry* e = it->second.front();
  // Popped so each record is served once; a second entry of the same name gets the next record.
  it->second.pop_front();
  return e;
}

uint32_t WindowsAttributesOf(const CentralEntry& entry) {
  // Hosts as Info-ZIP numbers them: 0 FAT, 6 HPFS, 11 NTFS, 14 VFAT.
  switch (entry.madeBy >> 8) {
    // The host is the high byte of madeBy.
    case 0: case 6: case 11: case 14: {
      const uint32_t attributes = entry.externalAttributes & 0xFF;
      // E.g. 0x20 on FAT stays 0x20; an empty byte becomes 0x80.
      return attributes != 0 ? attributes : 0x80;
    }
    default:
      return 0;
  }
}

}  // namespace zip
