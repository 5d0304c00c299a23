#include "platform/win32/TextNames.h"

#include <windows.h>

#include "platform/ForeignChars.h"

namespace vxwin {

namespace {

// The exact code page 932 form of one character (one or two UTF-16 units),
// or false: no best fit, and the bytes must read back as that character.
bool ExactCp932(const wchar_t* Units, int Count, std::string& Bytes) {
  char buffer[8];
  BOOL defaulted = FALSE;
  const int n = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, Units, Count, buffer, sizeof buffer, nullptr, &defaulted);
  if (n <= 0 || defaulted) return false;
  wchar_t back[4];
  const int m = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, buffer, n, back, 4);
  if (m != Count || std::wstring(back, static_cast<size_t>(m)) != std::wstring(Units, static_cast<size_t>(Count)))
    return false;
  Bytes.assign(buffer, static_cast<size_t>(n));
  return Bytes.find(vxtext::kForeignMark) == std::string::npos;
}

}  // namespace

std::string TextOfWide(const std::wstring& Wide) {
  std::string text;
  text.reserve(Wide.size() * 2);
  for (size_t i = 0; i < Wide.size();) {
    const wchar_t c = Wide[i];
    if (c < 0x80) {
      text += static_cast<char>(c);
      ++i;
      continue;
    }
    int count = 1;
    char32_t code = c;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < Wide.size() && Wide[i + 1] >= 0xDC00 && Wide[i + 1] <= 0xDFFF) {
      count = 2;
      code = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (static_cast<char32_t>(Wide[i + 1]) - 0xDC00);
    }
    std::string bytes;
    if (count == 1 && ExactCp932(&Wide[i], 1, bytes))
      text += bytes;
    else
      vxtext::AppendForeign(text, code);
    i += static_cast<size_t>(count);
  }
  return text;
}

bool WideOfText(const std::string& Text, std::wstring& Wide) {
  std::wstring out;
  size_t i = 0;
  while (i < Text.size()) {
    char32_t code;
    if (vxtext::ReadForeign(Text, i, code)) {
      if (code >= 0x10000) {
        out += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
        out += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
      } else {
        out += static_cast<wchar_t>(code);
      }
      i += vxtext::kForeignLength;
      continue;
    }
    if (Text[i] == vxtext::kForeignMark) return false;
    size_t end = Text.find(vxtext::kForeignMark, i);
    if (end == std::string::npos) end = Text.size();
    const int length = static_cast<int>(end - i);
    const int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, Text.data() + i, length, nullptr, 0);
    if (n <= 0) return false;
    std::wstring run(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, Text.data() + i, length, run.data(), n);
    out += run;
    i = end;
  }
  Wide = std::move(out);
  return true;
}

bool WidePathOfText(const std::string& Text, std::wstring& Wide) {
  std::wstring wide;
  if (Text.empty() || !WideOfText(Text, wide)) return false;
  // Already in the long form, or a device: as it is.
  if (wide.rfind(L"\\\\?\\", 0) == 0 || wide.rfind(L"\\\\.\\", 0) == 0) {
    Wide = wide;
    return true;
  }
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return false;
  std::wstring full(n, L'\0');
  const DWORD m = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (m == 0 || m >= n) return false;
  full.resize(m);
  // Below the old limit the path is given as the user would write it
  // (some file systems and old Wine take only that form).
  if (full.size() < MAX_PATH - 12) {
    Wide = full;
    return true;
  }
  if (full.rfind(L"\\\\", 0) == 0)
    Wide = L"\\\\?\\UNC\\" + full.substr(2);
  else
    Wide = L"\\\\?\\" + full;
  return true;
}

}  // namespace vxwin
