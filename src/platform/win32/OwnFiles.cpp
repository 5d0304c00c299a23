// VxArc's own file services (platform/win32api.h) on Windows: the wide
// calls, with names in the module's text and paths of any depth.
#include <cstring>

#include "platform/ForeignChars.h"
#include "platform/win32api.h"
#include "platform/win32/TextNames.h"

namespace {

using vxwin::TextOfWide;
using vxwin::WidePathOfText;

// Zeroes the whole record first, so both names stay NUL-ended: strncpy copies at most VX_MAX_NAME
// - 1 bytes, and at most 13 bytes into the 14-byte short name. A short name that holds any mark is
// left empty, so a caller never gets a marked short name.
void Fill(const WIN32_FIND_DATAW& Wide, LPVX_FIND_DATA Data) {
  std::memset(Data, 0, sizeof *Data);
  Data->dwFileAttributes = Wide.dwFileAttributes;
  Data->ftCreationTime = Wide.ftCreationTime;
  Data->ftLastAccessTime = Wide.ftLastAccessTime;
  Data->ftLastWriteTime = Wide.ftLastWriteTime;
  Data->nFileSizeHigh = Wide.nFileSizeHigh;
  Data->nFileSizeLow = Wide.nFileSizeLow;
  const std::string name = TextOfWide(Wide.cFileName);
  std::strncpy(Data->cFileName, name.c_str(), VX_MAX_NAME - 1);
  const std::string shortName = TextOfWide(Wide.cAlternateFileName);
  if (!vxtext::HoldsForeign(shortName)) std::strncpy(Data->cAlternateFileName, shortName.c_str(), 13);
}

// Counts as WideCharToMultiByte does and writes no NUL. For "abc": Size 0 returns 3 and writes
// nothing; Size 2 fails with 0 and ERROR_INSUFFICIENT_BUFFER; Size 3 copies three bytes and
// returns 3.
int CopyCounted(const std::string& Text, LPSTR Out, int Size) {
  if (Size == 0) return static_cast<int>(Text.size());
  if (Out == nullptr || Size < static_cast<int>(Text.size())) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(Out, Text.data(), Text.size());
  return static_cast<int>(Text.size());
}

// A negative size means NUL-ended text, as in the Win32 calls. Null text gives an empty string.
std::string Counted(LPCSTR Text, int Size) {
  if (Text == nullptr) return std::string();
  return Size < 0 ? std::string(Text) : std::string(Text, static_cast<size_t>(Size));
}

// Counts as GetTempPathA does. For "C:\T\" (5 bytes): Size 5 returns 6, the size needed with the
// NUL, and writes nothing; Size 6 copies all 6 bytes and returns 5.
DWORD CopyOut(const std::string& Text, LPSTR Buffer, DWORD Size) {
  if (Buffer == nullptr || Size < Text.size() + 1) return static_cast<DWORD>(Text.size() + 1);
  std::memcpy(Buffer, Text.c_str(), Text.size() + 1);
  return static_cast<DWORD>(Text.size());
}

}  // namespace

extern "C" HANDLE WINAPI VxFindFirstFile(LPCSTR lpFileName, LPVX_FIND_DATA lpFindFileData) {
  std::wstring path;
  if (lpFileName == nullptr || lpFindFileData == nullptr || !WidePathOfText(lpFileName, path)) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  WIN32_FIND_DATAW wide;
  const HANDLE find = FindFirstFileW(path.c_str(), &wide);
  // The caller's record is filled only when a file was found; on failure FindFirstFileW's own last
  // error stands.
  if (find != INVALID_HANDLE_VALUE) Fill(wide, lpFindFileData);
  return find;
}

extern "C" BOOL WINAPI VxFindNextFile(HANDLE hFindFile, LPVX_FIND_DATA lpFindFileData) {
  WIN32_FIND_DATAW wide;
  // On failure, such as the end of the search, the record is left as it was and the last error is
  // FindNextFileW's.
  if (!FindNextFileW(hFindFile, &wide)) return FALSE;
  Fill(wide, lpFindFileData);
  return TRUE;
}

extern "C" DWORD WINAPI VxGetFileAttributes(LPCSTR lpFileName) {
  std::wstring path;
  if (lpFileName == nullptr || !WidePathOfText(lpFileName, path)) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_FILE_ATTRIBUTES;
  }
  return GetFileAttributesW(path.c_str());
}

extern "C" BOOL WINAPI VxDeleteFile(LPCSTR lpFileName) {
  std::wstring path;
  if (lpFileName == nullptr || !WidePathOfText(lpFileName, path)) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  return DeleteFileW(path.c_str());
}

extern "C" HANDLE WINAPI VxCreateFile(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                      LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                                      DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
  std::wstring path;
  if (lpFileName == nullptr || !WidePathOfText(lpFileName, path)) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileW(path.c_str(), dwDesiredAccess, dwShareMode, lpSecurityAttributes, dwCreationDisposition,
                     dwFlagsAndAttributes, hTemplateFile);
}

// A temporary folder that code page 932 cannot name (an account José or
// 𠮷田) is given by its short name, which names the same folder in ASCII;
// never by the ANSI call's best fit, which may name another folder.
extern "C" DWORD WINAPI VxGetTempPath(DWORD nBufferLength, LPSTR lpBuffer) {
  // The first call gives the size with the NUL, the second the length without it. A second length
  // of n or more means the path changed between the calls, so the result is dropped.
  const DWORD n = GetTempPathW(0, nullptr);
  if (n == 0) return 0;
  std::wstring wide(n, L'\0');
  const DWORD m = GetTempPathW(n, wide.data());
  if (m == 0 || m >= n) return 0;
  wide.resize(m);
  std::string text = TextOfWide(wide);
  if (vxtext::HoldsForeign(text)) {
    const DWORD s = GetShortPathNameW(wide.c_str(), nullptr, 0);
    std::wstring shortPath(s, L'\0');
    const DWORD t = s == 0 ? 0 : GetShortPathNameW(wide.c_str(), shortPath.data(), s);
    if (t == 0 || t >= s) return 0;
    shortPath.resize(t);
    text = TextOfWide(shortPath);
    // Even the short form still has a character code page 932 lacks. No exact path can then be
    // given, so the call fails rather than return a path with marks.
    if (vxtext::HoldsForeign(text)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
  }
  // Ensures the result ends in a backslash, whichever form was taken.
  if (text.empty() || text.back() != '\\') text += '\\';
  return CopyOut(text, lpBuffer, nBufferLength);
}

extern "C" int WINAPI VxTextToUtf8(LPCSTR lpText, int cbText, LPSTR lpOut, int cbOut) {
  std::wstring wide;
  // Each mark turns back into its real character here, so UTF-8 carries it exactly.
  // WC_ERR_INVALID_CHARS makes a lone surrogate fail instead of becoming a replacement character.
  if (!vxwin::WideOfText(Counted(lpText, cbText), wide)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  // Empty text gives 0 without setting an error.
  if (wide.empty()) return 0;
  const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  if (n <= 0) return 0;
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), static_cast<int>(wide.size()), utf8.data(), n,
                      nullptr, nullptr);
  return CopyCounted(utf8, lpOut, cbOut);
}

extern "C" int WINAPI VxUtf8ToText(LPCSTR lpUtf8, int cbUtf8, LPSTR lpOut, int cbOut) {
  const std::string utf8 = Counted(lpUtf8, cbUtf8);
  if (utf8.empty()) return 0;
  // MB_ERR_INVALID_CHARS makes malformed UTF-8 fail rather than turn into replacement characters.
  // The TextOfWide step below cannot fail: a character code page 932 lacks becomes a mark.
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return CopyCounted(TextOfWide(wide), lpOut, cbOut);
}
