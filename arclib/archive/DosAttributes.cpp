/*
 * Maps Windows attribute bits to the MS-DOS attribute byte, and that byte to a Unix mode.
 */
#include "archive/DosAttributes.h"

namespace arc {

uint8_t DosAttributeByte(uint32_t windowsAttributes, bool directory) {
  const uint8_t kept = kDosReadOnly | kDosHidden | kDosSystem | kDosArchive;
  return static_cast<uint8_t>((windowsAttributes & kept) | (directory ? kDosDirectory : 0));
}

uint16_t UnixModeOfDos(uint8_t attributes, bool directory) {
  const uint32_t all = directory ? 0040755 : 0100644;
  // For example, a read-only file gives 0100644 less 0222, that is 0100444.
  return static_cast<uint16_t>((attributes & kDosReadOnly) ? all & ~0222u : all);
}

}  // namespace arc
