// Attach when it cannot go as asked: files gone or held open, two files of
// one member name, a name whose extension fits no format, a pack that
// fails after all; each is told in Japanese and the dialog stays (or comes
// back) with its list. And the note while self-extracting is chosen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include "FormFixture.h"
#include "archives/Paths.h"

using namespace vx;
using formtest::FormTest;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using vxtest::Sjis;

namespace {

using Strings = std::vector<std::string>;

const char kUnreadableAdvice[] = "一覧から削除するか、ファイルを使っているプログラムを閉じてから、もう一度添付してください。";
const char kFailed[] = "圧縮ファイルの作成に失敗しました。\r\n";

// One progress message of the library about the member (UTF-8 name).
arctest::ProgressStep StepAt(const std::string& Member) { return {ARCEXTRACT_INPROCESS, Sjis(Member), 10, 10}; }

class Checks : public FormTest {
 protected:
  // A dialog with these files (created below C:) added with Add, the
  // format chosen; libraries that leave the archive they make.
  TZipListForm& With(const Strings& files, TRadioButton* TZipListForm::*format = &TZipListForm::ZipRadioButton,
                     const std::vector<std::string>& libraries = formtest::kAllMaking) {
    TZipListForm& f = Dialog(libraries);
    Strings paths;
    for (const std::string& file : files) {
      File(file);
      paths.push_back(C(file));
    }
    ui_.AnswerOpen(paths);
    f.UserClick(f.AddButton);
    f.UserClick(f.*format);
    return f;
  }
  // Attach pressed inside the dialog's modal loop; true when it ended it.
  bool Press(TZipListForm& f) {
    return EndsDialog([&] { f.UserClick(f.AttachBitBtn); });
  }
  // The only box shown: a warning with OK that kept the dialog and its
  // list as they were, nothing packed. Its text.
  std::string KeptWithWarning(TZipListForm& f, bool ended, const Strings& items, const std::string& name) {
    EXPECT_FALSE(ended) << "a mistake the user can mend keeps the dialog";
    EXPECT_EQ(Items(), items);
    EXPECT_EQ(f.FileNameEdit->Text, name);
    EXPECT_TRUE(f.ZipFileName().empty());
    EXPECT_TRUE(CommandLines("Zip").empty() && CommandLines("Unlha").empty());
    EXPECT_TRUE(TempIsEmpty());
    if (ui_.Boxes().size() != 1u) {
      ADD_FAILURE() << ui_.Boxes().size() << " boxes";
      return std::string();
    }
    EXPECT_EQ(ui_.Boxes()[0].kind, vxui::BoxKind::Warning);
    EXPECT_EQ(ui_.Boxes()[0].buttons, Strings{"OK"});
    return ui_.Boxes()[0].text;
  }
  // Removes the item and attaches again: now the archive is made.
  void RemoveAndAttach(TZipListForm& f, int index) {
    ASSERT_TRUE(f.UserSelect(f.FilesListBox, {index}));
    f.UserClick(f.RemoveButton);
    EXPECT_TRUE(Press(f));
    EXPECT_EQ(CommandLines("Zip").size(), 1u);
    EXPECT_FALSE(f.ZipFileName().empty());
  }
  bool TempIsEmpty() const { return std::filesystem::is_empty(Root() + "/temp"); }
};

// --- files gone or held open ------------------------------------------------

enum class Spoil { Deleted, FolderInItsPlace, InUse, NoPermission, Unreadable };

struct Unreadable {
  const char* name;
  Spoil spoil;
  const char* heading;
};
void PrintTo(const Unreadable& c, std::ostream* os) { *os << c.name; }

class FileCheck : public Checks, public ::testing::WithParamInterface<Unreadable> {};

TEST_P(FileCheck, NamesTheFileKeepsTheDialogAndAttachesOnceItIsRemoved) {
  TZipListForm& f = With({"d/a.txt", "d/b.txt", "d/c.txt"});
  const std::string spoilt = C("d/b.txt");
  switch (GetParam().spoil) {
    case Spoil::Deleted:
      std::filesystem::remove(Root() + "/d/b.txt");
      break;
    case Spoil::FolderInItsPlace:
      std::filesystem::remove(Root() + "/d/b.txt");
      drive_.MakeDir("d/b.txt");
      break;
    default: {
      // What Windows answers for a file another program holds; this
      // system's files cannot be held so.
      const TFileProblem problem = GetParam().spoil == Spoil::InUse          ? TFileProblem::InUse
                                   : GetParam().spoil == Spoil::NoPermission ? TFileProblem::NoPermission
                                                                             : TFileProblem::Unreadable;
      f.FileProblem = [=](const std::string& Path) { return Path == spoilt ? problem : ReadProblemOf(Path); };
    }
  }
  const Strings items = Items();
  const bool ended = Press(f);
  EXPECT_EQ(KeptWithWarning(f, ended, items, "a.zip"),
            Sjis(std::string(GetParam().heading) + ":\r\n") + spoilt + "\r\n" + Sjis(kUnreadableAdvice));
  RemoveAndAttach(f, 1);
  EXPECT_EQ(drive_.ReadFile("temp/a.zip"), C("d/a.txt") + "\n" + C("d/c.txt") + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileCheck,
    ::testing::Values(Unreadable{"DeletedAfterItWasAdded", Spoil::Deleted, "ファイルが見つかりません"},
                      Unreadable{"AFolderInItsPlace", Spoil::FolderInItsPlace, "ファイルが見つかりません"},
                      Unreadable{"HeldByAnotherProgram", Spoil::InUse, "他のプログラムが使用中のため読めません"},
                      Unreadable{"NotToBeRead", Spoil::NoPermission, "読み取る権限がないため読めません"},
                      Unreadable{"ReadFailing", Spoil::Unreadable, "ファイルを読めません"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Checks, TenFilesAreNamedAndTheRestCounted) {
  Strings files;
  for (int i = 1; i <= 12; ++i) files.push_back("d/" + std::to_string(100 + i) + ".txt");
  TZipListForm& f = With(files);
  for (const std::string& file : files) std::filesystem::remove(Root() + "/" + file);
  const Strings items = Items();
  const std::string text = KeptWithWarning(f, Press(f), items, "101.zip");
  std::string names;
  for (int i = 1; i <= 10; ++i) names += C("d/" + std::to_string(100 + i) + ".txt") + "\r\n";
  EXPECT_EQ(text, Sjis("ファイルが見つかりません:\r\n") + names + Sjis("ほか 2 件\r\n") + Sjis(kUnreadableAdvice));
}

// Whole-folder mode: every file of the folder is checked; the dialog comes
// back with the list it had before the folder was dropped.
TEST_F(Checks, FileOfAWholeFolderHeldOpenBringsBackTheListBefore) {
  TZipListForm& f = With({"old.txt"});
  File("Work/Docs/x.txt");
  File("Work/Docs/sub/y.txt");
  f.FileProblem = [&](const std::string& Path) {
    return Path == C("Work/Docs/sub/y.txt") ? TFileProblem::InUse : ReadProblemOf(Path);
  };
  ui_.AnswerBox(IDYES);
  const bool ended = EndsDialog([&] { Drop({C("Work/Docs")}); });
  ASSERT_EQ(ui_.Boxes().size(), 2u);
  EXPECT_FALSE(ended);
  EXPECT_EQ(ui_.Boxes()[1].text, Sjis("他のプログラムが使用中のため読めません:\r\n") + C("Work/Docs/sub/y.txt") +
                                     "\r\n" + Sjis(kUnreadableAdvice));
  EXPECT_EQ(Items(), Strings{C("old.txt")});
  EXPECT_EQ(f.FileNameEdit->Text, "old.zip");
  EXPECT_TRUE(CommandLines("Zip").empty());
}

// --- one member name, one file ------------------------------------------------

struct SameName {
  const char* name;
  Strings files;
  Strings named;  // the items the warning names
};
void PrintTo(const SameName& c, std::ostream* os) { *os << c.name; }

class MemberClash : public Checks, public ::testing::WithParamInterface<SameName> {};

TEST_P(MemberClash, IsNamedAndNothingPackedUntilResolved) {
  TZipListForm& f = With(GetParam().files);
  const Strings items = Items();
  const std::string name = f.FileNameEdit->Text;
  std::string named;
  for (const std::string& file : GetParam().named) named += C(file) + "\r\n";
  EXPECT_EQ(KeptWithWarning(f, Press(f), items, name),
            Sjis("次のファイルは圧縮ファイルの中で同じ名前になるため、受け取った人には一つしか届きません。\r\n") + named +
                Sjis("名前を変えるか、一つだけを残して一覧から削除してください。"));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, MemberClash,
    ::testing::Values(SameName{"TwoReports", {"a/report.txt", "b/report.txt"}, {"a/report.txt", "b/report.txt"}},
                      SameName{"DifferingInCaseOnly",
                               {"a/Report.txt", "c/other.txt", "b/REPORT.TXT"},
                               {"a/Report.txt", "b/REPORT.TXT"}},
                      SameName{"TwoPairs",
                               {"a/x.txt", "a/y.txt", "b/y.txt", "b/x.txt"},
                               {"a/x.txt", "b/x.txt", "a/y.txt", "b/y.txt"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Checks, ClashResolvedByRemovingOneAttaches) {
  TZipListForm& f = With({"a/report.txt", "b/report.txt"});
  EXPECT_FALSE(Press(f));
  RemoveAndAttach(f, 0);
  EXPECT_EQ(drive_.ReadFile("temp/report.zip"), C("b/report.txt") + "\n");
}

// Whole-folder mode stores the folders: the same name in two of them is
// two members.
TEST_F(Checks, WholeFolderKeepsSameNamesInTwoFoldersApart) {
  TZipListForm& f = Dialog(formtest::kAllMaking);
  f.UserClick(f.ZipRadioButton);
  File("Work/Docs/a/report.txt");
  File("Work/Docs/b/report.txt");
  ui_.AnswerFolder(C("Work/Docs"));
  EXPECT_TRUE(EndsDialog([&] { f.UserClick(f.FolderAttachButton); }));
  EXPECT_TRUE(ui_.Boxes().empty());
  EXPECT_EQ(CommandLines("Zip").size(), 1u);
}

// --- the archive's name -----------------------------------------------------

struct Name {
  const char* name;
  TRadioButton* TZipListForm::*format;
  bool sfx;
  const char* typed;
  const char* made;     // the name then shown and attached, or null
  const char* fitting;  // else: what the warning offers
};
void PrintTo(const Name& c, std::ostream* os) { *os << c.name; }

class ArchiveExtensionRule : public Checks, public ::testing::WithParamInterface<Name> {};

TEST_P(ArchiveExtensionRule, WithoutExtensionGetsTheFormatsAndOneThatFitsNoneIsAMistake) {
  const Name& n = GetParam();
  TZipListForm& f = With({"d/a.txt"}, n.format, {"forms-files/UNLHA32.DLL", "forms-files/ZIP32J.DLL",
                                                 "forms-files/CAB32.DLL", "forms-files/tar32.dll"});
  if (n.sfx) f.UserClick(f.SfxCheckBox);
  f.UserEnterText(f.FileNameEdit, n.typed);
  const Strings items = Items();
  const bool ended = Press(f);
  if (n.made != nullptr) {
    EXPECT_TRUE(ended);
    EXPECT_TRUE(ui_.Boxes().empty());
    EXPECT_EQ(f.FileNameEdit->Text, n.made);
    EXPECT_EQ(f.ZipFileName(), C(std::string("temp/") + ExtractFileName(n.made)));
    EXPECT_TRUE(std::filesystem::exists(Root() + "/temp/" + ExtractFileName(n.made)));
  } else {
    EXPECT_EQ(KeptWithWarning(f, ended, items, n.typed),
              Sjis(std::string("添付ファイル名の拡張子が圧縮形式に合いません: ") + ExtractFileName(n.typed) +
                   "\r\n使える拡張子: " + n.fitting + "\r\n拡張子を省くと自動で付きます。"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, ArchiveExtensionRule,
    ::testing::Values(
        Name{"ZipWithoutExtension", &TZipListForm::ZipRadioButton, false, "again", "again.zip", nullptr},
        Name{"LhaSelfExtractingWithoutExtension", &TZipListForm::LhaRadioButton, true, "again", "again.exe", nullptr},
        Name{"DotInAFolderPartIsNoExtension", &TZipListForm::CabRadioButton, false, "old.notes\\again",
             "old.notes\\again.cab", nullptr},
        Name{"OtherLetterCase", &TZipListForm::ZipRadioButton, false, "REPORT.ZIP", "REPORT.ZIP", nullptr},
        Name{"TarGzip", &TZipListForm::TgzRadioButton, false, "backup.tar.gz", "backup.tar.gz", nullptr},
        Name{"TextExtension", &TZipListForm::ZipRadioButton, false, "report.txt", nullptr, ".zip"},
        Name{"AnotherFormatsExtension", &TZipListForm::LhaRadioButton, false, "report.cab", nullptr, ".lzh"},
        Name{"DotInTheName", &TZipListForm::LhaRadioButton, false, "my.notes", nullptr, ".lzh"},
        Name{"ProgramWithoutSelfExtracting", &TZipListForm::ZipRadioButton, false, "report.exe", nullptr, ".zip"},
        Name{"ArchiveWhenSelfExtracting", &TZipListForm::ZipRadioButton, true, "report.zip", nullptr,
             ".exe (自己解凍)"},
        Name{"TarGzipOffersBoth", &TZipListForm::TgzRadioButton, false, "backup.tar", nullptr, ".tgz, .gz"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- a pack that fails after the check ---------------------------------------

// Our libraries' report: the reason in the box, for the listed file the
// report names; the English report stays in the result window, shown after
// the box; the dialog comes back with its list and nothing is left.
TEST_F(Checks, FailureTellsWhyAndBringsTheListBack) {
  TZipListForm& f = With({"d/見積書.xlsx", "d/b.txt"}, &TZipListForm::LhaRadioButton);
  f.UserClick(f.ShowResultCheckBox);
  const std::string report = "Error: cannot read the file " + Sjis("見積書.xlsx") +
                             ": the file is in use by another program\n";
  arctest::ScriptResult("UNLHA32.DLL", "Unlha", 0x800D);
  arctest::ScriptReport("UNLHA32.DLL", "Unlha", report);
  // As a library that failed half-way might, the archive is left behind.
  arctest::ScriptProgress({StepAt("見積書.xlsx")}, [&](int) { File("temp/見積書.lzh", "partial"); });
  std::size_t boxesBeforeWindow = 0;
  std::string shown;
  const Strings items = Items();
  const bool ended = EndsDialog([&] {
    ui_.AnswerModal([&](HWND window) {
      boxesBeforeWindow = ui_.Boxes().size();
      auto* form = dynamic_cast<TResultForm*>(formtest::FormOf(window));
      ASSERT_NE(form, nullptr);
      shown = form->ResultMemo->Text;
      form->UserClick(form->OkButton);
    });
    f.UserClick(f.AttachBitBtn);
    EXPECT_TRUE(f.Visible());
  });
  EXPECT_FALSE(ended);
  ASSERT_EQ(ui_.Boxes().size(), 1u);
  EXPECT_EQ(ui_.Boxes()[0].kind, vxui::BoxKind::Error);
  EXPECT_EQ(ui_.Boxes()[0].text, Sjis(std::string(kFailed) + "他のプログラムが使用中のため読めません:\r\n") +
                                     C("d/") + Sjis("見積書.xlsx"));
  EXPECT_EQ(boxesBeforeWindow, 1u);
  EXPECT_EQ(shown, AdjustLineBreaks(report));
  EXPECT_EQ(Items(), items);
  EXPECT_EQ(f.FileNameEdit->Text, Sjis("見積書.lzh"));
  EXPECT_TRUE(f.ZipFileName().empty());
  EXPECT_EQ(f.CompressResult(), 0x800D);
  EXPECT_TRUE(TempIsEmpty());
}

// The self-extracting conversion fails with a code: neither the archive nor
// the program is left, the dialog comes back.
TEST_F(Checks, ConversionFailureTellsWhyAndBringsTheListBack) {
  TZipListForm& f = With({"d/a.txt"}, &TZipListForm::LhaRadioButton);
  f.UserClick(f.SfxCheckBox);
  // The progress window, shown at once, lets the user act between the two
  // commands (the library sends no progress of its own): there the
  // conversion is made to fail.
  arctest::ScriptProgressCount(0);
  DWORD now = 0;
  f.ProgressClock = [&now] { return now += 1000; };
  ui_.OnProcessMessages([](HWND) {
    if (arctest::CallsOf("Unlha").size() != 1) return;
    arctest::ScriptResult("UNLHA32.DLL", "Unlha", 0x8005);
    arctest::ScriptReport("UNLHA32.DLL", "Unlha", "Error: cannot write C:\\temp\\a.exe: No space left on device\n");
  });
  EXPECT_FALSE(Press(f));
  ASSERT_EQ(CommandLines("Unlha").size(), 2u);
  EXPECT_THAT(CommandLines("Unlha")[1], StartsWith("s "));
  ASSERT_EQ(ui_.Boxes().size(), 1u);
  EXPECT_EQ(ui_.Boxes()[0].text, Sjis(std::string(kFailed) + "一時フォルダのあるディスクの空きが足りません。"));
  EXPECT_EQ(f.FileNameEdit->Text, "a.exe");
  EXPECT_TRUE(f.ZipFileName().empty());
  EXPECT_TRUE(TempIsEmpty());
}

// The stub cannot be read while the program is written: the module's own
// copy fails, and says so.
TEST_F(Checks, SelfExtractingProgramNotWrittenBringsTheListBack) {
  TZipListForm& f = With({"d/a.txt"}, &TZipListForm::ZipRadioButton);
  f.UserClick(f.SfxCheckBox);
  // A stub that is a file, but one no read of succeeds.
  std::filesystem::create_symlink("/proc/self/mem", LibraryFolder() + "/sfx32gui.dat");
  EXPECT_FALSE(Press(f));
  ASSERT_EQ(ui_.Boxes().size(), 1u);
  EXPECT_EQ(ui_.Boxes()[0].kind, vxui::BoxKind::Error);
  EXPECT_EQ(ui_.Boxes()[0].text,
            Sjis(std::string(kFailed) +
                 "自己解凍ファイルを作れません。一時フォルダのあるディスクの空きと、自己解凍用のファイル (スタブ) を確かめてください。"));
  EXPECT_TRUE(f.ZipFileName().empty());
  EXPECT_TRUE(TempIsEmpty());
}

// A library's own Cancel is the user's: no box, the dialog comes back.
TEST_F(Checks, LibraryCancelledBringsTheListBackWithoutABox) {
  TZipListForm& f = With({"d/a.txt"});
  arctest::ScriptResult("ZIP32J.DLL", "Zip", 0x8020);
  EXPECT_FALSE(Press(f));
  EXPECT_TRUE(ui_.Boxes().empty());
  EXPECT_EQ(Items(), Strings{C("d/a.txt")});
  EXPECT_TRUE(f.ZipFileName().empty());
  EXPECT_TRUE(TempIsEmpty());
}

// Success said, no archive there: nothing to attach, the dialog comes back.
TEST_F(Checks, SuccessWithoutArchiveBringsTheListBack) {
  TZipListForm& f = With({"d/a.txt"}, &TZipListForm::ZipRadioButton, formtest::kAllPacking);
  EXPECT_FALSE(Press(f));
  ASSERT_EQ(ui_.Boxes().size(), 1u);
  EXPECT_EQ(ui_.Boxes()[0].text,
            Sjis(std::string(kFailed) + "圧縮ライブラリは成功を返しましたが、圧縮ファイルがありません。"));
  EXPECT_EQ(Items(), Strings{C("d/a.txt")});
  EXPECT_TRUE(f.ZipFileName().empty());
}

// --- the word before an executable is mailed ----------------------------------

TEST_F(Checks, SelfExtractingShowsTheNoteWithoutABox) {
  TZipListForm& f = Dialog();
  EXPECT_FALSE(f.SfxNoteLabel->Visible);
  EXPECT_EQ(f.SfxNoteLabel->Caption, Sjis("※ 自己解凍 (.exe) は多くのメールサービスで拒否され、\r\n"
                                          "受け取る人のメールソフトが止めることもあります。"));
  f.UserClick(f.SfxCheckBox);
  EXPECT_TRUE(f.SfxNoteLabel->Visible);
  EXPECT_TRUE(ui_.Boxes().empty()) << "nothing to answer";
  f.UserClick(f.SfxCheckBox);
  EXPECT_FALSE(f.SfxNoteLabel->Visible);
  // Remembered, it shows as the dialog opens; with a tar format it is
  // refused, and the note goes with it.
  f.SetIsSfx(true);
  EXPECT_TRUE(f.SfxNoteLabel->Visible);
  TZipListForm& tar = Dialog();
  tar.SetArchiveType(3);
  tar.SetIsSfx(true);
  EXPECT_FALSE(tar.SfxCheckBox->Checked());
  EXPECT_FALSE(tar.SfxNoteLabel->Visible);
}

}  // namespace
