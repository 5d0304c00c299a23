// Message boxes, the input box and modal loops, answered by the installed
// user-interface backend.
#include <cstring>
#include <iostream>
#include <map>

#include "platform/posix/vxui.h"

namespace vxui {
namespace {

Backend*& Installed() {
  // Null means no backend is installed, and CurrentBackend then falls back to the console backend.
  static Backend* backend = nullptr;
  return backend;
}

Backend& Console() {
  // Created on first use, on standard input and output.
  static ConsoleBackend console(std::cin, std::cout);
  return console;
}

// VxEndModal sets these fields and ModalEnded reads them. An entry exists only while VxShowModal
// runs for that window.
struct ModalState {
  bool ended = false;
  INT_PTR result = 0;
};

// The windows whose modal loop runs now, innermost last.
std::map<HWND, ModalState>& Modals() {
  static std::map<HWND, ModalState> modals;
  return modals;
}

std::string Sjis(const char* utf8) {
  std::string out;
  vxposix::Utf8ToCp932(utf8, out);
  return out;
}

BoxKind KindOf(UINT type) {
  // Only the icon bits choose the kind; no icon or an unlisted one gives Plain.
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return BoxKind::Error;
    case MB_ICONQUESTION: return BoxKind::Confirmation;
    case MB_ICONEXCLAMATION: return BoxKind::Warning;
    case MB_ICONASTERISK: return BoxKind::Information;
    default: return BoxKind::Plain;
  }
}

}  // namespace

Backend::~Backend() = default;
void Backend::ShowFormState(HWND) {}
void Backend::ProcessMessages(HWND) {}

Backend* SetBackend(Backend* backend) {
  // The previous backend is returned so the caller can restore it, as ScriptedBackend and
  // ConsoleView do in their destructors.
  Backend* previous = Installed();
  Installed() = backend;
  return previous;
}

Backend& CurrentBackend() { return Installed() != nullptr ? *Installed() : Console(); }

bool ModalEnded(HWND form, INT_PTR* result) {
  auto it = Modals().find(form);
  // This is false both for a window with no running loop and for one whose loop has not been ended
  // yet.
  if (it == Modals().end() || !it->second.ended) return false;
  if (result != nullptr) *result = it->second.result;
  return true;
}

void ButtonsOf(UINT type, std::vector<int>& ids, std::vector<std::string>& labels) {
  // The labels of a Japanese system.
  static const std::map<int, std::string> kLabels = {
      {IDOK, Sjis("OK")},           {IDCANCEL, Sjis("キャンセル")}, {IDABORT, Sjis("中止(&A)")},
      {IDRETRY, Sjis("再試行(&R)")}, {IDIGNORE, Sjis("無視(&I)")},  {IDYES, Sjis("はい(&Y)")},
      {IDNO, Sjis("いいえ(&N)")}};
  // Only the button-type bits count, and MB_OK or any unlisted value gives a lone OK. For example,
  // MB_YESNO | MB_ICONQUESTION gives ids {IDYES, IDNO} and the labels for those two, in that
  // order.
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: ids = {IDOK, IDCANCEL}; break;
    case MB_ABORTRETRYIGNORE: ids = {IDABORT, IDRETRY, IDIGNORE}; break;
    case MB_YESNOCANCEL: ids = {IDYES, IDNO, IDCANCEL}; break;
    case MB_YESNO: ids = {IDYES, IDNO}; break;
    case MB_RETRYCANCEL: ids = {IDRETRY, IDCANCEL}; break;
    default: ids = {IDOK}; break;
  }
  labels.clear();
  // Every ID the switch can produce has an entry in kLabels, so at() finds each one.
  for (int id : ids) labels.push_back(kLabels.at(id));
}

}  // namespace vxui

using namespace vxui;

VXAPI int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  BoxRequest box;
  box.owner = hWnd;
  box.kind = KindOf(uType);
  // Windows shows "Error" for a missing caption; ours is the Japanese one.
  box.caption = lpCaption != nullptr ? lpCaption : Sjis("エラー");
  box.text = lpText != nullptr ? lpText : "";
  ButtonsOf(uType, box.buttons, box.labels);
  return CurrentBackend().MessageBox(box);
}

VXAPI BOOL WINAPI VxInputQuery(HWND hWndOwner, LPCSTR lpCaption, LPCSTR lpPrompt, LPSTR lpValue,
                               DWORD nSize) {
  // The buffer is both the initial text and the output, so a null or empty buffer is refused
  // before the backend is asked.
  if (lpValue == nullptr || nSize == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string value = lpValue;
  if (!CurrentBackend().InputQuery(hWndOwner, lpCaption ? lpCaption : "", lpPrompt ? lpPrompt : "",
                                   value))
    return FALSE;
  // The answer must leave room for its terminator. With nSize 8, seven characters fit, while eight
  // fail and leave the buffer unchanged.
  if (value.size() >= nSize) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(lpValue, value.c_str(), value.size() + 1);
  return TRUE;
}

VXAPI INT_PTR WINAPI VxShowModal(HWND hWnd) {
  // A window already in Modals is running a loop, so showing it again fails instead of resetting
  // its state.
  if (!IsWindow(hWnd) || Modals().count(hWnd) != 0) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  Modals()[hWnd] = ModalState{};
  INT_PTR result = IDCANCEL;
  try {
    const INT_PTR given = CurrentBackend().RunModal(hWnd);
    // A result set by VxEndModal wins; the backend's return value is used only when the loop was
    // given up.
    if (!ModalEnded(hWnd, &result)) result = given;
  } catch (...) {
    // The entry is also removed when the backend throws, so a later VxShowModal of this window is
    // not refused.
    Modals().erase(hWnd);
    throw;
  }
  Modals().erase(hWnd);
  return result;
}

// The console and scripted views read a modal form's state whenever they
// show it; a form shown without a modal loop is the backend's to show.
VXAPI void WINAPI VxShowFormState(HWND hWnd) {
  if (IsWindow(hWnd) && Modals().count(hWnd) == 0) CurrentBackend().ShowFormState(hWnd);
}

VXAPI void WINAPI VxProcessMessages(HWND hWnd) {
  if (IsWindow(hWnd)) CurrentBackend().ProcessMessages(hWnd);
}

VXAPI void WINAPI VxEndModal(HWND hWnd, INT_PTR nResult) {
  auto it = Modals().find(hWnd);
  // Ending a window that is not in a modal loop does nothing; ending it twice keeps the later
  // result.
  if (it == Modals().end()) return;
  it->second.ended = true;
  it->second.result = nResult;
}
