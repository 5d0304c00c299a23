// The console view, checked by piping commands into vxdialog: the dialog
// and every box as text, one command a line, and the end of input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/Scratch.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

namespace fs = std::filesystem;

std::string ThisProgramsFolder() {
  char path[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return fs::path(std::string(path, n > 0 ? static_cast<std::size_t>(n) : 0)).parent_path().string();
}

class Console : public ::testing::Test {
 protected:
  void SetUp() override {
    // A copy of the program away from bin/, so that only the test
    // libraries on the search path answer its library search.
    // Programs are in bin/ beside the test programs' folder.
    const char* given = std::getenv("VX_BIN");
    const std::string bin = given != nullptr ? given : ThisProgramsFolder() + "/../bin";
    fs::copy_file(fs::path(bin) / "vxdialog", fs::path(program_.Path()) / "vxdialog");
    libraryPath_ = bin + ":" + ThisProgramsFolder();
    root_.MakeDir("temp");
  }

  // Runs the dialog with C: on the scratch folder and the temporary folder
  // C:\temp, feeding it the lines; its whole output. Environment is put
  // before the program ("NAME='value' ...").
  std::string Run(const std::string& lines, const std::string& options = "", const std::string& environment = "") {
    const std::string in = program_.Path() + "/in";
    std::ofstream(in) << lines;
    status_ = std::system((Command(options, environment) + " < '" + in + "'").c_str());
    return Output();
  }

  // One step of a run fed as the dialog goes: once its output holds the
  // cue, the action runs (the world changes under the dialog), then the
  // lines go in.
  struct Step {
    std::string cue;
    std::function<void()> action;
    std::string lines;
  };
  std::string RunInSteps(const std::vector<Step>& steps) {
    // The dialog may end before every line is taken.
    struct IgnorePipe {
      struct sigaction old {};
      IgnorePipe() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &old);
      }
      ~IgnorePipe() { sigaction(SIGPIPE, &old, nullptr); }
    } ignorePipe;
    FILE* in = popen(Command("", "").c_str(), "w");
    if (in == nullptr) {
      ADD_FAILURE() << "cannot start vxdialog";
      return std::string();
    }
    for (const Step& step : steps) {
      if (!step.cue.empty() && !OutputHolds(step.cue)) {
        ADD_FAILURE() << "the dialog did not show \"" << step.cue << "\" within 20 s:\n" << Output();
        break;
      }
      if (step.action) step.action();
      std::fputs(step.lines.c_str(), in);
      std::fflush(in);
    }
    status_ = pclose(in);
    return Output();
  }

  vxtest::ScratchDir program_;
  vxtest::ScratchDir root_;
  int status_ = -1;

 private:
  std::string Command(const std::string& options, const std::string& environment) const {
    return "cd '" + root_.Path() + "' && " + environment + " LD_LIBRARY_PATH='" + libraryPath_ + "' '" +
           program_.Path() + "/vxdialog' '" + root_.Path() + "/temp' --drive 'C=" + root_.Path() + "' " + options +
           " > '" + program_.Path() + "/out' 2>&1";
  }
  std::string Output() const {
    std::ifstream result(program_.Path() + "/out");
    std::stringstream text;
    text << result.rdbuf();
    return text.str();
  }
  // Waits until the output holds the text; false after 20 seconds.
  bool OutputHolds(const std::string& text) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Output().find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  std::string libraryPath_;
};

TEST_F(Console, ShowsTheDialogAndAttaches) {
  vxtest::TestLibraries libs({"forms-files/ZIP32J.DLL", "full/UNLHA32.DLL"});
  root_.WriteFile("d/a.txt", "a");
  root_.WriteFile("d/b.txt", "b");
  const std::string out = Run("add d/a.txt d/b.txt\nformat zip\nselect 2\nname report.zip\nattach\n");
  EXPECT_EQ(status_, 0);
  EXPECT_THAT(out, HasSubstr("=== 圧縮して添付 ==="));
  EXPECT_THAT(out, HasSubstr("    1  C:\\d\\a.txt\n  * 2  C:\\d\\b.txt\n"));
  EXPECT_THAT(out, HasSubstr("    [a.zip]\n"));
  EXPECT_THAT(out, HasSubstr("    ( ) Lha\n    (*) Zip\n    ( ) Cab  (disabled)\n"));
  EXPECT_THAT(out, HasSubstr("[ ] 自己解凍(&S)\n"));
  EXPECT_THAT(out, HasSubstr("(圧縮して添付 closed)\n\nArchive: " + root_.Path() + "/temp/report.zip\nResult code: 0\n"));
}

TEST_F(Console, AnswersBoxesAndRefusesWhatDoesNotFit) {
  vxtest::TestLibraries libs({"forms-files/UNLHA32.DLL"});
  root_.WriteFile("docs/x.txt", "x");
  const std::string out = Run(
      "yes\n"
      "drop docs\n"
      "add docs/x.txt\n"
      "maybe\n"
      "no\n"
      "format zip\n"
      "result on\n"
      "attach\n"
      "cancel\n"
      "ok\n",
      "--type 0");
  EXPECT_THAT(out, HasSubstr("\"yes\" is not a command of the dialog 圧縮して添付."));
  EXPECT_THAT(out, HasSubstr("--- message box: 確認 (confirmation) ---\nフォルダごと圧縮しますか？\n"
                             "(「はい」を選択するとリストボックスのファイルを無視してドロップしたファイルを圧縮します)\n"));
  EXPECT_THAT(out, HasSubstr("[はい(&Y)]  [いいえ(&N)]  [キャンセル]\nanswer yes|no|cancel> add docs/x.txt\n"
                             "A message box is open: answer yes|no|cancel.\n"));
  EXPECT_THAT(out, HasSubstr("    1  C:\\docs\\x.txt\n"));
  EXPECT_THAT(out, HasSubstr("Zip  (disabled)"));
  EXPECT_THAT(out, HasSubstr("Zip is disabled."));
  EXPECT_THAT(out, HasSubstr("=== 圧縮結果 ===\n  | packed C:\\temp\\x.lzh\n"));
  EXPECT_THAT(out, HasSubstr("ok> cancel\nThe result window 圧縮結果 takes only: ok\n"));
  EXPECT_THAT(out, HasSubstr("Archive: " + root_.Path() + "/temp/x.lzh\nResult code: 0\n"));
  EXPECT_EQ(status_, 0);
}

TEST_F(Console, EndOfInputCancelsWhateverIsOpen) {
  vxtest::TestLibraries libs({"full/UNLHA32.DLL"});
  root_.WriteFile("docs/x.txt", "x");
  const std::string out = Run("drop docs\n");
  EXPECT_THAT(out, HasSubstr("answer yes|no|cancel> \n(end of input)\n"));
  EXPECT_THAT(out, HasSubstr("(圧縮して添付 closed)\n\nNo archive.\n"));
  EXPECT_THAT(out, Not(HasSubstr("x.txt\n"))) << "the cancelled drop is undone";
  EXPECT_EQ(status_, 0);
}

TEST_F(Console, DriveRootAsksForTheNameAndTypedPathsAreChecked) {
  vxtest::TestLibraries libs({"forms-files/ZIP32J.DLL"});
  root_.WriteFile("a.txt", "a");
  const std::string out = Run(
      "add nothing.txt\n"
      "folder a.txt\n"
      "folder .\n"
      "backup\n",
      "--type 1");
  EXPECT_THAT(out, HasSubstr("No such file or folder: nothing.txt\n"));
  EXPECT_THAT(out, HasSubstr("Not a folder: a.txt\n"));
  EXPECT_THAT(out, HasSubstr("--- input box: フォルダ付きで圧縮 ---\n圧縮ファイル名を入力してください（拡張子は省略可）\n"
                             "text (an empty line cancels)> backup\n"));
  EXPECT_THAT(out, HasSubstr("Archive: " + root_.Path() + "/temp/backup.zip\nResult code: 0\n"));
}

// An empty name is no name, in this view as in the Windows box: nothing is
// made and nothing is asked.
TEST_F(Console, DriveRootNameLeftEmptyMakesNothing) {
  vxtest::TestLibraries libs({"full/ZIP32J.DLL"});
  root_.WriteFile("a.txt", "a");
  const std::string out = Run("folder .\n\n", "--type 1");
  EXPECT_THAT(out, HasSubstr("text (an empty line cancels)> \n"));
  EXPECT_THAT(out, Not(HasSubstr("message box")));
  EXPECT_THAT(out, HasSubstr("No archive."));
}

// A name code page 932 has no character for is listed as it is (never as
// its look-alike), and a format whose library cannot take it refuses it by
// name, before anything is packed, with the list kept.
TEST_F(Console, NamesCodePage932LacksAreListedAsTheyAreAndRefusedByNameWhereTheyCannotGo) {
  vxtest::TestLibraries libs({"full/UNLHA32.DLL"});
  root_.WriteFile("caf\xC3\xA9.txt", "x");
  root_.WriteFile("cafe.txt", "x");
  root_.WriteFile("ok.txt", "x");
  const std::string out = Run("add ok.txt caf\xC3\xA9.txt\nformat lha\nattach\nok\ncancel\n");
  EXPECT_THAT(out, HasSubstr("    1  C:\\ok.txt\n    2  C:\\caf\xC3\xA9.txt\n"));
  EXPECT_THAT(out, HasSubstr("--- message box: 警告 (warning) ---\n"
                             "次のファイルは名前にシフトJISにない文字を含むため、Lha 形式では圧縮できません。\n"
                             "C:\\caf\xC3\xA9.txt\n\n"
                             "この名前のまま圧縮できる形式はありません。ファイル名を変えてください。\n[OK]\n"));
  // The dialog is shown again with both files.
  const std::string after = out.substr(out.find("answer ok> "));
  EXPECT_THAT(after, HasSubstr("    2  C:\\caf\xC3\xA9.txt\n"));
  EXPECT_THAT(out, HasSubstr("No archive."));
}

// A file deleted after it was added: named in the warning, the dialog
// waits with its list; removed from the list, the rest is attached.
TEST_F(Console, FileDeletedAfterItWasAddedIsNamedAndTheDialogWaits) {
  vxtest::TestLibraries libs({"forms-files/ZIP32J.DLL"});
  root_.WriteFile("d/a.txt", "a");
  root_.WriteFile("d/b.txt", "b");
  const std::string out = RunInSteps({
      {"", nullptr, "add d/a.txt d/b.txt\nformat zip\n"},
      {"(*) Zip", [&] { std::filesystem::remove(root_.Path() + "/d/b.txt"); }, "attach\nok\n"},
      {"answer ok> ", nullptr, "select 2\nremove\nattach\n"},
  });
  EXPECT_THAT(out, HasSubstr("--- message box: 警告 (warning) ---\nファイルが見つかりません:\nC:\\d\\b.txt\n"
                             "一覧から削除するか、ファイルを使っているプログラムを閉じてから、もう一度添付してください。\n[OK]\n"));
  EXPECT_THAT(out, HasSubstr("(圧縮して添付 closed)\n\nArchive: " + root_.Path() + "/temp/a.zip\nResult code: 0\n"));
  EXPECT_EQ(root_.ReadFile("temp/a.zip"), "C:\\d\\a.txt\n");
}

TEST_F(Console, TwoFilesOfOneNameWaitUntilOneIsRemoved) {
  vxtest::TestLibraries libs({"forms-files/ZIP32J.DLL"});
  root_.WriteFile("a/report.txt", "a");
  root_.WriteFile("b/Report.txt", "b");
  const std::string out = Run("add a/report.txt b/Report.txt\nformat zip\nattach\nok\nselect 1\nremove\nattach\n");
  EXPECT_THAT(out, HasSubstr("--- message box: 警告 (warning) ---\n"
                             "次のファイルは圧縮ファイルの中で同じ名前になるため、受け取った人には一つしか届きません。\n"
                             "C:\\a\\report.txt\nC:\\b\\Report.txt\n"
                             "名前を変えるか、一つだけを残して一覧から削除してください。\n[OK]\n"));
  EXPECT_THAT(out, HasSubstr("Archive: " + root_.Path() + "/temp/report.zip\nResult code: 0\n"));
  EXPECT_EQ(root_.ReadFile("temp/report.zip"), "C:\\b\\Report.txt\n");
}

// A name typed without extension gets the format's; one that fits no
// format is a warning that keeps the dialog.
TEST_F(Console, TypedNameGetsTheFormatsExtension) {
  vxtest::TestLibraries libs({"forms-files/ZIP32J.DLL"});
  root_.WriteFile("d/a.txt", "a");
  const std::string out = Run("add d/a.txt\nformat zip\nname report.txt\nattach\nok\nname again\nattach\n");
  EXPECT_THAT(out, HasSubstr("--- message box: 警告 (warning) ---\n"
                             "添付ファイル名の拡張子が圧縮形式に合いません: report.txt\n使える拡張子: .zip\n"
                             "拡張子を省くと自動で付きます。\n[OK]\n"));
  EXPECT_THAT(out, HasSubstr("Archive: " + root_.Path() + "/temp/again.zip\nResult code: 0\n"));
}

// A library's failure: the reason read from its report, and the dialog
// back with its list.
TEST_F(Console, FailureSaysWhyAndTheDialogComesBack) {
  vxtest::TestLibraries libs({"forms-files/UNLHA32.DLL"});
  root_.WriteFile("d/a.txt", "a");
  const std::string out =
      Run("add d/a.txt\nformat lha\nattach\nok\n", "",
          "VXTEST_FAIL_RESULT=0x800D VXTEST_FAIL_REPORT='Error: cannot read the file a.txt: the file is in use by "
          "another program'");
  EXPECT_THAT(out, HasSubstr("--- message box: エラー (error) ---\n圧縮ファイルの作成に失敗しました。\n"
                             "他のプログラムが使用中のため読めません:\nC:\\d\\a.txt\n[OK]\nanswer ok> ok\n"
                             "\n=== 圧縮して添付 ===\n"));
  EXPECT_THAT(out, HasSubstr("    1  C:\\d\\a.txt\n"));
  EXPECT_THAT(out, HasSubstr("No archive."));
}

TEST_F(Console, SelfExtractingShowsTheNote) {
  vxtest::TestLibraries libs({"forms-files/UNLHA32.DLL"});
  const std::string out = Run("sfx on\n");
  EXPECT_THAT(out, HasSubstr("[x] 自己解凍(&S)\n"));
  EXPECT_THAT(out, HasSubstr("\n※ 自己解凍 (.exe) は多くのメールサービスで拒否され、\n"
                             "受け取る人のメールソフトが止めることもあります。\n"));
}

}  // namespace
