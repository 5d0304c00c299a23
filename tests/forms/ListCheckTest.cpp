// The rules behind the checks before packing, on their own: what keeps a
// file from being read, the member names a Windows file system takes for
// one, the extensions that fit a format, the lists of names in a warning,
// and the reason read from a library's result code and report.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "forms/ArchiveExtension.h"
#include "forms/ListCheck.h"
#include "forms/PackFailure.h"
#include "support/Cp932.h"
#include "support/Scratch.h"

using namespace vx;
using vxtest::Sjis;

namespace {

using Strings = std::vector<std::string>;

// An empty file counts as readable, while a missing file, a path under a missing folder and a
// folder itself all count as Missing.
TEST(ReadProblem, OfFilesThereAndGone) {
  vxtest::DriveC drive;
  drive.WriteFile("d/a.txt", "a");
  drive.WriteFile("d/empty.txt", "");
  drive.MakeDir("d/folder");
  EXPECT_EQ(ReadProblemOf("C:\\d\\a.txt"), TFileProblem::None);
  EXPECT_EQ(ReadProblemOf("C:\\d\\empty.txt"), TFileProblem::None) << "nothing to read is no failure";
  EXPECT_EQ(ReadProblemOf("C:\\d\\gone.txt"), TFileProblem::Missing);
  EXPECT_EQ(ReadProblemOf("C:\\gone\\a.txt"), TFileProblem::Missing);
  EXPECT_EQ(ReadProblemOf("C:\\d\\folder"), TFileProblem::Missing) << "a folder is not the file chosen";
}

// Opening a FIFO for reading blocks until some writer opens it, so this test hangs if the check
// opens the file that way; of the result it asks only that the pipe is not taken for Missing.
TEST(ReadProblem, OfAFifoDoesNotWaitForAWriter) {
  vxtest::DriveC drive;
  drive.MakeDir("d");
  // Without the pipe the check below would only see a missing file, so the test stops here.
  ASSERT_EQ(mkfifo((drive.Path() + "/d/pipe").c_str(), 0600), 0);
  EXPECT_NE(ReadProblemOf("C:\\d\\pipe"), TFileProblem::Missing);
}

// Names are joined by CRLF with none after the last; at most ten are shown, and any beyond ten
// become one counting line.
TEST(NameLinesTest, TenNamesAndHowManyMore) {
  Strings names;
  for (int i = 1; i <= 13; ++i) names.push_back("f" + std::to_string(i));
  EXPECT_EQ(NameLines({}), "");
  EXPECT_EQ(NameLines({"a"}), "a");
  EXPECT_EQ(NameLines(Strings(names.begin(), names.begin() + 10)),
            "f1\r\nf2\r\nf3\r\nf4\r\nf5\r\nf6\r\nf7\r\nf8\r\nf9\r\nf10");
  // Thirteen names leave 13 - 10 = 3 for the counting line.
  EXPECT_EQ(NameLines(names), "f1\r\nf2\r\nf3\r\nf4\r\nf5\r\nf6\r\nf7\r\nf8\r\nf9\r\nf10\r\n" + Sjis("ほか 3 件"));
}

// Each reason gets a heading and its names, in the order Missing, InUse, NoPermission, Unreadable
// whatever the input order, then one closing line.
TEST(UnreadableFiles, GroupedByReasonInAFixedOrder) {
  // b.txt comes first here but its group is printed second, and within the in-use group b.txt
  // stays before c.txt as listed.
  const std::vector<TFileWithProblem> files = {{"C:\\b.txt", TFileProblem::InUse},
                                               {"C:\\a.txt", TFileProblem::Missing},
                                               {"C:\\c.txt", TFileProblem::InUse},
                                               {"C:\\d.txt", TFileProblem::NoPermission},
                                               {"C:\\e.txt", TFileProblem::Unreadable}};
  EXPECT_EQ(UnreadableFilesMessage(files),
            Sjis("ファイルが見つかりません:\r\nC:\\a.txt\r\n"
                 "他のプログラムが使用中のため読めません:\r\nC:\\b.txt\r\nC:\\c.txt\r\n"
                 "読み取る権限がないため読めません:\r\nC:\\d.txt\r\n"
                 "ファイルを読めません:\r\nC:\\e.txt\r\n"
                 "一覧から削除するか、ファイルを使っているプログラムを閉じてから、もう一度添付してください。"));
}

// items and the groups in clashes are UTF-8 and are converted to code page 932 before the
// comparison; name only labels the case.
struct Clash {
  const char* name;
  Strings items;  // UTF-8
  bool keepsPaths;
  std::vector<Strings> clashes;
};
// Makes gtest print the case name rather than the bytes of the struct.
void PrintTo(const Clash& c, std::ostream* os) { *os << c.name; }

class MemberNames : public ::testing::TestWithParam<Clash> {};

TEST_P(MemberNames, ThatAWindowsFileSystemTakesForOneClash) {
  Strings items;
  for (const std::string& item : GetParam().items) items.push_back(Sjis(item));
  std::vector<Strings> expected;
  for (const Strings& group : GetParam().clashes) {
    expected.emplace_back();
    for (const std::string& item : group) expected.back().push_back(Sjis(item));
  }
  EXPECT_EQ(MemberNameClashes(items, GetParam().keepsPaths), expected);
}

// Without kept paths only the name after the last backslash is compared; with them the whole
// relative path is, so a\report.txt and b\report.txt do not clash. Case is folded for ASCII,
// full-width, Greek and Cyrillic letters. Items with no partner form no group (C:\x.txt), an
// identical path twice is a clash, and groups come in the order their first item appears, so the b
// group precedes the a group.
INSTANTIATE_TEST_SUITE_P(
    Lists, MemberNames,
    ::testing::Values(
        Clash{"SameNameInTwoFolders", {"C:\\a\\report.txt", "C:\\b\\report.txt"}, false,
              {{"C:\\a\\report.txt", "C:\\b\\report.txt"}}},
        Clash{"DifferInCaseOnly", {"C:\\a\\Report.TXT", "C:\\x.txt", "C:\\b\\report.txt"}, false,
              {{"C:\\a\\Report.TXT", "C:\\b\\report.txt"}}},
        Clash{"TheSameFileTwice", {"C:\\a\\r.txt", "C:\\a\\r.txt"}, false, {{"C:\\a\\r.txt", "C:\\a\\r.txt"}}},
        Clash{"FullWidthLatinCase", {"C:\\a\\ｒｅｐｏｒｔ.txt", "C:\\b\\ＲＥＰＯＲＴ.txt"}, false,
              {{"C:\\a\\ｒｅｐｏｒｔ.txt", "C:\\b\\ＲＥＰＯＲＴ.txt"}}},
        Clash{"GreekAndCyrillicCase", {"C:\\a\\α.txt", "C:\\b\\Α.txt", "C:\\a\\оя.txt", "C:\\b\\ОЯ.txt"}, false,
              {{"C:\\a\\α.txt", "C:\\b\\Α.txt"}, {"C:\\a\\оя.txt", "C:\\b\\ОЯ.txt"}}},
        // ヂ is 83 61, ア 83 41: a trail byte is no letter.
        Clash{"TrailBytesAreNoLetters", {"C:\\a\\ヂ.txt", "C:\\b\\ア.txt", "C:\\a\\表.txt", "C:\\b\\表.TXT"}, false,
              {{"C:\\a\\表.txt", "C:\\b\\表.TXT"}}},
        Clash{"GroupsInListOrder", {"C:\\1\\b", "C:\\1\\a", "C:\\2\\a", "C:\\2\\b", "C:\\3\\b"}, false,
              {{"C:\\1\\b", "C:\\2\\b", "C:\\3\\b"}, {"C:\\1\\a", "C:\\2\\a"}}},
        Clash{"DifferentNames", {"C:\\a\\report.txt", "C:\\a\\report.doc", "C:\\report"}, false, {}},
        Clash{"WholeFolderKeepsThePaths", {"a\\report.txt", "b\\report.txt"}, true, {}},
        Clash{"WholeFolderCaseOnly", {"a\\report.txt", "A\\Report.txt", "a\\b\\c.txt"}, true,
              {{"a\\report.txt", "A\\Report.txt"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Letters code page 932 lacks are carried as marks (0xFD and the code
// point): é U+00E9 and É U+00C9, ł U+0142 and Ł U+0141 are one letter
// each; ÷ U+00F7 and × U+00D7 are no letters.
TEST(MemberNamesMarked, LatinLettersInEitherCaseClash) {
  // A mark is the byte 0xFD followed by the six hex digits of the code point.
  const auto mark = [](const char* CodePoint) { return std::string("\xFD") + CodePoint; };
  // The first pair also differs in the case of its extension; the last pair differs in letters
  // that have no case, so it must form no group.
  const Strings items = {"C:\\a\\caf" + mark("0000E9") + ".txt", "C:\\b\\CAF" + mark("0000C9") + ".TXT",
                         "C:\\a\\" + mark("000142"), "C:\\b\\" + mark("000141"),
                         "C:\\a\\" + mark("0000F7"), "C:\\b\\" + mark("0000D7")};
  // Two groups, in list order, holding the marked strings unchanged.
  EXPECT_EQ(MemberNameClashes(items, false), (std::vector<Strings>{{items[0], items[1]}, {items[2], items[3]}}));
}

// Every item of every group is listed in group order, one per CRLF-ended line, between a heading
// and a closing line.
TEST(MemberClashText, NamesEveryClashingItem) {
  EXPECT_EQ(MemberClashMessage({{"C:\\a\\report.txt", "C:\\b\\report.txt"}, {"C:\\a\\x", "C:\\b\\X"}}),
            Sjis("次のファイルは圧縮ファイルの中で同じ名前になるため、受け取った人には一つしか届きません。\r\n"
                 "C:\\a\\report.txt\r\nC:\\b\\report.txt\r\nC:\\a\\x\r\nC:\\b\\X\r\n"
                 "名前を変えるか、一つだけを残して一覧から削除してください。"));
}

// Matching ignores case, a compound extension counts (type 3 takes .tar.gz but not a bare .tar,
// type 4 takes .tar.bz2 but not .gz), and with sfx set type 1 takes only .exe.
TEST(Extension, ThatFitsTheFormat) {
  struct Case {
    const char* name;
    int type;
    bool sfx;
    bool fits;
  };
  const Case cases[] = {
      {"r.lzh", 0, false, true},  {"r.LZH", 0, false, true},   {"r.zip", 0, false, false},
      {"r.zip", 1, false, true},  {"r.cab", 2, false, true},   {"r.tgz", 3, false, true},
      {"r.tar.gz", 3, false, true}, {"r.tar", 3, false, false}, {"r.bz2", 4, false, true},
      {"r.tar.bz2", 4, false, true}, {"r.gz", 4, false, false}, {"r.exe", 1, false, false},
      {"r.exe", 1, true, true},   {"r.zip", 1, true, false},   {"r.txt", 2, false, false},
  };
  // The streamed name and type tell which case failed.
  for (const Case& c : cases) EXPECT_EQ(ExtensionFits(c.name, c.type, c.sfx), c.fits) << c.name << " " << c.type;
  // The message names the file, the extensions allowed for the type, and, for a self-extractor,
  // only .exe with a note.
  EXPECT_EQ(ExtensionMismatchMessage("report.txt", 3, false),
            Sjis("添付ファイル名の拡張子が圧縮形式に合いません: report.txt\r\n使える拡張子: .tgz, .gz\r\n"
                 "拡張子を省くと自動で付きます。"));
  EXPECT_EQ(ExtensionMismatchMessage("report.zip", 1, true),
            Sjis("添付ファイル名の拡張子が圧縮形式に合いません: report.zip\r\n使える拡張子: .exe (自己解凍)\r\n"
                 "拡張子を省くと自動で付きます。"));
}

// code is the library's result code; output is its report as written, line ends included.
struct Failure {
  const char* name;
  int code;
  std::string output;  // what the library wrote
  std::string shown;   // after the first line, UTF-8
};
void PrintTo(const Failure& c, std::ostream* os) { *os << c.name; }

class PackFailureReason : public ::testing::TestWithParam<Failure> {};

// Names in the report stand for listed files: here a.txt is C:\d\a.txt.
TEST_P(PackFailureReason, IsReadFromTheCodeAndTheErrorLine) {
  // Only a.txt maps to a listed path; any other name comes back as given, which keeps
  // C:/other/b.txt with its forward slashes.
  const auto listed = [](const std::string& Name) { return Name == "a.txt" ? std::string("C:\\d\\a.txt") : Name; };
  // Every message opens with the same headline line, whatever the reason.
  EXPECT_EQ(PackFailureMessage(GetParam().code, GetParam().output, listed),
            Sjis("圧縮ファイルの作成に失敗しました。\r\n" + GetParam().shown));
}

// The reason is read from the first line that starts with "Error: ", even after other lines or
// with CRLF ends, and "Error: " in mid-line does not count. A suffix naming another program,
// Permission denied or No such file picks the reason for a read failure; any other suffix, or
// none, gives the plain unreadable one. Without such a line a known code gives a general sentence
// and the code, an unknown one only the code, and an Error: line whose text is not recognised also
// gives only the code.
INSTANTIATE_TEST_SUITE_P(
    Reports, PackFailureReason,
    ::testing::Values(
        Failure{"FileGone", 0x800D, "Error: cannot find the file a.txt\n", "ファイルが見つかりません:\r\nC:\\d\\a.txt"},
        Failure{"FileInUse", 0x800D, "a.txt\r\nError: cannot read the file a.txt: the file is in use by another program\r\n",
                "他のプログラムが使用中のため読めません:\r\nC:\\d\\a.txt"},
        Failure{"NoPermission", 0x800D, "Error: cannot read the file a.txt: Permission denied",
                "読み取る権限がないため読めません:\r\nC:\\d\\a.txt"},
        Failure{"GoneWhileOpened", 0x800D, "Error: cannot read the file a.txt: No such file or directory",
                "ファイルが見つかりません:\r\nC:\\d\\a.txt"},
        Failure{"ReadFailedWithoutReason", 0x801A, "Error: cannot read the file a.txt",
                "ファイルを読めません:\r\nC:\\d\\a.txt"},
        Failure{"ReadFailedForOtherReason", 0x801A, "Error: cannot read the file a.txt: Input/output error",
                "ファイルを読めません:\r\nC:\\d\\a.txt"},
        Failure{"NameNotListed", 0x800D, "Error: cannot find the file C:/other/b.txt",
                "ファイルが見つかりません:\r\nC:/other/b.txt"},
        Failure{"DiskFull", 0x8005, "Error: cannot write C:\\temp\\r.zip: No space left on device",
                "一時フォルダのあるディスクの空きが足りません。"},
        Failure{"NoTemporaryFile", 0x8025, "Error: cannot create a file beside r.lzh: Permission denied",
                "一時フォルダに作業用のファイルを作れません。"},
        Failure{"CannotWrite", 0x8013, "Error: cannot write r.cab: the cabinet's layout went wrong",
                "圧縮ファイルを書き込めません。"},
        Failure{"OutOfMemory", 0x801E, "Error: out of memory", "メモリが足りません。"},
        Failure{"TooLargeForLha", 0x8023,
                "Error: cannot add a.txt: a file of 4 GiB or more does not fit a level-1 header (-h1)",
                "この形式に入れるには大きすぎます:\r\nC:\\d\\a.txt"},
        Failure{"TooLargeForCab", 0x8023, "Error: too large for a cabinet: r.cab would take 3000000000 bytes",
                "ファイルの大きさか数が、この形式の上限を超えています。"},
        Failure{"NameNotStored", 0x802B, "Error: the name a.txt cannot be stored in code page 932",
                "この形式に名前を入れられません:\r\nC:\\d\\a.txt"},
        Failure{"NothingToPack", 0x802B, "Error: no files to pack", "圧縮できるファイルがありません。"},
        Failure{"FirstErrorLineCounts", 0x800D,
                "Error: cannot find the file a.txt\nError: cannot find the file b.txt\n",
                "ファイルが見つかりません:\r\nC:\\d\\a.txt"},
        Failure{"OurReportUnknownCode", 0x8017, "Error: the archive is damaged", "エラーコード: 0x8017"},
        Failure{"OtherVendorKnownCode", 0x800D, "Cannot open a.txt.", "圧縮するファイルを開けません。\r\nエラーコード: 0x800D"},
        Failure{"OtherVendorUnknownCode", 0x8009, "", "エラーコード: 0x8009"},
        Failure{"ErrorNotAtALineStart", 0x8009, "Warning: no Error: here", "エラーコード: 0x8009"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
