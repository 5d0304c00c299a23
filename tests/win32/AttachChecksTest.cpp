// VxArc.dll in the substitute host: an attach that cannot go as asked,
// through the real dialog. A file deleted after it was added, one another
// program holds open without sharing, two files of one name, a name
// without an extension or with one no format has, a library that fails
// after the check: each is told in a box in Japanese (whose picture is
// taken), and the dialog stays or comes back with its list. And the note
// shown while a self-extracting archive is chosen.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PluginSession.h"
#include "TestEnv.h"
#include "UiDriver.h"
#include "WinTest.h"

using namespace wintest;

namespace {

const char kUnreadableAdvice[] = "一覧から削除するか、ファイルを使っているプログラムを閉じてから、もう一度添付してください。";
const char kFailed[] = "圧縮ファイルの作成に失敗しました。\r\n";

void UseStandIns(const TScratch& Scratch) {
  UseArchivers(Scratch, {"UNLHA32.DLL", "ZIP32J.DLL", "UNZIP32.DLL", "CAB32.DLL", "TAR32.DLL"});
}

// A file held open by "another program" the way Windows lets one: the
// access and sharing given, closed with the scope.
class THeldFile {
 public:
  THeldFile(const std::string& Path, DWORD Access, DWORD Share)
      : FHandle(CreateFileA(Path.c_str(), Access, Share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
    WT_ASSERT(FHandle != INVALID_HANDLE_VALUE);
  }
  ~THeldFile() { Release(); }
  void Release() {
    if (FHandle != INVALID_HANDLE_VALUE) CloseHandle(FHandle);
    FHandle = INVALID_HANDLE_VALUE;
  }
  THeldFile(const THeldFile&) = delete;
  THeldFile& operator=(const THeldFile&) = delete;

 private:
  HANDLE FHandle;
};

// A copy of the module that opens with ZIP chosen.
std::string ZipModule(TScratch& Scratch) {
  const std::string module = CopyPlugin(Scratch);
  WritePrivateProfileStringA("Options", "ArchiveType", "1", IniOf(module).c_str());
  return module;
}

// The dialog, once it shows, with these files dropped on it.
HWND DialogWithDropped(const std::vector<std::string>& Files) {
  const HWND dialog = WaitWindow(kZipCaption);
  DropFiles(dialog, Files);
  TDriver::Settle();
  return dialog;
}

LRESULT ListCount(HWND Dialog) { return SendMessageA(FindChildOfClass(Dialog, "ListBox"), LB_GETCOUNT, 0, 0); }

// The dialog after a warning: still shown, its list and name as they were.
void StillOpenWith(HWND Dialog, LRESULT Items, const std::string& Name) {
  TDriver::Settle();
  WT_CHECK(IsWindowVisible(Dialog));
  WT_EQ(ListCount(Dialog), Items);
  WT_EQ(Text(FindChildOfClass(Dialog, "Edit")), Name);
}

// Attach pressed; the warning box answered (its picture taken).
TBox AttachWarned(HWND Dialog, const std::string& Png) {
  PostClick(FindChild(Dialog, "添付(&T)", "Button"));
  return AnswerBox("警告", "OK", ScreenshotFolder() + "\\" + Png);
}

}  // namespace

// A file deleted after it was added: named, the dialog keeps its list;
// removed from the list, the rest is attached.
WT_TEST(DeletedFileIsNamedAndTheDialogKept) {
  TScratch scratch;
  UseStandIns(scratch);
  const std::string a = scratch.MakeFile("report.txt"), b = scratch.MakeFile("数値.csv");
  const std::string module = ZipModule(scratch);
  const std::string archive = TempFolder() + "report.zip";
  DeleteFileA(archive.c_str());
  TSession session(module);
  TBox warning;
  session.Choose([&] {
    const HWND dialog = DialogWithDropped({a, b});
    WT_ASSERT(DeleteFileA(b.c_str()));
    warning = AttachWarned(dialog, "check-missing.png");
    StillOpenWith(dialog, 2, "report.zip");
    ClickListItem(FindChildOfClass(dialog, "ListBox"), 1);
    Click(FindChild(dialog, "削除 (&R)", "Button"));
    PostClick(FindChild(dialog, "添付(&T)", "Button"));
    WT_CHECK(WaitGone(dialog));
  });
  WT_EQ(warning.Text, "ファイルが見つかりません:\r\n" + b + "\r\n" + kUnreadableAdvice);
  WT_CHECK(warning.Icon == SystemIcon(IDI_EXCLAMATION));
  WT_EQ(warning.Buttons, std::vector<std::string>{"OK"});
  const auto packs = ArchiverCallsOf("Zip");
  WT_ASSERT(packs.size() == 1);
  WT_CHECK(packs[0].Text.find("report.txt") != std::string::npos);
  WT_CHECK(packs[0].Text.find("数値.csv") == std::string::npos);
  WT_EQ(session.Compose.Attachments().size(), 1u);
}

// Our real libraries beside the module. A file another program holds
// without sharing is named; one held for writing that lets others read is
// no obstacle, to the check as to the library. Once the first is let go,
// both are packed.
WT_TEST(FileHeldWithoutSharingIsNamedUntilLetGo) {
  TScratch scratch;
  UseRealArchivers(scratch);
  const std::string held = scratch.MakeFile("見積書.xlsx", "estimate"), log = scratch.MakeFile("log.txt", "log");
  const std::string module = ZipModule(scratch);
  const std::string archive = TempFolder() + "見積書.zip";
  DeleteFileA(archive.c_str());
  THeldFile locked(held, GENERIC_READ | GENERIC_WRITE, 0);
  THeldFile written(log, GENERIC_WRITE, FILE_SHARE_READ);
  TSession session(module);
  TBox warning;
  session.Choose([&] {
    const HWND dialog = DialogWithDropped({held, log});
    warning = AttachWarned(dialog, "check-in-use.png");
    StillOpenWith(dialog, 2, "見積書.zip");
    WT_CHECK(!FileExists(archive));
    locked.Release();
    PostClick(FindChild(dialog, "添付(&T)", "Button"));
    WT_CHECK(WaitGone(dialog, 60000));
  });
  WT_EQ(warning.Text, "他のプログラムが使用中のため読めません:\r\n" + held + "\r\n" + kUnreadableAdvice);
  const auto& attached = session.Compose.Attachments();
  WT_ASSERT(attached.size() == 1);
  WT_EQ(attached[0].Path, archive);
  WT_EQ(attached[0].Data.substr(0, 4), std::string("PK\x03\x04", 4));
  // Both members, each under its own name.
  WT_CHECK(attached[0].Data.find("log.txt") != std::string::npos);
}

// Two report.txt of two folders would reach the recipient as one: named,
// nothing packed.
WT_TEST(TwoFilesOfOneNameAreNamedAndNothingPacked) {
  TScratch scratch;
  UseStandIns(scratch);
  scratch.MakeFolder("a");
  scratch.MakeFolder("b");
  const std::string a = scratch.MakeFile("a\\report.txt", "a"), b = scratch.MakeFile("b\\REPORT.txt", "b");
  const std::string module = ZipModule(scratch);
  TSession session(module);
  TBox warning;
  session.Choose([&] {
    const HWND dialog = DialogWithDropped({a, b});
    warning = AttachWarned(dialog, "check-same-name.png");
    StillOpenWith(dialog, 2, "report.zip");
    Click(FindChild(dialog, "キャンセル (&C)", "Button"));
    WT_CHECK(WaitGone(dialog));
  });
  WT_EQ(warning.Text, "次のファイルは圧縮ファイルの中で同じ名前になるため、受け取った人には一つしか届きません。\r\n" + a +
                          "\r\n" + b + "\r\n名前を変えるか、一つだけを残して一覧から削除してください。");
  WT_CHECK(ArchiverCallsOf("Zip").empty());
  WT_CHECK(session.Compose.Attachments().empty());
}

// "report.txt" typed with ZIP chosen: the extensions that fit are offered
// and the dialog stays; "again" is attached as again.zip, made by our ZIP
// library.
WT_TEST(TypedNameWithoutExtensionGetsTheFormats) {
  TScratch scratch;
  UseRealArchivers(scratch);
  const std::string file = scratch.MakeFile("report.doc", "words");
  const std::string module = CopyPlugin(scratch);
  const std::string archive = TempFolder() + "again.zip";
  DeleteFileA(archive.c_str());
  TSession session(module);
  TBox warning;
  session.Choose([&] {
    const HWND dialog = DialogWithDropped({file});
    Click(FindChild(dialog, "Zip", "Button"));
    const HWND edit = FindChildOfClass(dialog, "Edit");
    TypeText(edit, "report.txt");
    warning = AttachWarned(dialog, "check-extension.png");
    StillOpenWith(dialog, 1, "report.txt");
    TypeText(edit, "again");
    PostClick(FindChild(dialog, "添付(&T)", "Button"));
    WT_CHECK(WaitGone(dialog, 60000));
  });
  WT_EQ(warning.Text, std::string("添付ファイル名の拡張子が圧縮形式に合いません: report.txt\r\n使える拡張子: .zip\r\n"
                                  "拡張子を省くと自動で付きます。"));
  const auto& attached = session.Compose.Attachments();
  WT_ASSERT(attached.size() == 1);
  WT_EQ(attached[0].Path, archive);
  WT_EQ(attached[0].MimeType, std::string("application/zip"));
  WT_EQ(attached[0].Data.substr(0, 4), std::string("PK\x03\x04", 4));
  WT_CHECK(!FileExists(archive));
}

// Our LHA library fails after the check: the second file is taken by
// another program while the first is being packed. The box tells why, for
// that file; the dialog comes back with its list and nothing is left in
// the temporary folder.
WT_TEST(RealLibraryFailureAfterTheCheckSaysWhy) {
  TScratch scratch;
  UseRealArchivers(scratch);
  // Packed long enough for the progress window to come first.
  std::string text;
  for (std::uint32_t i = 0; text.size() < (48u << 20); ++i) text += std::to_string(i * 2654435761u) + " 圧縮\r\n";
  const std::string large = scratch.MakeFile("大きな表.txt", text);
  const std::string later = scratch.MakeFile("あとの表.txt", "later");
  const std::string module = CopyPlugin(scratch);
  WritePrivateProfileStringA("Options", "ArchiveType", "0", IniOf(module).c_str());
  const std::string archive = TempFolder() + "大きな表.lzh";
  DeleteFileA(archive.c_str());
  TSession session(module);
  TBox failure;
  std::unique_ptr<THeldFile> taken;
  session.Choose([&] {
    const HWND dialog = DialogWithDropped({large, later});
    PostClick(FindChild(dialog, "添付(&T)", "Button"));
    const HWND progress = WaitWindow("圧縮しています...");
    const HWND bar = FindChildOfClass(progress, "msctls_progress32");
    WT_ASSERT(bar != nullptr);
    WT_CHECK(WaitFor([&] { return SendMessageA(bar, PBM_GETPOS, 0, 0) > 0; }, 60000));
    taken = std::make_unique<THeldFile>(later, GENERIC_READ, 0);
    // Still in the first file once the second was taken: the library has
    // not opened the second yet.
    WT_ASSERT(SendMessageA(bar, PBM_GETPOS, 0, 0) < 990);
    failure = AnswerBox("エラー", "OK", ScreenshotFolder() + "\\failure-real.png");
    WT_CHECK(WaitFor([&] { return IsWindowVisible(dialog) != FALSE; }));
    StillOpenWith(dialog, 2, "大きな表.lzh");
    Click(FindChild(dialog, "キャンセル (&C)", "Button"));
    WT_CHECK(WaitGone(dialog));
  });
  WT_EQ(failure.Text, kFailed + std::string("他のプログラムが使用中のため読めません:\r\n") + later);
  WT_CHECK(failure.Icon == SystemIcon(IDI_HAND));
  WT_CHECK(session.Compose.Attachments().empty());
  WT_CHECK(!FileExists(archive));
}

// Ticking 自己解凍 shows the note beside the list, with no box to answer.
WT_TEST(SelfExtractingShowsTheNote) {
  TScratch scratch;
  UseStandIns(scratch);
  const std::string module = CopyPlugin(scratch);
  TSession session(module);
  session.Choose([&] {
    const HWND dialog = WaitWindow(kZipCaption);
    const std::string note =
        "※ 自己解凍 (.exe) は多くのメールサービスで拒否され、\r\n受け取る人のメールソフトが止めることもあります。";
    const HWND label = FindChild(dialog, note, "Static");
    WT_ASSERT(label != nullptr);
    WT_CHECK(!IsWindowVisible(label));
    Click(FindChild(dialog, "Lha", "Button"));
    Click(FindChild(dialog, "自己解凍(&S)", "Button"));
    WT_CHECK(IsWindowVisible(label));
    WT_CHECK(FindTopWindow("警告") == nullptr && FindTopWindow("情報") == nullptr);
    WT_CHECK(Screenshot(dialog, ScreenshotFolder() + "\\zipform-sfx-note.png"));
    Click(FindChild(dialog, "自己解凍(&S)", "Button"));
    WT_CHECK(!IsWindowVisible(label));
    Click(FindChild(dialog, "キャンセル (&C)", "Button"));
    WT_CHECK(WaitGone(dialog));
  });
}
