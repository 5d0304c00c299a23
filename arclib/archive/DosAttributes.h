// MS-DOS attributes of archive members, as Windows archivers keep them: the
// attribute byte of a ZIP member made on MS-DOS, of LHA's attribute header
// and of a cabinet's file record, taken from the attributes Windows gives a
// file, and the Unix permission bits that stand for them in readers that
// show no other.
#pragma once

#include <cstdint>

#include "os/Files.h"

namespace arc {

constexpr uint8_t kDosReadOnly = 0x01, kDosHidden = 0x02, kDosSystem = 0x04, kDosDirectory = 0x10,
                  kDosArchive = 0x20;

// Whether the status carries the attributes Windows keeps (our libraries
// on Windows), rather than permission bits alone.
inline bool HasDosAttributes(const FileStatus& status) { return status.windowsAttributes != 0; }

// The attribute byte of Windows attributes: read-only, hidden, system and
// archive as given, the directory bit by the member's kind (a link followed
// to a directory is one). Other bits (normal, not indexed ...) have no
// place in it.
uint8_t DosAttributeByte(uint32_t windowsAttributes, bool directory);

// The Unix mode that stands for an attribute byte: the file type, read
// and write (and search for a directory), less the write bits when
// read-only.
uint16_t UnixModeOfDos(uint8_t attributes, bool directory);

}  // namespace arc
