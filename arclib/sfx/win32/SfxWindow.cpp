// The window runs on the program's thread; the archive is listed and then
// unpacked on a second one, so that the window stays alive. That thread
// tells the window each file and step synchronously (SendMessage): the
// window is never behind, and the replace question is asked in its own
// modal loop while the unpacking waits for the answer.
#include "sfx/win32/SfxWindow.h"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <atomic>

#include "os/Files.h"
#include "sfx/SfxRun.h"
#include "sfx/win32/SfxWindowParts.h"

namespace sfx {

namespace {

using namespace window;

enum : int { kNameLabel = 110, kCountLabel, kFolderLabel, kFolderEdit, kBrowse, kFileLabel, kBar };
enum : UINT { kListed = WM_APP + 1, kFileStarted, kFileProgress, kAskReplace, kDone };
constexpr int kWidth = 337, kHeight = 139, kBarMax = 1000;
constexpr size_t kProblemsShown = 10;
constexpr int kPathSize = 32768;  // the longest path Windows has

class Session final : public Progress {
 public:
  std::string program;  // UTF-8
  Text caption;         // the program's name
  std::string folder;   // UTF-8
  bool folderGiven = false;
  HWND dialog = nullptr;
  HANDLE thread = nullptr;
  bool running = false;
  std::atomic<bool> stop{false};
  Contents contents;
  bool listed = false;
  Outcome outcome;
  int status = 1;

  // On the second thread.
  void FileStarted(const std::string& name, uint64_t size) override {
    done_ += size_;
    size_ = size;
    SendMessageA(dialog, kFileStarted, reinterpret_cast<WPARAM>(name.c_str()), 0);
    Show(0);
  }
  bool FileProgress(uint64_t written) override {
    Show(written < size_ ? written : size_);
    return !stop;
  }
  Answer AskReplace(const std::string& name) override {
    Answer answer = Answer::No;
    SendMessageA(dialog, kAskReplace, reinterpret_cast<WPARAM>(name.c_str()), reinterpret_cast<LPARAM>(&answer));
    return answer;
  }

 private:
  void Show(uint64_t written) {
    const uint64_t total = contents.bytes;
    const int position = total == 0 ? 0 : static_cast<int>((done_ + written) * kBarMax / total);
    if (position == shown_) return;
    shown_ = position;
    SendMessageA(dialog, kFileProgress, static_cast<WPARAM>(position < kBarMax ? position : kBarMax), 0);
  }
  uint64_t done_ = 0, size_ = 0;
  int shown_ = -1;
};

DWORD WINAPI ListThread(LPVOID parameter) {
  auto* s = static_cast<Session*>(parameter);
  s->listed = ListProgram(s->program, s->contents);
  PostMessageA(s->dialog, kListed, 0, 0);
  return 0;
}

DWORD WINAPI UnpackThread(LPVOID parameter) {
  auto* s = static_cast<Session*>(parameter);
  s->outcome = UnpackProgram(s->program, s->folder, false, false, s);
  PostMessageA(s->dialog, kDone, 0, 0);
  return 0;
}

void Join(HANDLE& thread) {
  if (thread == nullptr) return;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  thread = nullptr;
}

int CALLBACK BrowseCallback(HWND browser, UINT message, LPARAM, LPARAM start) {
  if (message == BFFM_INITIALIZED) SendMessageA(browser, BFFM_SETSELECTIONW, TRUE, start);
  return 0;
}

// The system's folder browser, opened at the folder in the edit.
void Browse(HWND dialog) {
  HWND edit = GetDlgItem(dialog, kFolderEdit);
  static wchar_t start[kPathSize];
  SendMessageW(edit, WM_GETTEXT, kPathSize, reinterpret_cast<LPARAM>(start));
  BROWSEINFOA info{};
  info.hwndOwner = dialog;
  info.lpszTitle = "解凍先のフォルダを選んでください。";
  info.ulFlags = BIF_RETURNONLYFSDIRS;  // the classic browser: no COM, no ole32 in the stub
  info.lpfn = &BrowseCallback;
  info.lParam = reinterpret_cast<LPARAM>(start);
  if (PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&info)) {
    wchar_t path[MAX_PATH] = {};
    if (SHGetPathFromIDListW(chosen, path)) SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path));
    ILFree(chosen);
  }
}

void Show(HWND dialog, int id, bool shown) {
  SetWindowPos(GetDlgItem(dialog, id), nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void Start(Session& s) {
  HWND edit = GetDlgItem(s.dialog, kFolderEdit);
  static wchar_t typed[kPathSize];
  static char folder[kPathSize * 3];
  SendMessageW(edit, WM_GETTEXT, kPathSize, reinterpret_cast<LPARAM>(typed));
  WideCharToMultiByte(CP_UTF8, 0, typed, -1, folder, sizeof folder, nullptr, nullptr);
  const char* first = folder;
  while (*first == ' ' || *first == '\t') ++first;
  if (*first == '\0') {
    MessageBoxA(s.dialog, "解凍先のフォルダを入力してください。", s.caption.Get(), MB_OK | MB_ICONEXCLAMATION);
    Focus(s.dialog, edit);
    return;
  }
  s.folder = arc::AbsolutePath(folder);
  // A folder typed that does not exist is made, with the folders above it.
  const int made = ToWide(s.folder.c_str(), typed, kPathSize) ? SHCreateDirectoryExW(nullptr, typed, nullptr) : -1;
  if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS) {
    Text text;
    text << "解凍先のフォルダを作れませんでした。\r\n";
    MessageBoxA(s.dialog, text.Utf8(s.folder.c_str()).Get(), s.caption.Get(), MB_OK | MB_ICONERROR);
    Focus(s.dialog, edit);
    return;
  }
  // 解凍 is hidden, and ignored while unpacking: Enter does nothing then.
  for (int id : {int{kFolderLabel}, int{kFolderEdit}, int{kBrowse}, IDOK}) Show(s.dialog, id, false);
  Text label;
  label << "解凍先: ";
  SetText(GetDlgItem(s.dialog, kNameLabel), label.Utf8(s.folder.c_str()).Get());
  Show(s.dialog, kFileLabel, true);
  Show(s.dialog, kBar, true);
  SetWindowPos(GetDlgItem(s.dialog, IDCANCEL), nullptr, (kWidth - 75) / 2, 106, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Focus(s.dialog, GetDlgItem(s.dialog, IDCANCEL));
  s.running = true;
  s.thread = CreateThread(nullptr, 0, &UnpackThread, &s, 0, nullptr);
  if (s.thread == nullptr) EndDialog(s.dialog, 0);  // nothing was written: the status says 1
}

// The last word: where the files went, or what could not be extracted.
void Finish(Session& s) {
  Join(s.thread);
  s.running = false;
  const Outcome& o = s.outcome;
  s.status = o.status;
  Text text;
  UINT kind = MB_OK | MB_ICONINFORMATION;
  if (o.stopped) {
    text << "解凍を中止しました。\r\n";
  } else if (!o.problems.empty() || (o.status != 0 && o.kept == 0 && o.skipped == 0)) {
    text << "解凍できなかったファイルがあります。\r\n";
    if (o.problems.empty()) (text << "\r\n").Reason(o.summary.c_str()) << "\r\n";  // no archive after all
    for (size_t i = 0; i < o.problems.size() && i < kProblemsShown; ++i) {
      (text << "\r\n").Member(o.problems[i].name.c_str()) << ": ";
      text.Reason(o.problems[i].reason.c_str());
    }
    if (o.problems.size() > kProblemsShown) text << "\r\n...";
    text << "\r\n\r\n";
    kind = MB_OK | MB_ICONERROR;
  }
  if (o.written == 0) text << "次のフォルダに解凍したファイルはありません。";
  else text << static_cast<unsigned>(o.written) << " 個のファイルを次のフォルダに解凍しました。";
  (text << "\r\n").Utf8(s.folder.c_str());
  if (kind == (MB_OK | MB_ICONINFORMATION) && !o.stopped) {
    if (o.kept > 0) text << "\r\n\r\n既にあった " << static_cast<unsigned>(o.kept) << " 個のファイルはそのままです。";
    text << "\r\n\r\nこのフォルダを開きますか?";
    kind = MB_YESNO | MB_ICONINFORMATION;
  }
  if (MessageBoxA(s.dialog, text.Get(), s.caption.Get(), kind) == IDYES) {
    static wchar_t folder[kPathSize];
    if (ToWide(s.folder.c_str(), folder, kPathSize)) ShellExecuteW(s.dialog, L"open", folder, nullptr, nullptr, SW_SHOWNORMAL);
  }
  EndDialog(s.dialog, 0);
}

void Listed(Session& s) {
  Join(s.thread);
  if (!s.listed) {
    s.status = 2;
    Text text;
    (text << "このプログラムには解凍できる書庫が付いていません。\r\n(").Utf8(s.contents.problem.c_str()) << ")";
    MessageBoxA(s.dialog, text.Get(), s.caption.Get(), MB_OK | MB_ICONERROR);
    EndDialog(s.dialog, 0);
    return;
  }
  Text count;
  (count << "ファイル数: " << static_cast<unsigned>(s.contents.files) << "    合計サイズ: ").Size(s.contents.bytes);
  SetText(GetDlgItem(s.dialog, kCountLabel), count.Get());
  EnableWindow(GetDlgItem(s.dialog, IDOK), TRUE);
  if (s.folderGiven) Start(s);
}

void Create(Session& s) {
  Text caption, name;
  SetText(s.dialog, (caption << s.caption.Get() << " - 自己解凍").Get());
  // The file name and the bar stand in place of the folder while unpacking.
  static const struct {
    const char* windowClass;
    const char* text;
    DWORD style, exStyle;
    short x, y, width, height, id;
  } kControls[] = {
      {"STATIC", "", WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_PATHELLIPSIS, 0, 8, 8, 320, 16, kNameLabel},
      {"STATIC", "ファイルを調べています...", WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, 8, 28, 320, 16, kCountLabel},
      {"STATIC", "解凍先フォルダ:", WS_VISIBLE | SS_LEFTNOWORDWRAP, 0, 8, 52, 320, 16, kFolderLabel},
      {"EDIT", "", WS_VISIBLE | ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, WS_EX_CLIENTEDGE, 8, 70, 240, 21, kFolderEdit},
      {"BUTTON", "参照...", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 0, 253, 68, 75, 25, kBrowse},
      {"BUTTON", "解凍", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP | WS_DISABLED, 0, 89, 106, 75, 25, IDOK},
      {"BUTTON", "キャンセル", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 0, 172, 106, 75, 25, IDCANCEL},
      {"STATIC", "", SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_PATHELLIPSIS, 0, 8, 52, 320, 16, kFileLabel},
      {PROGRESS_CLASSA, "", 0, 0, 8, 74, 320, 16, kBar},
  };
  for (const auto& c : kControls)
    AddControl(s.dialog, c.windowClass, c.text, c.style, c.exStyle, c.x, c.y, c.width, c.height, c.id);
  SetText(GetDlgItem(s.dialog, kNameLabel), (name << s.caption.Get() << " に入っているファイルを解凍します。").Get());
  HWND edit = GetDlgItem(s.dialog, kFolderEdit);
  static wchar_t folder[kPathSize];
  if (ToWide(s.folder.c_str(), folder, kPathSize)) SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder));
  SendMessageA(GetDlgItem(s.dialog, kBar), PBM_SETRANGE32, 0, kBarMax);
  SizeAndCentre(s.dialog, kWidth, kHeight);
  Focus(s.dialog, edit);  // and selects its text
}

INT_PTR CALLBACK WindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // One window a program: its session needs no window data (nor the
  // imports that read and write it).
  static Session* s = nullptr;
  switch (message) {
    case WM_INITDIALOG:
      s = reinterpret_cast<Session*>(lParam);
      s->dialog = dialog;
      Create(*s);
      s->thread = CreateThread(nullptr, 0, &ListThread, s, 0, nullptr);
      if (s->thread == nullptr) PostMessageA(dialog, kListed, 0, 0);
      return FALSE;  // the focus is set
    case kListed:
      Listed(*s);
      return TRUE;
    case kFileStarted: {
      Text name;
      SetText(GetDlgItem(dialog, kFileLabel), name.Member(reinterpret_cast<const char*>(wParam)).Get());
      return TRUE;
    }
    case kFileProgress:
      SendMessageA(GetDlgItem(dialog, kBar), PBM_SETPOS, wParam, 0);
      return TRUE;
    case kAskReplace:
      *reinterpret_cast<Progress::Answer*>(lParam) = AskReplace(dialog, reinterpret_cast<const char*>(wParam));
      return TRUE;
    case kDone:
      Finish(*s);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          if (!s->running && s->listed) Start(*s);  // 解凍 is enabled once the files are counted
          return TRUE;
        case kBrowse:
          if (!s->running) Browse(dialog);
          return TRUE;
        case IDCANCEL:  // the button, Esc or the close box
          if (s->running) {
            // Taken: the file under way is dropped, and the last box says
            // what was written.
            s->stop = true;
            EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
          } else {
            EndDialog(dialog, 0);
          }
          return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

int RunWindow(const std::string& programPath, const std::string& folder) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  Session s;
  s.program = programPath;
  const size_t slash = programPath.find_last_of("/\\");
  s.caption.Utf8(programPath.c_str() + (slash == std::string::npos ? 0 : slash + 1));
  s.folderGiven = !folder.empty();
  s.folder = arc::AbsolutePath(s.folderGiven ? folder : slash == std::string::npos ? "." : programPath.substr(0, slash));
  DialogBoxIndirectParamA(GetModuleHandleA(nullptr), DialogFrame(), nullptr, &WindowProc, reinterpret_cast<LPARAM>(&s));
  // Closed while the files were being counted: the count ends by itself.
  Join(s.thread);
  return s.status;
}

}  // namespace sfx
