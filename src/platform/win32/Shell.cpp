// VxArc's own shell services (platform/win32api.h) on Windows: dropped
// files, the folder browser, the file-open dialog and message boxes through
// the wide calls, so that a name reaches the module as itself, whatever its
// characters and its length.
#include <cstring>
#include <vector>

#include "platform/ForeignChars.h"
#include "platform/win32/TextNames.h"
#include "platform/win32api.h"

namespace {

using vxwin::TextOfWide;

std::wstring WideOr(const char* Text) {
  std::wstring wide;
  if (Text != nullptr) vxwin::WideOfText(Text, wide);
  return wide;
}

// Frees the folder browser's item list on every way out.
struct TItemList {
  LPITEMIDLIST List;
  ~TItemList() {
    if (List != nullptr) CoTaskMemFree(List);
  }
};

}  // namespace

extern "C" UINT WINAPI VxDragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch) {
  if (iFile == 0xFFFFFFFFu) return DragQueryFileW(hDrop, iFile, nullptr, 0);
  const UINT n = DragQueryFileW(hDrop, iFile, nullptr, 0);
  if (n == 0) return 0;
  std::wstring wide(n + 1, L'\0');
  wide.resize(DragQueryFileW(hDrop, iFile, wide.data(), n + 1));
  const std::string text = TextOfWide(wide);
  if (lpszFile == nullptr) return static_cast<UINT>(text.size());
  if (cch <= text.size()) {
    // Never a cut path: it could name another file or folder.
    if (cch > 0) *lpszFile = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(lpszFile, text.c_str(), text.size() + 1);
  return static_cast<UINT>(text.size());
}

extern "C" BOOL WINAPI VxBrowseForFolder(HWND hWndOwner, LPCSTR lpszTitle, LPSTR lpszFolder, DWORD nSize) {
  wchar_t displayName[MAX_PATH] = {};
  const std::wstring title = WideOr(lpszTitle);
  BROWSEINFOW info{};
  info.hwndOwner = hWndOwner;
  info.pidlRoot = nullptr;
  info.pszDisplayName = displayName;  // a name, not the path
  info.lpszTitle = title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  const TItemList chosen{SHBrowseForFolderW(&info)};
  if (chosen.List == nullptr) return FALSE;
  // The path without the old limit of SHGetPathFromIDList.
  PWSTR path = nullptr;
  if (FAILED(SHGetNameFromIDList(chosen.List, SIGDN_FILESYSPATH, &path)) || path == nullptr) return FALSE;
  const std::string text = TextOfWide(path);
  CoTaskMemFree(path);
  if (lpszFolder == nullptr || nSize <= text.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(lpszFolder, text.c_str(), text.size() + 1);
  return TRUE;
}

extern "C" BOOL WINAPI VxGetOpenFileName(LPOPENFILENAMEA lpofn) {
  if (lpofn == nullptr || lpofn->lpstrFile == nullptr || lpofn->nMaxFile == 0) return FALSE;
  // The filter is pairs of NUL-ended texts, ended by one more NUL.
  std::wstring filter;
  if (lpofn->lpstrFilter != nullptr) {
    for (const char* p = lpofn->lpstrFilter; *p != '\0'; p += std::strlen(p) + 1) filter += WideOr(p) + L'\0';
    filter += L'\0';
  }
  const std::wstring title = WideOr(lpofn->lpstrTitle);
  std::vector<wchar_t> buffer(lpofn->nMaxFile, L'\0');
  const std::wstring initial = WideOr(lpofn->lpstrFile);
  if (initial.size() < buffer.size()) std::copy(initial.begin(), initial.end(), buffer.begin());
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = lpofn->hwndOwner;
  ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
  ofn.nFilterIndex = lpofn->nFilterIndex;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrTitle = lpofn->lpstrTitle == nullptr ? nullptr : title.c_str();
  ofn.Flags = lpofn->Flags;
  if (!GetOpenFileNameW(&ofn)) return FALSE;
  // Back as the ANSI call gives it: NUL-ended names, one more NUL at the end.
  std::string out;
  const wchar_t* p = buffer.data();
  const wchar_t* end = buffer.data() + buffer.size();
  while (p < end && *p != L'\0') {
    const std::wstring part(p);
    out += TextOfWide(part);
    out += '\0';
    p += part.size() + 1;
    if ((ofn.Flags & OFN_ALLOWMULTISELECT) == 0) break;
  }
  out += '\0';
  if (out.size() > lpofn->nMaxFile) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(lpofn->lpstrFile, out.data(), out.size());
  lpofn->Flags = ofn.Flags;
  return TRUE;
}

extern "C" int WINAPI VxMessageBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  std::wstring text, caption;
  if (vxwin::WideOfText(lpText != nullptr ? lpText : "", text) &&
      vxwin::WideOfText(lpCaption != nullptr ? lpCaption : "", caption))
    return MessageBoxW(hWnd, text.c_str(), caption.c_str(), uType);
  return MessageBoxA(hWnd, lpText, lpCaption, uType);
}
