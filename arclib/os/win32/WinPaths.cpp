// The Win32 side of os/WinNames.h: a Windows path (code page 932) is the
// file's own path, made full and given in UTF-8 with '/'; names convert
// through Windows' own code page 932 tables, whatever the system's code
// page is.
#include "os/WinNames.h"

#include "os/win32/Wide.h"
#include "platform/win32api.h"
#include "text/Cp932.h"

namespace arc {

namespace {

bool FullWide(const std::string& winPath, std::wstring& full) {
  std::wstring wide;
  const std::string path = WithBackslashes(winPath);
  if (!(Utf8Strings() ? win32::Utf8ToWide(path, wide) : win32::Cp932ToWide(path, wide)) || wide.empty()) return false;
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return false;
  full.assign(n, L'\0');
  const DWORD m = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (m == 0 || m >= n) return false;
  full.resize(m);
  return true;
}

}  // namespace

bool PosixPathOf(const std::string& winPath, std::string& posixPath) {
  std::wstring full;
  if (winPath.empty() || !FullWide(winPath, full) || !win32::WideToUtf8(full, posixPath)) return false;
  for (char& c : posixPath)
    if (c == '\\') c = '/';
  return true;
}

std::string FullWinPath(const std::string& winPath) {
  std::wstring full;
  std::string cp932;
  if (!FullWide(winPath, full) || !(Utf8Strings() ? win32::WideToUtf8(full, cp932) : win32::WideToCp932(full, cp932)))
    return WithBackslashes(winPath);
  return cp932;
}

bool ToUtf8(const std::string& cp932, std::string& utf8) {
  if (Utf8Strings()) {
    utf8 = cp932;
    return IsUtf8(cp932);
  }
  std::wstring wide;
  return win32::Cp932ToWide(cp932, wide) && win32::WideToUtf8(wide, utf8);
}

bool ToCp932(const std::string& utf8, std::string& cp932) {
  if (Utf8Strings()) {
    cp932 = utf8;
    return IsUtf8(utf8);
  }
  std::wstring wide;
  return win32::Utf8ToWide(utf8, wide) && win32::WideToCp932(wide, cp932);
}

}  // namespace arc
