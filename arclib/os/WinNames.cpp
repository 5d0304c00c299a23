// What is the same on every system: drive letters, guesses and report forms.
#include "os/WinNames.h"

#include "archives/ArchiverDll.h"
#include "text/Cp932.h"
#include "command/Failure.h"

namespace arc {

std::string PosixPathOrFail(const std::string& winPath, int code) {
  std::string posix;
  if (!PosixPathOf(winPath, posix)) throw Failure(code, "cannot reach the file " + winPath);
  return posix;
}

std::string WithoutDrive(const std::string& winPath) {
  size_t i = 0;
  // The first two bytes count as a drive only when the first is not a lead byte, since a ':' after
  // a lead byte would be the second byte of a two-byte character.
  if (winPath.size() >= 2 && winPath[1] == ':' && !IsLeadByte(static_cast<unsigned char>(winPath[0]))) i = 2;
  while (i < winPath.size() && (winPath[i] == '\\' || winPath[i] == '/')) ++i;
  return winPath.substr(i);
}

bool IsUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The length comes from the first byte: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4;
    // a continuation byte or 0xF8 and above gives 0, which fails.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // 0xC0 and 0xC1 are refused because they could only start an overlong form of an ASCII
    // character.
    if (n == 0 || (n == 2 && c < 0xC2) || i + n > text.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

std::string GuessNameToUtf8(const std::string& raw) {
  if (IsUtf8(raw)) return raw;
  std::string utf8;
  return ToUtf8(raw, utf8) ? utf8 : raw;
}

std::string Cp932ForReport(const std::string& utf8) {
  std::string out;
  if (ToCp932(utf8, out)) return out;
  out.clear();
  for (unsigned char c : utf8) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

}  // namespace arc
