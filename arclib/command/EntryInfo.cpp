/*
 * Turns one member's EntryInfo into the fixed-size INDIVIDUALINFO record that the FindFirst and
 * FindNext entries hand back. Sizes are clamped to 32 bits, the ratio is given per mille, and the
 * time becomes an MS-DOS date and time. The name, the attribute letters and the method are copied
 * as terminated text.
 */
#include "command/EntryInfo.h"

#include <algorithm>
#include <cstring>

#include "os/Files.h"
#include "text/Cp932.h"

namespace arc {

namespace {

template <size_t N>
void CopyText(char (&dest)[N], const std::string& text) {
  // N - 1 leaves one byte for the terminator written below, so the field is terminated even when
  // the text is cut.
  const size_t n = SafeCut(text, N - 1);
  std::memcpy(dest, text.data(), n);
  dest[n] = '\0';
}

// Sizes of 4 GiB or more saturate at 0xFFFFFFFF instead of wrapping, so a huge member never shows
// as a small one.
DWORD Clamp32(uint64_t v) { return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(v); }

}  // namespace

void DosDateTime(time_t t, WORD& date, WORD& time) {
  struct tm tm {};
  LocalTime(t, tm);
  int year = tm.tm_year + 1900;
  // The DOS date counts years from 1980 in a 7-bit field, so earlier moments become 1980-01-01
  // 00:00 (year 0, month 1, day 1).
  if (year < 1980) {
    date = (0 << 9) | (1 << 5) | 1;
    time = 0;
    return;
  }
  // 2107 is 1980 + 127, the largest year the 7-bit field can hold.
  year = std::min(year, 2107);
  date = static_cast<WORD>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  // Seconds are stored in two-second units in 5 bits. For example, 13:45:59 gives
  // (13<<11)|(45<<5)|29.
  time = static_cast<WORD>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

std::string AttributeText(const EntryInfo& e) {
  std::string s;
  // Either the flag or the attribute bit marks a directory. The 'd' is only a prefix, so the text
  // is 4 or 5 characters.
  if (e.directory || (e.attributes & FILE_ATTRIBUTE_DIRECTORY)) s += 'd';
  s += (e.attributes & FILE_ATTRIBUTE_READONLY) ? 'r' : '-';
  s += (e.attributes & FILE_ATTRIBUTE_HIDDEN) ? 'h' : '-';
  s += (e.attributes & FILE_ATTRIBUTE_SYSTEM) ? 's' : '-';
  s += (e.attributes & FILE_ATTRIBUTE_ARCHIVE) ? 'a' : '-';
  return s;
}

WORD RatioPerMille(uint64_t original, uint64_t packed) {
  if (original == 0) return 0;
  // For example, 300 packed of 1000 original gives 300. A member that grew gives more than 1000,
  // and the result is capped to fit the WORD.
  const uint64_t r = packed * 1000 / original;
  return static_cast<WORD>(std::min<uint64_t>(r, 0xFFFF));
}

void FillIndividualInfo(const EntryInfo& e, INDIVIDUALINFO& info) {
  // Zeroing first leaves every field that is not set below at zero.
  std::memset(&info, 0, sizeof info);
  info.dwOriginalSize = Clamp32(e.original);
  info.dwCompressedSize = Clamp32(e.packed);
  info.dwCRC = e.crc;
  info.uOSType = e.osType;
  info.wRatio = RatioPerMille(e.original, e.packed);
  DosDateTime(e.mtime, info.wDate, info.wTime);
  CopyText(info.szFileName, e.name);
  CopyText(info.szAttribute, AttributeText(e));
  CopyText(info.szMode, e.method);
}

}  // namespace arc
