/*
 * Drives this process's own windows from a second thread. The TDriver constructor starts a script
 * on its own thread while the creating thread goes on running the dialogs' message loops. The free
 * functions find windows by caption, text or class and post clicks, text, keys and drops to them.
 * Most actions end in Settle, the one point of synchronization: it posts a numbered ping to a
 * message-only window owned by the user-interface thread and waits until that thread has handled
 * it. The ping window and both counters are shared by every driver in the process; the first
 * TDriver constructed makes the window, on its own thread.
 */
#include "UiDriver.h"

#include <shlobj.h>

#include <atomic>

#include "Png.h"
#include "WinTest.h"

namespace wintest {

namespace {

const char kPingClass[] = "VxTestPing";
// Made once, by the first TDriver, on the thread that constructed it; Settle posts here, so that
// thread must be the one running the message loops.
HWND pingWindow = nullptr;
// Numbers handed out by Settle; pingsSeen holds the last number the ping window handled, and a
// ping is settled once pingsSeen reaches its number.
std::atomic<LONG> pingsSent{0};
std::atomic<LONG> pingsSeen{0};
constexpr UINT kPing = WM_APP + 0x5A;

// Search state passed through EnumWindows and EnumChildWindows: empty Text or null Class matches
// anything, Index counts matches still to skip, Found receives the result (null when none) and
// Process limits top-level matches.
struct TFind {
  std::string Text;
  const char* Class;
  int Index;
  HWND Found;
  DWORD Process = GetCurrentProcessId();
};

// Stops at the first visible top-level window of the process whose caption is exactly the text;
// among equals, the enumeration order decides.
BOOL CALLBACK FindTop(HWND Window, LPARAM Param) {
  auto* find = reinterpret_cast<TFind*>(Param);
  DWORD process = 0;
  GetWindowThreadProcessId(Window, &process);
  if (process != find->Process || !IsWindowVisible(Window) || Text(Window) != find->Text) return TRUE;
  find->Found = Window;
  return FALSE;
}

// Class is compared without case. With Index 2, the first two matching windows bring it down to 1
// and then 0 and are skipped; the third is found.
BOOL CALLBACK FindDescendant(HWND Window, LPARAM Param) {
  auto* find = reinterpret_cast<TFind*>(Param);
  if (find->Class != nullptr && lstrcmpiA(ClassOf(Window).c_str(), find->Class) != 0) return TRUE;
  if (!find->Text.empty() && Text(Window) != find->Text) return TRUE;
  if (find->Index-- > 0) return TRUE;
  find->Found = Window;
  return FALSE;
}

// A point 4 pixels inside the item's left edge and halfway down it, in the list's client
// coordinates as the mouse messages take them; an item whose rectangle cannot be read yields (4,
// 0).
LPARAM ItemPoint(HWND List, int Index) {
  RECT rc{};
  SendMessageA(List, LB_GETITEMRECT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&rc));
  return MAKELPARAM(rc.left + 4, (rc.top + rc.bottom) / 2);
}

}  // namespace

// Only the first driver registers the class and makes the ping window.
TDriver::TDriver(std::function<void()> Script) {
  if (pingWindow == nullptr) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &PingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kPingClass;
    RegisterClassA(&wc);
    pingWindow = CreateWindowExA(0, kPingClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  }
  FScript = std::move(Script);
  // Manual-reset and unsignaled; Run sets it as its very first step.
  FStarted = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  FThread = CreateThread(nullptr, 0, &Run, this, 0, nullptr);
  // A new thread starts under the loader lock: it must be running before
  // this thread loads a module whose start-up shows a box.
  WaitForSingleObject(FStarted, INFINITE);
}

// TAbort ends the script quietly because whoever throws it has already called Fail; any other
// std::exception is reported here, and exceptions of other types are not caught.
DWORD WINAPI TDriver::Run(LPVOID Param) {
  auto* driver = static_cast<TDriver*>(Param);
  SetEvent(driver->FStarted);
  try {
    driver->FScript();
  } catch (const TAbort&) {
  } catch (const std::exception& e) {
    Fail(__FILE__, __LINE__, std::string("exception in the driver: ") + e.what());
  }
  return 0;
}

TDriver::~TDriver() {
  // The script may still wait for a window that a failed check will never
  // bring: keep the user interface alive while it runs out.
  while (MsgWaitForMultipleObjects(1, &FThread, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
    MSG msg;
    // Each wake for input drains the whole queue, so Settle's pings and the script's clicks keep
    // being handled until the script thread ends.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  CloseHandle(FThread);
  CloseHandle(FStarted);
}

// Records the ping's number on the user-interface thread, so reaching this means that thread has
// taken the ping from its queue.
LRESULT CALLBACK TDriver::PingProc(HWND Window, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg == kPing) {
    pingsSeen = static_cast<LONG>(wParam);
    return 0;
  }
  return DefWindowProcA(Window, Msg, wParam, lParam);
}

// The pre-increment gives each call its own number, across threads too. The wait is at most 20
// seconds; on a time-out it reports a failure but returns normally.
void TDriver::Settle() {
  const LONG ticket = ++pingsSent;
  PostMessageA(pingWindow, kPing, static_cast<WPARAM>(ticket), 0);
  if (!WaitFor([ticket] { return pingsSeen >= ticket; }, 20000)) Fail(__FILE__, __LINE__, "user interface does not answer");
}

HWND FindTopWindow(const std::string& Caption) {
  TFind find{Caption, nullptr, 0, nullptr};
  EnumWindows(&FindTop, reinterpret_cast<LPARAM>(&find));
  return find.Found;
}

// Polls every 20 ms, and the condition runs on the calling thread at least once. The unsigned
// difference of tick counts stays right across the counter's wrap-around.
bool WaitFor(const std::function<bool()>& Condition, DWORD TimeoutMs) {
  const DWORD start = GetTickCount();
  while (!Condition()) {
    if (GetTickCount() - start > TimeoutMs) return false;
    Sleep(20);
  }
  return true;
}

// Settles after finding the window so that what it queued while opening is handled before the
// caller acts on it; on a time-out it reports and throws TAbort.
HWND WaitWindow(const std::string& Caption, DWORD TimeoutMs) {
  HWND found = nullptr;
  if (!WaitFor([&] { return (found = FindTopWindow(Caption)) != nullptr; }, TimeoutMs)) {
    Fail(__FILE__, __LINE__, "no window " + Show(Caption));
    throw TAbort("no window");
  }
  TDriver::Settle();
  return found;
}

HWND WaitWindowOf(DWORD Process, const std::string& Caption, DWORD TimeoutMs) {
  TFind find{Caption, nullptr, 0, nullptr, Process};
  // Enumerates afresh on each poll; Found stays null until a match, and the comma operator makes
  // the lambda return whether one was found.
  if (!WaitFor([&] { return EnumWindows(&FindTop, reinterpret_cast<LPARAM>(&find)), find.Found != nullptr; }, TimeoutMs)) {
    Fail(__FILE__, __LINE__, "no window " + Show(Caption) + " of process " + std::to_string(Process));
    throw TAbort("no window");
  }
  return find.Found;
}

bool WaitGone(HWND Window, DWORD TimeoutMs) {
  return WaitFor([Window] { return !IsWindow(Window) || !IsWindowVisible(Window); }, TimeoutMs);
}

HWND FindChild(HWND Parent, const std::string& Text, const char* Class) {
  TFind find{Text, Class, 0, nullptr};
  EnumChildWindows(Parent, &FindDescendant, reinterpret_cast<LPARAM>(&find));
  return find.Found;
}

// Empty text matches any text, so only Class and Index choose.
HWND FindChildOfClass(HWND Parent, const char* Class, int Index) {
  TFind find{std::string(), Class, Index, nullptr};
  EnumChildWindows(Parent, &FindDescendant, reinterpret_cast<LPARAM>(&find));
  return find.Found;
}

std::string Text(HWND Window) {
  char buffer[4096] = {};
  // WM_GETTEXT with a time limit: a hung window must not hang the driver.
  DWORD_PTR length = 0;
  SendMessageTimeoutA(Window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer), SMTO_NORMAL, 5000, &length);
  // On a time-out length stays 0 and the result is empty; at most 4095 characters come back.
  return std::string(buffer, length);
}

std::string ClassOf(HWND Window) {
  char name[256] = {};
  GetClassNameA(Window, name, sizeof name);
  return name;
}

// The click is posted and Settle then waits until the button has handled it.
void Click(HWND Button) {
  PostClick(Button);
  TDriver::Settle();
}

void PostClick(HWND Button) { PostMessageA(Button, BM_CLICK, 0, 0); }

// Sets the whole text in one WM_SETTEXT, with no keystrokes, waiting at most 5 seconds for the
// edit.
void TypeText(HWND Edit, const std::string& Text) {
  SendMessageTimeoutA(Edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Text.c_str()), SMTO_NORMAL, 5000, nullptr);
  TDriver::Settle();
}

void ClickListItem(HWND List, int Index, WPARAM Keys) {
  const LPARAM at = ItemPoint(List, Index);
  // Keys goes into both messages; the press also carries MK_LBUTTON.
  PostMessageA(List, WM_LBUTTONDOWN, MK_LBUTTON | Keys, at);
  PostMessageA(List, WM_LBUTTONUP, Keys, at);
  TDriver::Settle();
}

void DoubleClickListItem(HWND List, int Index) {
  const LPARAM at = ItemPoint(List, Index);
  // Down, up, double-click, up: the order in which a real double click arrives.
  PostMessageA(List, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageA(List, WM_LBUTTONUP, 0, at);
  PostMessageA(List, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  PostMessageA(List, WM_LBUTTONUP, 0, at);
  TDriver::Settle();
}

void PressKey(HWND Target, WORD Key, bool Alt) {
  const UINT down = Alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
  const UINT up = Alt ? WM_SYSKEYUP : WM_KEYUP;
  // Bit 29 is the context code that marks Alt as held; the key-up adds the previous-state and
  // transition bits (0xC0000000) to a repeat count of 1.
  const LPARAM context = Alt ? (1 << 29) : 0;
  // The loop's TranslateMessage makes the character message, as for a real key.
  PostMessageA(Target, down, Key, 1 | context);
  PostMessageA(Target, up, Key, static_cast<LPARAM>(0xC0000001u) | context);
  TDriver::Settle();
  // The character message is posted behind what was queued when the key
  // went down, the first settling's ping among it: a second round sees it
  // handled.
  TDriver::Settle();
}

void DropFiles(HWND Target, const std::vector<std::string>& Paths) {
  // The header, each name with its terminating zero, and one more zero that closes the list; GHND
  // zero-fills the block, so that last zero needs no write.
  std::size_t size = sizeof(DROPFILES) + 1;
  for (const std::string& p : Paths) size += p.size() + 1;
  HGLOBAL memory = GlobalAlloc(GHND, size);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  // pFiles is the offset of the names from the start of the block, and the names follow the header
  // directly.
  drop->pFiles = sizeof(DROPFILES);
  drop->pt = POINT{20, 40};
  drop->fNC = FALSE;
  // Narrow names, unlike a drop of UTF-16 names.
  drop->fWide = FALSE;
  char* names = reinterpret_cast<char*>(drop + 1);
  for (const std::string& p : Paths) {
    memcpy(names, p.c_str(), p.size() + 1);
    names += p.size() + 1;
  }
  GlobalUnlock(memory);
  // Posted, not sent: this returns before the window handles the drop.
  PostMessageA(Target, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

TBox AnswerBox(const std::string& Caption, const std::string& Button, const std::string& PngPath) {
  TBox box;
  box.Caption = Caption;
  HWND window = nullptr;
  // The class check keeps a top-level window that merely shares the caption from being taken for
  // the box.
  if (!WaitFor([&] { return (window = FindTopWindow(Caption)) != nullptr && ClassOf(window) == "#32770"; })) {
    Fail(__FILE__, __LINE__, "no message box " + Show(Caption));
    throw TAbort("no message box");
  }
  TDriver::Settle();
  // Read after Settle, so the box has finished creating its controls.
  box.Text = Text(GetDlgItem(window, 0xFFFF));
  box.Icon = reinterpret_cast<HICON>(SendMessageA(GetDlgItem(window, 0x0440), STM_GETICON, 0, 0));
  HWND chosen = nullptr;
  // Collects every button label in enumeration order; when two buttons carry the label, the later
  // one is pressed.
  for (int i = 0;; ++i) {
    HWND b = FindChildOfClass(window, "Button", i);
    if (b == nullptr) break;
    box.Buttons.push_back(Text(b));
    if (box.Buttons.back() == Button) chosen = b;
  }
  if (chosen == nullptr) {
    Fail(__FILE__, __LINE__, "message box " + Show(Caption) + " has no button " + Show(Button));
    throw TAbort("no button");
  }
  // The picture is taken before the button is pressed, while the box still shows; a failed picture
  // is reported, but the box is still answered.
  if (!PngPath.empty() && !Screenshot(window, PngPath)) Fail(__FILE__, __LINE__, "no picture " + PngPath);
  PostClick(chosen);
  // The box's contents are returned even when it stays open.
  if (!WaitGone(window)) Fail(__FILE__, __LINE__, "message box stays open");
  return box;
}

HICON SystemIcon(LPCSTR Id) { return LoadIconA(nullptr, Id); }

TPicture Capture(HWND Window) {
  // Painted now, by the window's own thread (RDW_UPDATENOW sends the
  // paint messages and waits for them); the picture is then read from the
  // window's own drawing surface, not from the screen, which shows it only
  // some time later.
  TDriver::Settle();
  RedrawWindow(Window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME | RDW_UPDATENOW);
  TDriver::Settle();
  TPicture picture;
  RECT rc{};
  GetWindowRect(Window, &rc);
  // The whole window, frame included, as GetWindowDC draws it; an empty or negative size returns
  // the empty picture.
  const int width = rc.right - rc.left, height = rc.bottom - rc.top;
  if (width <= 0 || height <= 0) return picture;
  HDC source = GetWindowDC(Window);
  HDC memory = CreateCompatibleDC(source);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
  // Makes sure the BitBlt has reached the bits before they are read.
  GdiFlush();
  picture.Width = width;
  picture.Height = height;
  picture.Rgb.resize(static_cast<std::size_t>(width) * height * 3);
  const auto* src = static_cast<const uint8_t*>(bits);
  // The 32-bit DIB holds blue, green, red and an unused byte for each pixel; for example, bytes 10
  // 20 30 00 become Rgb 30 20 10.
  for (std::size_t i = 0, n = static_cast<std::size_t>(width) * height; i < n; ++i) {
    picture.Rgb[i * 3] = src[i * 4 + 2];
    picture.Rgb[i * 3 + 1] = src[i * 4 + 1];
    picture.Rgb[i * 3 + 2] = src[i * 4];
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(Window, source);
  return picture;
}

bool Screenshot(HWND Window, const std::string& PngPath) {
  const TPicture picture = Capture(Window);
  return WritePng(PngPath, picture.Width, picture.Height, picture.Rgb);
}

}  // namespace wintest
