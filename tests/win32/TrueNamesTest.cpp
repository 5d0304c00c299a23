// Files as the desktop shell hands them over (UTF-16 names in the drop),
// whatever their characters and depth, through the real dialog with our
// real libraries: a name code page 932 lacks is attached as itself (never
// as the look-alike beside it) or refused by its true name; folders deeper
// than 260 characters are packed whole; an account whose temporary folder
// code page 932 cannot name still attaches. The attachments are saved
// into <build>\wine-attachments for scripts/check-wine-attachments.py.
#include <windows.h>
#include <shlobj.h>

#include <string>
#include <string_view>
#include <vector>

#include "PluginSession.h"
#include "TestEnv.h"
#include "UiDriver.h"
#include "WinTest.h"

using namespace wintest;

namespace {

std::wstring Wide(const std::string& Text, UINT CodePage = 932) {
  const int n = MultiByteToWideChar(CodePage, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CodePage, 0, Text.data(), static_cast<int>(Text.size()), out.data(), n);
  return out;
}

std::string Utf8(const std::wstring& Text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// UTF-8 text, whatever the source's execution character set.
std::string U8(std::u8string_view Text) { return std::string(Text.begin(), Text.end()); }

// The long form, so that any depth can be made.
std::wstring Long(const std::wstring& Path) { return L"\\\\?\\" + Path; }

void MakeFolders(const std::wstring& Path) {
  for (std::size_t at = Path.find(L'\\', 3); at != std::wstring::npos; at = Path.find(L'\\', at + 1))
    CreateDirectoryW(Long(Path.substr(0, at)).c_str(), nullptr);
  CreateDirectoryW(Long(Path).c_str(), nullptr);
}

void MakeFileW(const std::wstring& Path, const std::string& Content) {
  const HANDLE h = CreateFileW(Long(Path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  WT_ASSERT(h != INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(h, Content.data(), static_cast<DWORD>(Content.size()), &written, nullptr);
  CloseHandle(h);
}

// A drop as the shell makes it: the names in UTF-16 (fWide).
void DropWide(HWND Target, const std::vector<std::wstring>& Paths) {
  std::size_t size = sizeof(DROPFILES) + sizeof(wchar_t);
  for (const std::wstring& p : Paths) size += (p.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GHND, size);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->pt = POINT{20, 40};
  drop->fNC = FALSE;
  drop->fWide = TRUE;
  auto* names = reinterpret_cast<wchar_t*>(drop + 1);
  for (const std::wstring& p : Paths) {
    memcpy(names, p.c_str(), (p.size() + 1) * sizeof(wchar_t));
    names += p.size() + 1;
  }
  GlobalUnlock(memory);
  PostMessageW(Target, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

// The text of the message box with the caption, as it shows it (UTF-8).
std::string BoxText(const std::string& Caption) {
  HWND box = nullptr;
  WT_ASSERT(WaitFor([&] { return (box = FindTopWindow(Caption)) != nullptr && ClassOf(box) == "#32770"; }));
  TDriver::Settle();
  wchar_t text[4096] = {};
  GetWindowTextW(GetDlgItem(box, 0xFFFF), text, 4096);
  return Utf8(text);
}

std::string Hex(const std::string& Bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : Bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

struct TFormat {
  const char* Button;
  const char* Extension;
};
const TFormat kLha{"Lha", ".lzh"};
const TFormat kZip{"Zip", ".zip"};
const TFormat kCab{"Cab", ".cab"};
const TFormat kTgz{"tar+gzip", ".tgz"};
const TFormat kBz2{"tar+bzip2", ".bz2"};

struct TTrueFile {
  const wchar_t* Name;
  const char* Content;
};
// memo.txt first: the archive is named after it. cafe.txt lies beside
// café.txt and is never dropped.
const TTrueFile kDropped[] = {
    {L"memo.txt", "memo"},
    {L"caf\u00E9.txt", "the accented one"},
    {L"\U00020BB7\u7530\u3055\u3093\u898B\u7A4D.txt", "mitsumori"},
    {L"\uD55C\uAD6D\uC5B4.txt", "hangul"},
    {L"smile\U0001F600.txt", "emoji"},
};

// A file's bytes: its line fifty times. (cabextract refuses some of our
// MSZIP blocks of a few bytes that 7-Zip and zlib read; a fault of the CAB
// writer, not of these names.)
std::string Body(const TTrueFile& File) {
  std::string body;
  for (int i = 0; i < 50; ++i) body += std::string(File.Content) + "\r\n";
  return body;
}

// The dropped files in a folder of the scratch, and the look-alike.
std::vector<std::wstring> MakeTrueFiles(TScratch& Scratch) {
  const std::wstring folder = Wide(Scratch.MakeFolder("names"));
  MakeFileW(folder + L"\\cafe.txt", "the plain one");
  std::vector<std::wstring> paths;
  for (const TTrueFile& f : kDropped) {
    MakeFileW(folder + L"\\" + f.Name, Body(f));
    paths.push_back(folder + L"\\" + f.Name);
  }
  return paths;
}

// Drops, attaches and saves the attachment as <Case><extension> with its
// member list (true names as member-utf8).
void AttachTrueNames(const char* Case, const TFormat& Format) {
  const std::string saved = AttachmentFolder() + "\\" + Case + Format.Extension;
  const std::string list = AttachmentFolder() + "\\" + Case + ".members";
  DeleteFileA(saved.c_str());
  DeleteFileA(list.c_str());
  TScratch scratch;
  UseRealArchivers(scratch);
  std::vector<std::wstring> paths = MakeTrueFiles(scratch);
  const std::string module = CopyPlugin(scratch);
  TSession session(module);
  session.Choose([&] {
    const HWND dialog = WaitWindow(kZipCaption);
    Click(FindChild(dialog, Format.Button, "Button"));
    DropWide(dialog, paths);
    TDriver::Settle();
    // The list shows every name as it is.
    const HWND listBox = FindChildOfClass(dialog, "ListBox");
    WT_EQ(static_cast<int>(SendMessageW(listBox, LB_GETCOUNT, 0, 0)), static_cast<int>(paths.size()));
    wchar_t item[1024] = {};
    SendMessageW(listBox, LB_GETTEXT, static_cast<WPARAM>(paths.size() - 1), reinterpret_cast<LPARAM>(item));
    WT_EQ(Utf8(item), Utf8(paths.back()));
    PostClick(FindChild(dialog, "添付(&T)", "Button"));
    WT_CHECK(WaitFor([&] { return !IsWindow(dialog) || FindTopWindow("エラー") != nullptr; }, 90000));
    if (FindTopWindow("エラー") != nullptr) {
      Fail(__FILE__, __LINE__, "the module reported an error: " + BoxText("エラー"));
      AnswerBox("エラー", "OK");
    }
  });
  const auto& attached = session.Compose.Attachments();
  WT_ASSERT(attached.size() == 1);
  WT_EQ(attached[0].Path, TempFolder() + "memo" + Format.Extension);
  wintest::WriteFileBytes(saved, attached[0].Data);
  std::string members = std::string("format ") + Format.Extension + "\n";
  for (const TTrueFile& f : kDropped)
    members += "member-utf8 " + Hex(Utf8(f.Name)) + " " + Hex(Body(f)) + "\n";
  wintest::WriteFileBytes(list, members);
}

}  // namespace

WT_TEST(TrueNamesZip) { AttachTrueNames("TrueNamesZip", kZip); }
WT_TEST(TrueNamesCab) { AttachTrueNames("TrueNamesCab", kCab); }
WT_TEST(TrueNamesTgz) { AttachTrueNames("TrueNamesTgz", kTgz); }
WT_TEST(TrueNamesBz2) { AttachTrueNames("TrueNamesBz2", kBz2); }

// LHA keeps code page 932 names: it refuses, naming the files as they are
// and the formats that take them, and the dialog keeps its list.
WT_TEST(TrueNamesLhaRefusedByName) {
  TScratch scratch;
  UseRealArchivers(scratch);
  const std::vector<std::wstring> paths = MakeTrueFiles(scratch);
  const std::string module = CopyPlugin(scratch);
  TSession session(module);
  session.Choose([&] {
    const HWND dialog = WaitWindow(kZipCaption);
    Click(FindChild(dialog, "Lha", "Button"));
    DropWide(dialog, paths);
    TDriver::Settle();
    PostClick(FindChild(dialog, "添付(&T)", "Button"));
    const std::string text = BoxText("警告");
    WT_CHECK(text.find(U8(u8"Lha 形式では圧縮できません。")) != std::string::npos);
    for (std::size_t i = 1; i < paths.size(); ++i) WT_CHECK(text.find(Utf8(paths[i])) != std::string::npos);
    WT_CHECK(text.find(Utf8(paths[0])) == std::string::npos);
    WT_CHECK(text.find("Zip, Cab, tar+gzip, tar+bzip2") != std::string::npos);
    AnswerBox("警告", "OK");
    TDriver::Settle();
    WT_CHECK(IsWindowVisible(dialog));
    WT_EQ(static_cast<int>(SendMessageW(FindChildOfClass(dialog, "ListBox"), LB_GETCOUNT, 0, 0)), 5);
    Click(FindChild(dialog, "キャンセル (&C)", "Button"));
  });
  WT_CHECK(session.Compose.Attachments().empty());
}

// A name typed with a character code page 932 lacks: the host could not
// take it; the user is told and the dialog stays.
WT_TEST(TrueNameInTheNameFieldIsAFixableMistake) {
  TScratch scratch;
  UseRealArchivers(scratch);
  const std::string file = scratch.MakeFile("plan.txt", "plan");
  const std::string module = CopyPlugin(scratch);
  TSession session(module);
  session.Choose([&] {
    const HWND dialog = WaitWindow(kZipCaption);
    Click(FindChild(dialog, "Zip", "Button"));
    DropFiles(dialog, {file});
    TDriver::Settle();
    SendMessageTimeoutW(FindChildOfClass(dialog, "Edit"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Jos\u00E9.zip"),
                        SMTO_NORMAL, 5000, nullptr);
    TDriver::Settle();
    PostClick(FindChild(dialog, "添付(&T)", "Button"));
    WT_CHECK(BoxText("警告").find("Jos\xC3\xA9.zip") != std::string::npos);
    AnswerBox("警告", "OK");
    TDriver::Settle();
    WT_CHECK(IsWindowVisible(dialog));
    TypeText(FindChildOfClass(dialog, "Edit"), "plan.zip");
    PostClick(FindChild(dialog, "添付(&T)", "Button"));
    WT_CHECK(WaitGone(dialog, 90000));
  });
  WT_EQ(session.Compose.Attachments().size(), 1u);
}

namespace {

// A tree deeper than 260 characters below a folder; the leaf's path below it.
std::wstring DeepTree(const std::wstring& Root, const std::wstring& Part, std::size_t Depth, const std::string& Leaf) {
  std::wstring below;
  while (below.size() < Depth) below += (below.empty() ? L"" : L"\\") + Part;
  MakeFolders(Root + L"\\" + below);
  MakeFileW(Root + L"\\" + below + L"\\leaf.txt", Leaf);
  MakeFileW(Root + L"\\top.txt", "top");
  return below + L"\\leaf.txt";
}

// Whole-folder mode on a folder deeper than 260 characters (ASCII) or 530
// bytes (Japanese): every file attached, names whole.
void AttachDeepFolder(const char* Case, const TFormat& Format, bool Japanese) {
  const std::string saved = AttachmentFolder() + "\\" + Case + Format.Extension;
  const std::string list = AttachmentFolder() + "\\" + Case + ".members";
  DeleteFileA(saved.c_str());
  DeleteFileA(list.c_str());
  TScratch scratch;
  UseRealArchivers(scratch);
  const std::wstring root = Wide(scratch.MakeFolder(Japanese ? "深い" : "deep"));
  const std::wstring leaf = Japanese ? DeepTree(root, L"\u30D5\u30A9\u30EB\u30C0\u306E\u540D\u524D\u30D5\u30A9\u30EB\u30C0\u306E\u540D\u524D", 280, "japanese leaf")
                                     : DeepTree(root, L"dddddddddddddddddddddddddddddddddddddddd", 320, "ascii leaf");
  const std::string module = CopyPlugin(scratch);
  TSession session(module);
  session.Choose([&] {
    const HWND dialog = WaitWindow(kZipCaption);
    Click(FindChild(dialog, Format.Button, "Button"));
    DropWide(dialog, {root});
    AnswerBox("確認", "はい(&Y)");
    WT_CHECK(WaitFor([&] { return !IsWindow(dialog) || FindTopWindow("エラー") != nullptr; }, 90000));
    if (FindTopWindow("エラー") != nullptr) {
      Fail(__FILE__, __LINE__, "the module reported an error: " + BoxText("エラー"));
      AnswerBox("エラー", "OK");
    }
  });
  const auto& attached = session.Compose.Attachments();
  WT_ASSERT(attached.size() == 1);
  wintest::WriteFileBytes(saved, attached[0].Data);
  std::string slashed = Utf8(leaf);
  for (char& c : slashed)
    if (c == '\\') c = '/';
  std::string members = std::string("format ") + Format.Extension + "\n";
  members += "member-utf8 " + Hex("top.txt") + " " + Hex("top") + "\n";
  members += "member-utf8 " + Hex(slashed) + " " + Hex(Japanese ? "japanese leaf" : "ascii leaf") + "\n";
  // LHA stores code page 932, which lhasa writes as it is.
  if (Format.Extension == std::string(".lzh")) {
    members = std::string("format ") + Format.Extension + "\n" + "member " + Hex("top.txt") + " " + Hex("top") + "\n";
    std::string cp932(static_cast<std::size_t>(slashed.size() * 2), '\0');
    const std::wstring wide = Wide(slashed, CP_UTF8);
    cp932.resize(static_cast<std::size_t>(WideCharToMultiByte(932, 0, wide.data(), static_cast<int>(wide.size()),
                                                              cp932.data(), static_cast<int>(cp932.size()), nullptr,
                                                              nullptr)));
    members += "member " + Hex(cp932) + " " + Hex(Japanese ? "japanese leaf" : "ascii leaf") + "\n";
  }
  wintest::WriteFileBytes(list, members);
}

}  // namespace

WT_TEST(DeepAsciiZip) { AttachDeepFolder("DeepAsciiZip", kZip, false); }
WT_TEST(DeepAsciiTgz) { AttachDeepFolder("DeepAsciiTgz", kTgz, false); }
WT_TEST(DeepAsciiLha) { AttachDeepFolder("DeepAsciiLha", kLha, false); }
WT_TEST(DeepJapaneseZip) { AttachDeepFolder("DeepJapaneseZip", kZip, true); }
WT_TEST(DeepJapaneseBz2) { AttachDeepFolder("DeepJapaneseBz2", kBz2, true); }
WT_TEST(DeepJapaneseLha) { AttachDeepFolder("DeepJapaneseLha", kLha, true); }

// An account whose temporary folder is José, with a folder Jose beside it:
// the archive is made in José (by its short name) and attached; nothing
// lands in Jose.
WT_TEST(TemporaryFolderCodePage932CannotName) {
  TScratch scratch;
  UseRealArchivers(scratch);
  const std::wstring jose = Wide(scratch.Path()) + L"\\Jos\u00E9";
  const std::wstring lookAlike = Wide(scratch.Path()) + L"\\Jose";
  MakeFolders(jose);
  MakeFolders(lookAlike);
  wchar_t oldTmp[MAX_PATH] = {}, oldTemp[MAX_PATH] = {};
  GetEnvironmentVariableW(L"TMP", oldTmp, MAX_PATH);
  GetEnvironmentVariableW(L"TEMP", oldTemp, MAX_PATH);
  SetEnvironmentVariableW(L"TMP", jose.c_str());
  SetEnvironmentVariableW(L"TEMP", jose.c_str());
  struct TRestore {
    const wchar_t *Tmp, *Temp;
    ~TRestore() {
      SetEnvironmentVariableW(L"TMP", Tmp[0] ? Tmp : nullptr);
      SetEnvironmentVariableW(L"TEMP", Temp[0] ? Temp : nullptr);
    }
  } restore{oldTmp, oldTemp};
  const std::string file = scratch.MakeFile("plan.txt", "plan");
  const std::string module = CopyPlugin(scratch);
  TSession session(module);
  session.Choose([&] {
    const HWND dialog = WaitWindow(kZipCaption);
    Click(FindChild(dialog, "Zip", "Button"));
    DropFiles(dialog, {file});
    TDriver::Settle();
    PostClick(FindChild(dialog, "添付(&T)", "Button"));
    WT_CHECK(WaitFor([&] { return !IsWindow(dialog) || FindTopWindow("エラー") != nullptr; }, 90000));
    if (FindTopWindow("エラー") != nullptr) {
      Fail(__FILE__, __LINE__, "the module reported an error: " + BoxText("エラー"));
      AnswerBox("エラー", "OK");
    }
  });
  const auto& attached = session.Compose.Attachments();
  WT_ASSERT(attached.size() == 1);
  // The path the host got names a file in José.
  wchar_t longPath[1024] = {};
  const std::wstring folder = Wide(attached[0].Path.substr(0, attached[0].Path.rfind('\\')));
  GetLongPathNameW(folder.c_str(), longPath, 1024);
  WT_EQ(Utf8(longPath), Utf8(jose));
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileW((lookAlike + L"\\*").c_str(), &data);
  int entries = 0;
  if (find != INVALID_HANDLE_VALUE) {
    do entries += wcscmp(data.cFileName, L".") != 0 && wcscmp(data.cFileName, L"..") != 0;
    while (FindNextFileW(find, &data));
    FindClose(find);
  }
  WT_EQ(entries, 0);
}
