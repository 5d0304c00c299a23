#include "os/win32/Wide.h"

#include "platform/win32api.h"

#include <cerrno>
#include <cstdlib>

namespace arc::win32 {

namespace {

bool ToWide(UINT codePage, const std::string& in, std::wstring& out) {
  out.clear();
  if (in.empty()) return true;
  const int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(), static_cast<int>(in.size()), nullptr, 0);
  if (n <= 0) return false;
  out.resize(static_cast<size_t>(n));
  return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(), static_cast<int>(in.size()), out.data(), n) == n;
}

bool FromWide(UINT codePage, const std::wstring& in, std::string& out) {
  out.clear();
  if (in.empty()) return true;
  // UTF-8 takes neither flags nor a default character; code page 932 must
  // say when a character had none of its own.
  const bool utf8 = codePage == CP_UTF8;
  BOOL defaulted = FALSE;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  const int n = WideCharToMultiByte(codePage, flags, in.data(), static_cast<int>(in.size()), nullptr, 0, nullptr,
                                    utf8 ? nullptr : &defaulted);
  if (n <= 0 || defaulted) return false;
  out.resize(static_cast<size_t>(n));
  return WideCharToMultiByte(codePage, flags, in.data(), static_cast<int>(in.size()), out.data(), n, nullptr,
                             utf8 ? nullptr : &defaulted) == n &&
         !defaulted;
}

// A full path past the old limit of 260 characters in the "\\?\" form,
// which the wide calls take to any depth Windows allows; it is made full
// first, since that form takes no "." or ".." part. Shorter and relative
// paths stay as they are.
std::wstring LongForm(const std::wstring& path) {
  if (path.size() < MAX_PATH - 12) return path;
  const bool unc = path[0] == L'\\' && path[1] == L'\\';
  if (unc ? path[2] == L'?' || path[2] == L'.' : path[1] != L':' || path[2] != L'\\') return path;
  const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  // \\?\C:\... for a drive, \\?\UNC\server\... for \\server\...: the
  // full path goes after the prefix, a UNC one without its first backslash.
  std::wstring full(unc ? L"\\\\?\\UNC" : L"\\\\?\\");
  const size_t at = full.size();
  full.resize(at + n);
  const DWORD m = GetFullPathNameW(path.c_str(), n, &full[at], nullptr);
  if (m == 0 || m >= n) return path;
  full.resize(at + m);
  if (unc) full.erase(at, 1);
  return full;
}

}  // namespace

bool Utf8ToWide(const std::string& utf8, std::wstring& wide) { return ToWide(CP_UTF8, utf8, wide); }
bool WideToUtf8(const std::wstring& wide, std::string& utf8) { return FromWide(CP_UTF8, wide, utf8); }
bool Cp932ToWide(const std::string& cp932, std::wstring& wide) { return ToWide(932, cp932, wide); }
bool WideToCp932(const std::wstring& wide, std::string& cp932) { return FromWide(932, wide, cp932); }

std::wstring WidePath(const std::string& utf8Path) {
  std::wstring wide;
  if (!Utf8ToWide(utf8Path, wide) || wide.empty()) {
    errno = EINVAL;
    return std::wstring();
  }
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  return LongForm(wide);
}

void SetErrnoFromLastError() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      errno = ENOENT;
      break;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      errno = EEXIST;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      errno = EACCES;
      break;
    // Another program holds the file open: not a question of its rights
    // (the C runtime makes both EACCES; see ErrorText).
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      errno = EBUSY;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      errno = ENOSPC;
      break;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      errno = ENOMEM;
      break;
    case ERROR_DIRECTORY:
      errno = ENOTDIR;
      break;
    case ERROR_DIR_NOT_EMPTY:
      errno = ENOTEMPTY;
      break;
    case ERROR_FILENAME_EXCED_RANGE:
      errno = ENAMETOOLONG;
      break;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
      errno = EINVAL;
      break;
    default:
      errno = EIO;
      break;
  }
}

void TellInUseFromDenied() {
  if (errno == EACCES && (_doserrno == ERROR_SHARING_VIOLATION || _doserrno == ERROR_LOCK_VIOLATION)) errno = EBUSY;
}

}  // namespace arc::win32
