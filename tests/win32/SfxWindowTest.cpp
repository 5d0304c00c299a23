// The self-extractor's window, run in this process over programs our
// libraries make, and driven as a user drives it: 解凍 into the folder that
// holds the program or into one picked with 参照... or typed, the replace
// question with each answer, キャンセル half-way through a large member,
// damaged and cut archives of every family. Each result is compared byte
// for byte with the files that were packed.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <functional>
#include <string>
#include <vector>

#include "SfxPrograms.h"
#include "TestEnv.h"
#include "UiDriver.h"
#include "WinTest.h"
#include "sfx/win32/SfxWindow.h"

namespace {

using sfxtest::TFamily;
using sfxtest::TTree;

const char kWindow[] = "a.exe - 自己解凍";
const char kProgramBox[] = "a.exe";  // the last word, and errors
const char kQuestion[] = "上書きの確認";
const char kYes[] = "はい(&Y)", kNo[] = "いいえ(&N)", kYesToAll[] = "すべてはい(&A)", kNoToAll[] = "すべていいえ(&L)";

std::string Utf8(const std::string& Cp932) {
  std::wstring wide(Cp932.size() + 1, L'\0');
  wide.resize(static_cast<size_t>(
      MultiByteToWideChar(932, 0, Cp932.data(), static_cast<int>(Cp932.size()), wide.data(), static_cast<int>(wide.size()))));
  std::string out(wide.size() * 3 + 1, '\0');
  out.resize(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(),
                                                     static_cast<int>(out.size()), nullptr, nullptr)));
  return out;
}

bool Contains(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }

std::string Shot(const std::string& Name) { return wintest::ScreenshotFolder() + "\\" + Name; }

// Runs the window for Program (with Folder, as the command line gives it)
// on this thread while Script drives it; the program's exit status.
int RunDriven(const std::string& Program, const std::string& Folder, std::function<void()> Script) {
  wintest::TDriver driver(std::move(Script));
  return sfx::RunWindow(Utf8(Program), Utf8(Folder));
}

// The files the window unpacked beside the program.
TTree Unpacked(const std::string& Folder) {
  TTree tree = wintest::FilesUnder(Folder);
  tree.erase("a.exe");
  return tree;
}

// The window, once it has counted the files.
struct TWindow {
  HWND Window, Folder, Ok, Cancel, Browse;
};
TWindow WaitCounted() {
  TWindow w{};
  w.Window = wintest::WaitWindow(kWindow);
  w.Ok = wintest::FindChild(w.Window, "解凍", "Button");
  w.Cancel = wintest::FindChild(w.Window, "キャンセル", "Button");
  w.Browse = wintest::FindChild(w.Window, "参照...", "Button");
  w.Folder = wintest::FindChildOfClass(w.Window, "Edit");
  WT_ASSERT(w.Ok && w.Cancel && w.Browse && w.Folder);
  WT_ASSERT(wintest::WaitFor([&] { return IsWindowEnabled(w.Ok) != FALSE; }));
  wintest::TDriver::Settle();
  return w;
}

std::string LabelText(HWND Window, int Index) { return wintest::Text(wintest::FindChildOfClass(Window, "Static", Index)); }

// A dialog of this process other than the one given: the folder browser.
BOOL CALLBACK FindOtherDialog(HWND Window, LPARAM Param) {
  auto* state = reinterpret_cast<std::pair<HWND, HWND>*>(Param);
  DWORD process = 0;
  GetWindowThreadProcessId(Window, &process);
  if (process != GetCurrentProcessId() || Window == state->first || !IsWindowVisible(Window) ||
      wintest::ClassOf(Window) != "#32770")
    return TRUE;
  state->second = Window;
  return FALSE;
}

HWND WaitOtherDialog(HWND Known) {
  std::pair<HWND, HWND> state(Known, nullptr);
  const bool came = wintest::WaitFor([&] {
    EnumWindows(&FindOtherDialog, reinterpret_cast<LPARAM>(&state));
    return state.second != nullptr;
  });
  WT_ASSERT(came);
  wintest::TDriver::Settle();
  return state.second;
}

// The tree view's selected item, and an item's text.
HTREEITEM Selected(HWND Tree) { return TreeView_GetSelection(Tree); }

std::string ItemText(HWND Tree, HTREEITEM Item) {
  if (Item == nullptr) return std::string();
  char text[MAX_PATH] = {};
  TVITEMA data{};
  data.mask = TVIF_TEXT;
  data.hItem = Item;
  data.pszText = text;
  data.cchTextMax = sizeof text;
  SendMessageA(Tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&data));
  return text;
}

}  // namespace

// 解凍 as it comes: the folder that holds the program, every family, Japanese
// names in sub-folders; the last box says where the files went.
WT_TEST(UnpacksIntoTheFolderThatHoldsTheProgram) {
  for (TFamily family : sfxtest::kFamilies) {
    std::printf("  %s\n", sfxtest::NameOf(family));
    wintest::TScratch scratch;
    const TTree tree = sfxtest::SampleTree();
    const std::string program = sfxtest::MakeProgram(scratch, family, tree);
    const bool first = family == TFamily::Zip;
    wintest::TBox done;
    const int status = RunDriven(program, "", [&] {
      const TWindow w = WaitCounted();
      WT_EQ(wintest::Text(w.Folder), scratch.Path("sfx"));
      WT_EQ(LabelText(w.Window, 0), std::string("a.exe に入っているファイルを解凍します。"));
      WT_EQ(LabelText(w.Window, 1), std::string("ファイル数: 4    合計サイズ: 1.07 MB"));  // 1,117,793 bytes
      if (first) WT_CHECK(wintest::Screenshot(w.Window, Shot("sfx-window.png")));
      wintest::PostClick(w.Ok);
      done = wintest::AnswerBox(kProgramBox, kNo, first ? Shot("sfx-done.png") : "");
    });
    WT_EQ(status, 0);
    WT_CHECK(Contains(done.Text, "4 個のファイルを次のフォルダに解凍しました。\r\n" + scratch.Path("sfx")));
    WT_CHECK(Contains(done.Text, "開きますか"));
    WT_EQ(wintest::NamesOf(Unpacked(scratch.Path("sfx"))), wintest::NamesOf(tree));
    WT_CHECK(Unpacked(scratch.Path("sfx")) == tree);
  }
}

// Another folder: picked in the system's folder browser, or typed (one
// that does not exist yet is made). Nothing lands beside the program.
WT_TEST(UnpacksIntoAFolderPickedOrTyped) {
  for (const bool browse : {true, false}) {
    std::printf("  %s\n", browse ? "picked with 参照..." : "typed");
    wintest::TScratch scratch;
    const TTree tree = sfxtest::SampleTree();
    const std::string program = sfxtest::MakeProgram(scratch, TFamily::Lha, tree);
    const std::string chosen = browse ? scratch.MakeFolder("選んだ 先") : scratch.Path("打った\\新しい 先");
    const int status = RunDriven(program, "", [&] {
      const TWindow w = WaitCounted();
      if (browse) {
        wintest::PostClick(w.Browse);
        HWND browser = WaitOtherDialog(w.Window);
        // The browser fills its tree and goes to its start folder (the
        // program's) as it starts, and under Wine either step may come
        // after, or undo, a choice made at once: until the tree shows the
        // chosen folder, it is clicked beside the start folder once that
        // shows, or asked for again.
        const HWND folders = wintest::FindChildOfClass(browser, "SysTreeView32");
        WT_ASSERT(folders != nullptr);
        const bool picked = wintest::WaitFor([&] {
          const std::string shown = ItemText(folders, Selected(folders));
          if (shown == "選んだ 先") return true;
          if (shown == "sfx") {
            HTREEITEM item = TreeView_GetChild(folders, TreeView_GetParent(folders, Selected(folders)));
            while (item != nullptr && ItemText(folders, item) != "選んだ 先") item = TreeView_GetNextSibling(folders, item);
            if (item != nullptr) TreeView_SelectItem(folders, item);
          } else {
            SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(chosen.c_str()));
          }
          return false;
        });
        if (!picked) std::printf("the browser shows %s\n", wintest::Show(ItemText(folders, Selected(folders))).c_str());
        WT_ASSERT(picked);
        HWND ok = wintest::FindChild(browser, "OK", "Button");
        WT_ASSERT(ok != nullptr);
        wintest::PostClick(ok);
        WT_CHECK(wintest::WaitGone(browser));
        wintest::TDriver::Settle();
      } else {
        wintest::TypeText(w.Folder, chosen);
      }
      WT_EQ(wintest::Text(w.Folder), chosen);
      wintest::PostClick(w.Ok);
      const wintest::TBox done = wintest::AnswerBox(kProgramBox, kNo);
      WT_CHECK(Contains(done.Text, "次のフォルダに解凍しました。\r\n" + chosen));
    });
    WT_EQ(status, 0);
    WT_CHECK(wintest::FilesUnder(chosen) == tree);
    WT_EQ(wintest::NamesOf(Unpacked(scratch.Path("sfx"))), std::vector<std::string>{});
  }
}

// Files that exist are replaced only as the user answers; すべて answers
// ask no more. With a folder on the command line the window unpacks at
// once, and asks just the same.
WT_TEST(ReplaceQuestionTakesEachAnswer) {
  const struct {
    std::vector<const char*> answers;
    std::vector<bool> replaced;  // a.txt, b.txt, c.txt
    bool folderGiven;
    int status;
  } cases[] = {
      {{kYes, kNo, kYes}, {true, false, true}, false, 1},
      {{kYesToAll}, {true, true, true}, false, 0},
      {{kNo, kNoToAll}, {false, false, false}, true, 1},
      {{kNoToAll}, {false, false, false}, false, 1},
  };
  const TTree tree = {{"a.txt", "new a"}, {"b.txt", "new b"}, {"c.txt", "new c"}, {"新\\d.txt", "new d"}};
  bool shot = false;
  for (const auto& c : cases) {
    std::printf("  %zu answers, folder %s\n", c.answers.size(), c.folderGiven ? "given" : "in the window");
    wintest::TScratch scratch;
    const std::string program = sfxtest::MakeProgram(scratch, TFamily::Zip, tree);
    const std::string dest = scratch.Path("sfx");
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) scratch.MakeFile(std::string("sfx\\") + name, "mine");
    std::vector<std::string> asked;
    wintest::TBox done;
    const int status = RunDriven(program, c.folderGiven ? dest : "", [&] {
      if (!c.folderGiven) wintest::PostClick(WaitCounted().Ok);
      for (const char* answer : c.answers) {
        const wintest::TBox box = wintest::AnswerBox(kQuestion, answer, shot ? "" : Shot("sfx-replace.png"));
        shot = true;
        WT_EQ(box.Buttons, (std::vector<std::string>{kYes, kNo, kYesToAll, kNoToAll}));
        WT_EQ(box.Icon, wintest::SystemIcon(IDI_QUESTION));
        asked.push_back(box.Text.substr(box.Text.rfind('\n') + 1));
      }
      // No further question: the last box comes next.
      done = wintest::AnswerBox(kProgramBox, kNo);
    });
    WT_EQ(status, c.status);
    std::vector<std::string> expectedAsked = {"a.txt", "b.txt", "c.txt"};
    expectedAsked.resize(c.answers.size());
    WT_EQ(asked, expectedAsked);
    TTree expected = tree;
    int kept = 0;
    for (size_t i = 0; i < 3; ++i) {
      const std::string name = std::string(1, static_cast<char>('a' + i)) + ".txt";
      if (!c.replaced[i]) {
        expected[name] = "mine";
        ++kept;
      }
    }
    WT_CHECK(Unpacked(dest) == expected);
    if (kept > 0) WT_CHECK(Contains(done.Text, "既にあった " + std::to_string(kept) + " 個のファイルはそのままです。"));
    else WT_CHECK(!Contains(done.Text, "既にあった"));
  }
}

namespace {

// Holds the window when its bar reaches a position, with the unpacking
// waiting for the bar's message to return: the driver then sees (and
// photographs) the window mid-file and clicks キャンセル there, whatever
// the speed of the machine.
struct TBarHold {
  static inline WNDPROC Original = nullptr;
  static inline int At = 0;
  static inline bool Held = false;
  static inline HANDLE Reached = nullptr, Release = nullptr;
  static LRESULT CALLBACK Proc(HWND Bar, UINT Msg, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CallWindowProcA(Original, Bar, Msg, wParam, lParam);
    if (Msg == PBM_SETPOS && static_cast<int>(wParam) >= At && !Held) {
      Held = true;
      SetEvent(Reached);
      // The window's own messages go on; a driver that fails lets go after a minute.
      const DWORD start = GetTickCount();
      while (GetTickCount() - start < 60000 &&
             MsgWaitForMultipleObjects(1, &Release, FALSE, 60000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
          TranslateMessage(&msg);
          DispatchMessageA(&msg);
        }
      }
    }
    return result;
  }
};

}  // namespace

// キャンセル half-way through a large member: the files before it are
// there, it and its temporary copy are not, nothing after it was started,
// and the last box says how many files were written.
WT_TEST(CancelHalfWayDropsTheFileUnderWay) {
  std::string big;
  for (int i = 0; big.size() < 8000000; ++i) big += "row " + std::to_string(i * 7919 % 100003) + " of the big file\r\n";
  const TTree tree = {{"a.txt", sfxtest::Noise(2000, 1)}, {"b.bin", big}, {"c.txt", sfxtest::Noise(2000, 2)}};
  for (TFamily family : sfxtest::kFamilies) {
    std::printf("  %s\n", sfxtest::NameOf(family));
    wintest::TScratch scratch;
    const std::string program = sfxtest::MakeProgram(scratch, family, tree);
    TBarHold::At = 500;  // b.bin is nearly all of the bytes: half-way through it
    TBarHold::Held = false;
    TBarHold::Reached = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    TBarHold::Release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const bool first = family == TFamily::Zip;
    wintest::TBox done;
    const int status = RunDriven(program, "", [&] {
      const TWindow w = WaitCounted();
      HWND bar = wintest::FindChildOfClass(w.Window, PROGRESS_CLASSA);
      WT_ASSERT(bar != nullptr);
      TBarHold::Original = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrA(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TBarHold::Proc)));
      wintest::PostClick(w.Ok);
      const bool reached = WaitForSingleObject(TBarHold::Reached, 60000) == WAIT_OBJECT_0;
      if (!reached) SetEvent(TBarHold::Release);
      WT_ASSERT(reached);
      wintest::TDriver::Settle();
      WT_EQ(LabelText(w.Window, 3), std::string("b.bin"));
      const int position = static_cast<int>(SendMessageA(bar, PBM_GETPOS, 0, 0));
      WT_CHECK(position >= TBarHold::At && position < 990);
      if (first) WT_CHECK(wintest::Screenshot(w.Window, Shot("sfx-progress.png")));
      wintest::Click(w.Cancel);
      SetEvent(TBarHold::Release);
      done = wintest::AnswerBox(kProgramBox, "OK", first ? Shot("sfx-cancelled.png") : "");
    });
    CloseHandle(TBarHold::Reached);
    CloseHandle(TBarHold::Release);
    WT_EQ(status, 1);
    WT_CHECK(Contains(done.Text, "解凍を中止しました。\r\n1 個のファイルを次のフォルダに解凍しました。"));
    WT_EQ(wintest::NamesOf(Unpacked(scratch.Path("sfx"))), std::vector<std::string>{"a.txt"});
    WT_CHECK(Unpacked(scratch.Path("sfx")) == TTree({{"a.txt", tree.at("a.txt")}}));
  }
}

// A byte flipped in the one member's data, or the program cut in the
// middle of it: an error box that names the member (or the archive, when
// the cut took the directory or the damage is in a compressed tar) and the
// reason; no file, no temporary copy.
WT_TEST(DamagedArchivesGetAnErrorBoxAndLeaveNothing) {
  const TTree tree = {{"only.txt", sfxtest::Noise(5000, 3) + std::string(60000, 'x') + sfxtest::Noise(5000, 4)}};
  const struct {
    TFamily family;
    bool cut;
    const char* named;  // in the box: the member, or 書庫
    const char* reason;
  } cases[] = {
      {TFamily::Zip, false, "only.txt: ", "壊れています"},
      {TFamily::Lha, false, "only.txt: ", "壊れています"},
      {TFamily::Cab, false, "only.txt: ", "壊れています"},
      // A compressed tar is checked whole, to its last CRC, before any
      // member is written: its damage is the archive's.
      {TFamily::Tgz, false, "書庫: ", "壊れているか途中で切れています"},
      {TFamily::Zip, true, "書庫: ", "ZIP の中央ディレクトリがありません"},
      {TFamily::Lha, true, "only.txt: ", "壊れています"},
      {TFamily::Cab, true, "only.txt: ", "途中で切れています"},
      {TFamily::Tgz, true, "書庫: ", "壊れているか途中で切れています"},
  };
  bool shot = false;
  for (const auto& c : cases) {
    std::printf("  %s %s\n", sfxtest::NameOf(c.family), c.cut ? "cut" : "flipped");
    wintest::TScratch scratch;
    const std::string program = sfxtest::MakeProgram(scratch, c.family, tree);
    std::string bytes = wintest::ReadFileBytes(program);
    const size_t stub = sfxtest::Stub(sfxtest::StubOf(c.family)).size();
    WT_ASSERT(bytes.size() > stub + 2000);
    const size_t middle = stub + (bytes.size() - stub) / 2;
    if (c.cut) bytes.resize(middle);
    else bytes[middle] ^= 0x55;
    wintest::WriteFileBytes(program, bytes);
    wintest::TBox box;
    const int status = RunDriven(program, "", [&] {
      wintest::PostClick(WaitCounted().Ok);
      box = wintest::AnswerBox(kProgramBox, "OK", shot ? "" : Shot("sfx-damaged.png"));
      shot = true;
    });
    WT_CHECK(status != 0);
    WT_EQ(box.Icon, wintest::SystemIcon(IDI_HAND));
    WT_CHECK(Contains(box.Text, "解凍できなかったファイルがあります。"));
    if (!Contains(box.Text, std::string(c.named) + c.reason)) WT_EQ(box.Text, std::string(c.named) + c.reason);
    WT_EQ(wintest::NamesOf(Unpacked(scratch.Path("sfx"))), std::vector<std::string>{});
  }
}

// The window closed before 解凍 writes nothing; a program with no archive
// says so and exits 2.
WT_TEST(NothingIsWrittenWithoutUnpacking) {
  wintest::TScratch scratch;
  const std::string program = sfxtest::MakeProgram(scratch, TFamily::Cab, sfxtest::SampleTree());
  const int closed = RunDriven(program, "", [&] { wintest::Click(WaitCounted().Cancel); });
  WT_EQ(closed, 1);
  WT_EQ(wintest::NamesOf(Unpacked(scratch.Path("sfx"))), std::vector<std::string>{});

  const std::string bare = scratch.Path("sfx\\bare.exe");
  wintest::WriteFileBytes(bare, sfxtest::Stub("sfx32gui.dat"));
  wintest::TBox box;
  const int none = RunDriven(bare, "", [&] { box = wintest::AnswerBox("bare.exe", "OK"); });
  WT_EQ(none, 2);
  WT_CHECK(Contains(box.Text, "書庫が付いていません"));
  WT_EQ(box.Icon, wintest::SystemIcon(IDI_HAND));
}
