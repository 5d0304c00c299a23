// VxArc's own file and shell services (platform/win32api.h) on POSIX. The
// ANSI functions here already take the module's text, marks included (the
// conversions of Text.cpp turn them into the characters of POSIX names),
// and no path is cut; these add what only Windows lacks: exact names.
#include <algorithm>
#include <cstring>

#include "platform/ForeignChars.h"
#include "platform/posix/Internal.h"
#include "platform/posix/vxposix.h"
#include "platform/posix/vxui.h"

namespace {

int CopyCounted(const std::string& text, LPSTR out, int size) {
  if (size == 0) return static_cast<int>(text.size());
  if (out == nullptr || size < static_cast<int>(text.size())) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, text.data(), text.size());
  return static_cast<int>(text.size());
}

std::string Counted(LPCSTR text, int size) {
  if (text == nullptr) return std::string();
  return size < 0 ? std::string(text) : std::string(text, static_cast<std::size_t>(size));
}

}  // namespace

VXAPI DWORD WINAPI VxGetFileAttributes(LPCSTR lpFileName) { return GetFileAttributesA(lpFileName); }

VXAPI BOOL WINAPI VxDeleteFile(LPCSTR lpFileName) { return DeleteFileA(lpFileName); }

VXAPI HANDLE WINAPI VxCreateFile(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                 LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                                 DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
  return CreateFileA(lpFileName, dwDesiredAccess, dwShareMode, lpSecurityAttributes, dwCreationDisposition,
                     dwFlagsAndAttributes, hTemplateFile);
}

// A temporary folder whose name code page 932 lacks a character of is
// passed over for /tmp: the host takes the archive's path as ANSI text.
VXAPI DWORD WINAPI VxGetTempPath(DWORD nBufferLength, LPSTR lpBuffer) {
  std::string path(GetTempPathA(0, nullptr), '\0');
  if (path.empty() || GetTempPathA(static_cast<DWORD>(path.size()), path.data()) == 0) return 0;
  path.resize(std::strlen(path.c_str()));
  if (vxtext::HoldsForeign(path)) {
    if (!vxposix::ToWinPath("/tmp", path)) return 0;
    if (path.back() != '\\') path += "\\";
  }
  return vxposix::detail::CopyOut(path, lpBuffer, nBufferLength);
}

VXAPI UINT WINAPI VxDragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch) {
  return DragQueryFileA(hDrop, iFile, lpszFile, cch);
}

VXAPI BOOL WINAPI VxBrowseForFolder(HWND hWndOwner, LPCSTR lpszTitle, LPSTR lpszFolder, DWORD nSize) {
  std::string folder;
  if (!vxui::CurrentBackend().BrowseForFolder(hWndOwner, lpszTitle ? lpszTitle : "", folder)) return FALSE;
  if (lpszFolder == nullptr || nSize <= folder.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(lpszFolder, folder.c_str(), folder.size() + 1);
  return TRUE;
}

VXAPI BOOL WINAPI VxGetOpenFileName(LPOPENFILENAMEA lpofn) { return GetOpenFileNameA(lpofn); }

VXAPI int WINAPI VxMessageBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  return MessageBoxA(hWnd, lpText, lpCaption, uType);
}

VXAPI int WINAPI VxTextToUtf8(LPCSTR lpText, int cbText, LPSTR lpOut, int cbOut) {
  std::string utf8;
  if (!vxposix::Cp932ToUtf8(Counted(lpText, cbText), utf8)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  return CopyCounted(utf8, lpOut, cbOut);
}

VXAPI int WINAPI VxUtf8ToText(LPCSTR lpUtf8, int cbUtf8, LPSTR lpOut, int cbOut) {
  std::string text;
  if (!vxposix::Utf8ToCp932(Counted(lpUtf8, cbUtf8), text)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  return CopyCounted(text, lpOut, cbOut);
}
