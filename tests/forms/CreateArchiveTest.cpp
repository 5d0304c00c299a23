// Attach: validation, the archive built in the temporary folder, the
// self-extracting conversion, the result window, and old files of the same
// name in the temporary folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "FormFixture.h"

using namespace vx;
using formtest::FormTest;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using vxtest::Sjis;

namespace {

using Strings = std::vector<std::string>;

// Fixture for pressing Attach. It prepares a filled dialog, runs the press inside the modal loop
// and can read the result window when it appears.
class Attach : public FormTest {
 protected:
  // A dialog with C:\d\a.txt and C:\d\b.txt in its list, the format and
  // the archive name given.
  TZipListForm& Ready(const std::vector<std::string>& libraries, TRadioButton* TZipListForm::*format,
                      const std::string& name) {
    // The two files must exist before the open box is answered, because Add lists only what the
    // answered box returns.
    TZipListForm& f = Dialog(libraries);
    File("d/a.txt");
    File("d/b.txt");
    ui_.AnswerOpen({C("d/a.txt"), C("d/b.txt")});
    f.UserClick(f.AddButton);
    // A pointer to member lets each test pick the Lha or Zip radio button on the same form.
    f.UserClick(f.*format);
    f.UserEnterText(f.FileNameEdit, name);
    return f;
  }
  // Attach pressed inside the dialog's modal loop; true when it ended it.
  bool Press(TZipListForm& f) {
    // The result window opens inside the click, so its answer has to be queued before the click.
    // It is moved out so that a later press does not reuse it.
    return EndsDialog([&] {
      if (resultWindow_) ui_.AnswerModal(std::move(resultWindow_));
      f.UserClick(f.AttachBitBtn);
    });
  }
  // The result window's text, read when it is shown, and closed with Ok.
  void ReadResultWindow(std::string& text) {
    // text is captured by reference, so the caller's string must outlive the press that shows the
    // window.
    resultWindow_ = [&text](HWND window) {
      auto* form = dynamic_cast<TResultForm*>(formtest::FormOf(window));
      ASSERT_NE(form, nullptr);
      text = form->ResultMemo->Text;
      EXPECT_TRUE(form->UserClick(form->OkButton));
      EXPECT_TRUE(vxui::ModalEnded(window, nullptr));
    };
  }
  bool InTemp(const std::string& name) const { return std::filesystem::exists(Root() + "/temp/" + name); }

 private:
  // Set by ReadResultWindow and used up by the next Press.
  std::function<void(HWND)> resultWindow_;
};

// The list is empty first, then the name is empty. Both presses warn and keep the dialog, and no
// library is called.
TEST_F(Attach, EmptyListOrNameWarnsAndKeepsTheDialog) {
  TZipListForm& f = Dialog();
  f.UserEnterText(f.FileNameEdit, "report.lzh");
  EXPECT_FALSE(Press(f));
  File("d/a.txt");
  ui_.AnswerOpen({C("d/a.txt")});
  f.UserClick(f.AddButton);
  f.UserEnterText(f.FileNameEdit, "");
  EXPECT_FALSE(Press(f));
  ASSERT_EQ(ui_.Boxes().size(), 2u);
  EXPECT_EQ(ui_.Boxes()[0].kind, vxui::BoxKind::Warning);
  EXPECT_EQ(ui_.Boxes()[0].caption, Sjis("警告"));
  EXPECT_EQ(ui_.Boxes()[0].text, Sjis("添付するファイルが選択されていません。\r\n"
                                      "追加またはエクスプローラからのDrag&Dropでファイルを追加してください。"));
  EXPECT_EQ(ui_.Boxes()[0].buttons, Strings{"OK"});
  EXPECT_EQ(ui_.Boxes()[1].kind, vxui::BoxKind::Warning);
  EXPECT_EQ(ui_.Boxes()[1].text, Sjis("添付ファイル名を入力してください。"));
  EXPECT_EQ(Items(), Strings{C("d/a.txt")});
  EXPECT_EQ(f.FileNameEdit->Text, "");
  EXPECT_TRUE(f.ZipFileName().empty());
  EXPECT_TRUE(arctest::Calls().empty());
}

// With the result option off, packing ends the dialog without a box or a second modal loop. The
// command carries -x0, while the base-folder case below carries -x1.
TEST_F(Attach, PacksIntoTheTemporaryFolderAndEndsTheDialog) {
  TZipListForm& f = Ready(formtest::kAllMaking, &TZipListForm::LhaRadioButton, "report.lzh");
  EXPECT_TRUE(Press(f));
  EXPECT_EQ(f.ZipFileName(), C("temp/report.lzh"));
  EXPECT_TRUE(InTemp("report.lzh"));
  EXPECT_EQ(f.CompressResult(), 0);
  EXPECT_FALSE(f.Visible());
  const auto calls = arctest::CallsOf("Unlha");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].window, f.Handle());
  // The library gets an 8192-byte output buffer. The result window below shows at most 8191
  // characters of it.
  EXPECT_EQ(calls[0].bufferSize, 8192u);
  EXPECT_THAT(calls[0].text, StartsWith("u -+"));
  EXPECT_THAT(calls[0].text, HasSubstr(" -x0 "));
  EXPECT_THAT(calls[0].text, HasSubstr(" -gw3 "));
  EXPECT_THAT(calls[0].text,
              HasSubstr("\"" + C("temp/report.lzh") + "\" \"" + C("d/a.txt") + "\" \"" + C("d/b.txt") + "\""));
  EXPECT_TRUE(ui_.Boxes().empty());
  EXPECT_TRUE(ui_.Modals().size() == 1u) << "only the dialog's own loop; no result window";
}

// In base-folder mode the list holds paths relative to the base. The base goes on the command line
// with a trailing separator, followed by each relative path.
TEST_F(Attach, BaseFolderStoresTheStructureBelowIt) {
  TZipListForm& f = Dialog(formtest::kAllMaking);
  File("Work/x.txt");
  f.FilesListBox->Add("x.txt");
  f.FileNameEdit->Text = "w.lzh";
  // CreateArchive is called directly with the base. This mode is not reached through the Attach
  // button here.
  EXPECT_TRUE(EndsDialog([&] { f.CreateArchive(C("Work")); }));
  const Strings lines = CommandLines("Unlha");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], HasSubstr(" -x1 "));
  EXPECT_THAT(lines[0], HasSubstr("\"" + C("temp/w.lzh") + "\" \"" + C("Work/") + "\" \"x.txt\""));
}

TEST_F(Attach, LhaSelfExtractingIsBuiltConvertedAndTheArchiveRemoved) {
  TZipListForm& f = Ready({"forms-files/UNLHA32.DLL"}, &TZipListForm::LhaRadioButton, "report");
  // Ticking the self-extracting box turns the name "report" into report.exe, as the assertion
  // below checks.
  f.UserClick(f.SfxCheckBox);
  f.UserClick(f.ShowResultCheckBox);
  ASSERT_EQ(f.FileNameEdit->Text, "report.exe");
  // Files an earlier run left behind must not end up in the attachment.
  File("temp/report.lzh", "OLD\n");
  // Old files of both names are placed in temp. They must be replaced, because the read-back
  // content holds the listed sources and not "OLD".
  File("temp/report.exe", "OLD\n");
  std::string shown;
  ReadResultWindow(shown);
  EXPECT_TRUE(Press(f));
  // Two calls are made: "u" packs into report.lzh, then "s" converts it into the temp folder.
  // Afterwards the intermediate .lzh is gone and only the .exe is sent.
  const Strings lines = CommandLines("Unlha");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[0], StartsWith("u "));
  EXPECT_THAT(lines[1], StartsWith("s "));
  EXPECT_THAT(lines[1], HasSubstr("\"" + C("temp/report.lzh") + "\" \"" + C("temp/") + "\""));
  EXPECT_EQ(f.ZipFileName(), C("temp/report.exe"));
  EXPECT_FALSE(InTemp("report.lzh"));
  EXPECT_EQ(drive_.ReadFile("temp/report.exe"), "SFX\n" + C("d/a.txt") + "\n" + C("d/b.txt") + "\n");
  // The result window joins both calls' reports, each ending in CR LF.
  EXPECT_EQ(shown, "packed " + C("temp/report.lzh") + "\r\nconverted " + C("temp/report.exe") + "\r\n");
  EXPECT_EQ(f.CompressResult(), 0);
}

TEST_F(Attach, FailedPackingIsNotConvertedAndTheDialogComesBack) {
  TZipListForm& f = Ready({"forms-files/UNLHA32.DLL"}, &TZipListForm::LhaRadioButton, "report");
  f.UserClick(f.SfxCheckBox);
  // The packing call is scripted to return 0x8005. No conversion follows, and the box shows that
  // code.
  arctest::ScriptResult("UNLHA32.DLL", "Unlha", 0x8005);
  const Strings items = Items();
  EXPECT_FALSE(Press(f));
  EXPECT_EQ(CommandLines("Unlha").size(), 1u);
  EXPECT_TRUE(f.ZipFileName().empty());
  EXPECT_EQ(f.CompressResult(), 0x8005);
  EXPECT_EQ(Items(), items);
  EXPECT_EQ(f.FileNameEdit->Text, "report.exe");
  ASSERT_EQ(ui_.Boxes().size(), 1u);
  EXPECT_EQ(ui_.Boxes()[0].kind, vxui::BoxKind::Error);
  // The stand-in writes no "Error:" line: its code is all there is to read.
  EXPECT_EQ(ui_.Boxes()[0].text, Sjis("圧縮ファイルの作成に失敗しました。\r\n"
                                      "一時フォルダのあるディスクの空きが足りません。\r\n"
                                      "エラーコード: 0x8005"));
}

// Parameterised by the answer to the second box, which asks whether to send the plain archive. A
// Zip self-extractor cannot be made here, so the first box is always the conversion error.
class ConversionError : public Attach, public ::testing::WithParamInterface<int> {};

TEST_P(ConversionError, AsksWhetherToSendThePlainArchive) {
  const bool yes = GetParam() == IDYES;
  TZipListForm& f = Ready({"forms-files/ZIP32J.DLL"}, &TZipListForm::ZipRadioButton, "report");
  f.UserClick(f.SfxCheckBox);
  f.UserClick(f.ShowResultCheckBox);
  ui_.AnswerBox(GetParam());
  std::string shown;
  if (yes) ReadResultWindow(shown);
  const Strings items = Items();
  // No: nothing is sent, and the dialog comes back with its list.
  EXPECT_EQ(Press(f), yes);
  ASSERT_EQ(ui_.Boxes().size(), 2u);
  EXPECT_EQ(ui_.Boxes()[0].kind, vxui::BoxKind::Error);
  EXPECT_EQ(ui_.Boxes()[0].text, Sjis("zip 書庫からのWin32自己解凍書庫の作成には sfx32gui.dat が必要です。"));
  EXPECT_EQ(ui_.Boxes()[1].kind, vxui::BoxKind::Warning);
  EXPECT_EQ(ui_.Boxes()[1].text, Sjis("自己解凍ではない圧縮ファイルを添付しますか？"));
  EXPECT_EQ(ui_.Boxes()[1].buttons, (Strings{Sjis("はい(&Y)"), Sjis("いいえ(&N)")}));
  if (yes) {
    EXPECT_EQ(f.ZipFileName(), C("temp/report.zip"));
    EXPECT_TRUE(InTemp("report.zip"));
    // Only what the component holds after the failed conversion.
    EXPECT_EQ(shown, "packed " + C("temp/report.zip") + "\r\n");
  } else {
    EXPECT_TRUE(f.ZipFileName().empty());
    EXPECT_FALSE(InTemp("report.zip"));
    EXPECT_EQ(ui_.Modals().size(), 1u) << "no result window";
    EXPECT_EQ(Items(), items);
    EXPECT_EQ(f.FileNameEdit->Text, "report.exe");
  }
  // Every queued answer was used, so no box went unasked and no answer was left over.
  EXPECT_EQ(ui_.Unused(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Answers, ConversionError, ::testing::Values(IDYES, IDNO),
                         [](const auto& info) { return std::string(info.param == IDYES ? "Yes" : "No"); });

struct Report {
  const char* name;
  // The field holds the raw report the library writes, and the field below holds what the window
  // must display.
  std::string output;  // what the library writes
  std::string shown;
};
// The case name is printed instead of the raw bytes, so failures stay readable.
void PrintTo(const Report& c, std::ostream* os) { *os << c.name; }

class ResultWindow : public Attach, public ::testing::WithParamInterface<Report> {};

// The stand-in leaves no archive: the window shows the report of a failed
// pack as of any other.
TEST_P(ResultWindow, ShowsTheOutputWithWindowsLineBreaks) {
  TZipListForm& f = Ready(formtest::kAllPacking, &TZipListForm::LhaRadioButton, "report.lzh");
  f.UserClick(f.ShowResultCheckBox);
  arctest::ScriptReport("UNLHA32.DLL", "Unlha", GetParam().output);
  std::string shown;
  ReadResultWindow(shown);
  // The press's outcome is not checked. Only the window's text is checked.
  Press(f);
  EXPECT_EQ(shown, GetParam().shown);
}

// Each of \n, \r, \r\n and \n\r is one break. "d\n\re" becomes "d\r\ne", while "\n\n" is two
// breaks. 10000 characters are cut to 8191, one fewer than the 8192-byte buffer.
INSTANTIATE_TEST_SUITE_P(
    Outputs, ResultWindow,
    ::testing::Values(Report{"EveryBreakBecomesCrLf", "a\nb\rc\r\nd\n\re\n\nf", "a\r\nb\r\nc\r\nd\r\ne\r\n\r\nf"},
                      Report{"DoubleByteTextUntouched", Sjis("圧縮\n完了"), Sjis("圧縮\r\n完了")},
                      Report{"NothingBeyondTheBuffer", std::string(10000, 'x'), std::string(8191, 'x')}),
    [](const auto& info) { return std::string(info.param.name); });

// The fixed layout of the result window: size, centring, Shift-JIS font, a read-only memo that
// scrolls both ways, and Ok as the default button that closes the window.
TEST_F(Attach, ResultWindowLayout) {
  TResultForm form(nullptr);
  EXPECT_EQ(form.Caption, Sjis("圧縮結果"));
  EXPECT_EQ(form.ClientWidth, 337);
  EXPECT_EQ(form.ClientHeight, 249);
  EXPECT_EQ(form.Position, poScreenCenter);
  EXPECT_EQ(form.Font.Charset, SHIFTJIS_CHARSET);
  EXPECT_TRUE(form.ResultMemo->ReadOnly);
  EXPECT_EQ(form.ResultMemo->ScrollBars, ssBoth);
  EXPECT_EQ(form.ResultMemo->Color, "clBtnFace");
  EXPECT_EQ(form.OkButton->Caption, "Ok");
  EXPECT_TRUE(form.OkButton->Default);
  EXPECT_EQ(form.OkButton->ModalResult, mrOk);
  EXPECT_EQ(form.OkButton->TabOrder, 1);
}

TEST_F(Attach, OldArchiveOfTheSameNameIsRemovedBeforePacking) {
  TZipListForm& f = Ready(formtest::kAllMaking, &TZipListForm::LhaRadioButton, "report.lzh");
  File("temp/report.lzh", "OLD");
  // The library call records whether this path existed at call time. false shows that the old
  // archive was removed before packing, not overwritten.
  arctest::SetProbePath(C("temp/report.lzh"));
  EXPECT_TRUE(Press(f));
  const auto calls = arctest::CallsOf("Unlha");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].probeExisted);
}

// What lies at the archive path before packing, and what must become of it.
enum class Blocker {
  ReadOnlyFile,   // cannot be removed
  Folder,         // cannot be removed
  ListedFile,     // one of the files to send
  LinkToListed,   // a link to one of the files to send
  UnlistedFile,   // an old file, but the name fits no format
};

struct Stale {
  const char* name;
  // The name typed into the edit box. The edit may change it, for example by adding .exe.
  const char* typed;
  bool sfx;
  // The path below temp that already exists before Attach is pressed.
  const char* blocker;  // below the temporary folder
  Blocker kind;
  const char* listedAs;  // the list item naming the blocker (C:\ path, or relative to the base)
  const char* baseDir;   // whole-folder mode: the base folder below C:, else empty
};
void PrintTo(const Stale& c, std::ostream* os) { *os << c.name; }

class StaleFile : public Attach, public ::testing::WithParamInterface<Stale> {};

// Whatever lies there, the file survives unchanged and no library runs.
TEST_P(StaleFile, IsKeptAndTheUserTold) {
  const Stale& s = GetParam();
  TZipListForm& f = Ready(formtest::kAllPacking, &TZipListForm::LhaRadioButton, s.typed);
  if (s.sfx) f.UserClick(f.SfxCheckBox);
  const std::string typed = f.FileNameEdit->Text;
  const std::string blocker = Root() + "/temp/" + s.blocker;
  switch (s.kind) {
    case Blocker::Folder:
      drive_.MakeDir(std::string("temp/") + s.blocker);
      break;
    case Blocker::LinkToListed:
      File("d/real.zip", "OLD");
      std::filesystem::create_symlink(Root() + "/d/real.zip", blocker);
      break;
    default:
      File(std::string("temp/") + s.blocker, "OLD");
      if (s.kind == Blocker::ReadOnlyFile) std::filesystem::permissions(blocker, std::filesystem::perms::owner_read);
  }
  // Whole-folder mode lists paths relative to the base, so the two files that Ready added are
  // cleared first.
  if (*s.baseDir != '\0') f.FilesListBox->Clear();
  if (s.listedAs != nullptr) f.FilesListBox->Add(Sjis(s.listedAs));
  const Strings items = Items();
  // Both a listed file and a link to one count as listed, and both give the same warning.
  const bool listed = s.kind == Blocker::ListedFile || s.kind == Blocker::LinkToListed;

  // Whole-folder cases go straight to CreateArchive with the base folder. The others press Attach.
  const bool ended = EndsDialog([&] {
    if (*s.baseDir != '\0')
      f.CreateArchive(C(s.baseDir));
    else
      f.UserClick(f.AttachBitBtn);
  });

  ASSERT_EQ(ui_.Boxes().size(), 1u);
  const auto& box = ui_.Boxes()[0];
  // There are three outcomes. A listed clash keeps the dialog with a warning. A name that fits no
  // format warns about its extension. A blocker that cannot be removed ends the dialog with an
  // error and no archive.
  if (listed) {
    EXPECT_FALSE(ended) << "a clash the user can mend keeps the dialog";
    EXPECT_EQ(box.kind, vxui::BoxKind::Warning);
    const std::string listedPath = *s.baseDir != '\0' ? C(std::string(s.baseDir) + "/" + s.listedAs) : Sjis(s.listedAs);
    EXPECT_EQ(box.text, Sjis("次のファイルは添付するファイルの一つなので、圧縮ファイルで上書きできません。\r\n") +
                            listedPath + Sjis("\r\n添付ファイル名を変えてください。"));
    EXPECT_EQ(Items(), items);
    EXPECT_EQ(f.FileNameEdit->Text, typed);
    EXPECT_TRUE(f.ZipFileName().empty());
  } else if (s.kind == Blocker::UnlistedFile) {
    EXPECT_FALSE(ended);
    EXPECT_EQ(box.kind, vxui::BoxKind::Warning);
    EXPECT_THAT(box.text, StartsWith(Sjis("添付ファイル名の拡張子が圧縮形式に合いません: ")));
  } else {
    EXPECT_TRUE(ended);
    EXPECT_EQ(box.kind, vxui::BoxKind::Error);
    EXPECT_EQ(box.text, Sjis("一時フォルダにある同じ名前のファイルを削除できません。\r\n") +
                            C(std::string("temp/") + s.blocker));
    EXPECT_TRUE(f.ZipFileName().empty());
  }
  EXPECT_TRUE(arctest::Calls().empty());
  // symlink_status checks the link itself, not its target, so a remaining link counts.
  ASSERT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(blocker)));
  if (s.kind != Blocker::Folder) {
    // For the link case, the target's content is compared. The folder case has no content to read.
    EXPECT_EQ(drive_.ReadFile(s.kind == Blocker::LinkToListed ? "d/real.zip" : std::string("temp/") + s.blocker), "OLD");
  }
}

// OLD.LZH under TEMP matches temp/old.lzh, so letter case is ignored. ListedIntermediateArchive
// shows that the .lzh made on the way to report.exe is checked too.
INSTANTIATE_TEST_SUITE_P(
    Blockers, StaleFile,
    ::testing::Values(
        Stale{"ReadOnlyArchive", "report.lzh", false, "report.lzh", Blocker::ReadOnlyFile, nullptr, ""},
        Stale{"FolderOfTheName", "report.lzh", false, "report.lzh", Blocker::Folder, nullptr, ""},
        Stale{"SelfExtractorName", "report.exe", true, "report.exe", Blocker::ReadOnlyFile, nullptr, ""},
        Stale{"ListedArchive", "old.lzh", false, "old.lzh", Blocker::ListedFile, "C:\\temp\\old.lzh", ""},
        Stale{"ListedInOtherLetterCase", "old.lzh", false, "old.lzh", Blocker::ListedFile, "C:\\TEMP\\OLD.LZH", ""},
        Stale{"ListedThroughALink", "old.lzh", false, "old.lzh", Blocker::LinkToListed, "C:\\d\\real.zip", ""},
        Stale{"ListedSelfExtractor", "report.exe", true, "report.exe", Blocker::ListedFile, "C:\\temp\\report.exe", ""},
        Stale{"ListedIntermediateArchive", "report.exe", true, "report.lzh", Blocker::ListedFile,
              "C:\\temp\\report.lzh", ""},
        Stale{"ListedInWholeFolderMode", "temp.lzh", false, "temp.lzh", Blocker::ListedFile, "temp.lzh", "temp"},
        Stale{"NameWithoutFormat", "notes.txt", false, "notes.txt", Blocker::UnlistedFile, nullptr, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Names Windows cannot give a file keep the dialog open with a warning.
struct BadName {
  const char* name;
  const char* typed;
  // Only the last part of a typed path is repeated. For "sub\" this part is empty.
  const char* shown;   // the name the warning repeats
  const char* reason;
};
void PrintTo(const BadName& c, std::ostream* os) { *os << c.name; }

class ArchiveName : public Attach, public ::testing::WithParamInterface<BadName> {};

// Each refused name warns with a single OK button, keeps the list and the typed text, and calls no
// library.
TEST_P(ArchiveName, ThatNoFileCanHaveIsRefusedAndTheDialogKept) {
  const BadName& b = GetParam();
  TZipListForm& f = Ready(formtest::kAllPacking, &TZipListForm::ZipRadioButton, Sjis(b.typed));
  const Strings items = Items();
  EXPECT_FALSE(Press(f));
  ASSERT_EQ(ui_.Boxes().size(), 1u);
  EXPECT_EQ(ui_.Boxes()[0].kind, vxui::BoxKind::Warning);
  EXPECT_EQ(ui_.Boxes()[0].buttons, Strings{"OK"});
  EXPECT_EQ(ui_.Boxes()[0].text, Sjis(std::string("この添付ファイル名は使えません: ") + b.shown + "\r\n" + b.reason));
  EXPECT_EQ(Items(), items);
  EXPECT_EQ(f.FileNameEdit->Text, Sjis(b.typed));
  EXPECT_TRUE(f.ZipFileName().empty());
  EXPECT_TRUE(arctest::Calls().empty());
}

// These are the four reasons a refused name can give. The cases below pick one each.
const char kNoName[] = "ファイル名がありません。";
const char kBadEnd[] = "ファイル名の最後にピリオドや空白は使えません。";
const char kBadCharacter[] = "ファイル名に次の文字は使えません: \" * ? < > | と制御文字";
const char kDevice[] = "CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9 は Windows が装置に使う名前なので使えません。";

// Device names are matched without regard to case, even with an extension or a trailing blank
// before the dot. The text after the last backslash is what gets judged, so "sub\.." is refused as
// "..".
INSTANTIATE_TEST_SUITE_P(
    Names, ArchiveName,
    ::testing::Values(BadName{"Quote", "a\"b.zip", "a\"b.zip", kBadCharacter},
                      BadName{"Star", "a*.zip", "a*.zip", kBadCharacter},
                      BadName{"Question", "a?.zip", "a?.zip", kBadCharacter},
                      BadName{"Less", "a<b.zip", "a<b.zip", kBadCharacter},
                      BadName{"Greater", "a>b.zip", "a>b.zip", kBadCharacter},
                      BadName{"Bar", "a|b.zip", "a|b.zip", kBadCharacter},
                      BadName{"Tab", "a\tb.zip", "a\tb.zip", kBadCharacter},
                      BadName{"TwoDots", "..", "..", kNoName},
                      BadName{"OneDot", ".", ".", kNoName},
                      BadName{"Blanks", "   ", "   ", kNoName},
                      BadName{"FolderOnly", "sub\\", "", kNoName},
                      BadName{"FolderThenDots", "sub\\..", "..", kNoName},
                      BadName{"EndsInDot", "report.", "report.", kBadEnd},
                      BadName{"EndsInBlank", "report.zip ", "report.zip ", kBadEnd},
                      BadName{"Console", "CON", "CON", kDevice},
                      BadName{"NulWithExtension", "nul.zip", "nul.zip", kDevice},
                      BadName{"Port", "com1.zip", "com1.zip", kDevice},
                      BadName{"Printer", "Lpt9", "Lpt9", kDevice},
                      BadName{"AuxWithBlank", "AUX .zip", "AUX .zip", kDevice}),
    [](const auto& info) { return std::string(info.param.name); });

// Near misses are ordinary names; a double-byte character whose second byte
// is a backslash or a bar is a character like any other.
TEST_F(Attach, NamesCloseToTheRefusedOnesAreUsed) {
  // COM10 and LPT0 are not device names, and ".zip" is a name with only an extension. 表 and ポ are
  // the double-byte characters meant by the comment above.
  for (const std::string typed : {"COM10.zip", "console.zip", "LPT0.zip", "a.b.zip", ".zip", "表ポ.zip"}) {
    SCOPED_TRACE(typed);
    TZipListForm& f = Ready(formtest::kAllMaking, &TZipListForm::ZipRadioButton, Sjis(typed));
    // Calls are cleared on each round, so the count below covers only this name's press.
    arctest::Reset();
    EXPECT_TRUE(Press(f));
    EXPECT_EQ(f.ZipFileName(), C("temp/") + Sjis(typed));
    EXPECT_EQ(CommandLines("Zip").size(), 1u);
  }
}

// Only the name's last part is used. The archive lands in temp, and the file of that name above
// temp is left untouched.
TEST_F(Attach, NameStaysInTheTemporaryFolder) {
  TZipListForm& f = Ready(formtest::kAllMaking, &TZipListForm::LhaRadioButton, "..\\..\\elsewhere.lzh");
  File("elsewhere.lzh", "keep");
  EXPECT_TRUE(Press(f));
  EXPECT_EQ(f.ZipFileName(), C("temp/elsewhere.lzh"));
  EXPECT_EQ(drive_.ReadFile("elsewhere.lzh"), "keep");
}

}  // namespace
