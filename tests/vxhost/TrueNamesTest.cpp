// Names as the user's files truly have them, the whole way through vxhost,
// the plug-in and our archiver libraries: a name with a character code page
// 932 lacks is packed as itself (never as the look-alike beside it) by every
// format whose archive holds such names, refused by name by the others, and
// folders deeper than the old limit of 260 characters are packed whole.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "HostRun.h"
#include "support/Scratch.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace hosttest {
namespace {

// Names code page 932 has no exact form for, beside one it has.
const struct {
  const char* name;
  const char* bytes;
} kTrueNames[] = {
    {"café.txt", "the accented one"},
    {"𠮷田さん見積.txt", "mitsumori"},
    {"한국어.txt", "hangul"},
    {"smile😀.txt", "emoji"},
};

class TrueNames : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"plugins", "temp", "files", "out", "parts", "unpacked"}) fs::create_directories(Path(d));
    fs::copy_file(BinDir() + "/VxArc.dll", Path("plugins/VxArc.dll"));
    for (const auto& f : kTrueNames) root_.WriteFile(std::string("files/") + f.name, f.bytes);
    // The look-alike that Windows' best fit would send instead of café.txt.
    root_.WriteFile("files/cafe.txt", "the plain one");
  }

  std::string Path(const std::string& relative) const { return root_.Path() + "/" + relative; }

  Result Host(const std::string& commands, const std::string& temp = "temp") {
    return Shell(root_.Path(), "'" + BinDir() + "/vxhost' --plugins plugins -o out/mail.eml", commands,
                 "TMPDIR='" + Path(temp) + "' LC_ALL=C.UTF-8");
  }

  std::string DropTrueNames() const {
    std::string line = "drop";
    for (const auto& f : kTrueNames) line += " 'files/" + std::string(f.name) + "'";
    return line + "\n";
  }

  // The one attachment, saved in parts/; its file name.
  std::string Attachment(const Result& host) {
    fs::remove_all(Path("parts"));
    fs::create_directories(Path("parts"));
    const Reading mail = ReadMessage(Path("out/mail.eml"), Path("parts"));
    EXPECT_EQ(mail.status, 0) << mail.errors;
    if (mail.parts.size() != 1) {
      ADD_FAILURE() << "attachments: " << mail.parts.size() << "\n" << host.out << host.err;
      return std::string();
    }
    return mail.parts[0].fileName;
  }

  // Runs a reference reader in a fresh unpacked/; what it printed.
  std::string Unpack(const std::string& command) {
    fs::remove_all(Path("unpacked"));
    fs::create_directories(Path("unpacked"));
    const Result r = Shell(Path("unpacked"), command, "", "LC_ALL=C.UTF-8");
    EXPECT_EQ(r.status, 0) << command << "\n" << r.out << r.err;
    return r.out;
  }

  vxtest::ScratchDir root_;
};

TEST_F(TrueNames, ArePackedAsThemselvesByEveryFormatThatHoldsThem) {
  const struct {
    const char* format;
    std::vector<const char*> readers;
  } cases[] = {
      {"zip", {"unzip -q ../parts/mail.zip", "7zz x -bd -y ../parts/mail.zip"}},
      // cabextract lists the names; it refuses the bytes of some of our
      // small MSZIP blocks, which 7-Zip and zlib take (a fault of the CAB
      // writer outside these names).
      {"cab", {"cabextract -l ../parts/mail.cab", "7zz x -bd -y ../parts/mail.cab"}},
      {"tgz", {"tar xzf ../parts/mail.tgz", "bsdtar xf ../parts/mail.tgz"}},
      {"bz2", {"tar xjf ../parts/mail.bz2", "bsdtar xf ../parts/mail.bz2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    // The archive is named after the first file, whose name the host
    // cannot take: the user is told, and names it.
    const std::string name = std::string("mail.") + c.format;
    const Result host = Host(std::string("format ") + c.format + "\nsfx off\n" + DropTrueNames() +
                             "attach\nok\nname " + name + "\nattach\n");
    ASSERT_EQ(host.status, 0) << host.err;
    EXPECT_THAT(host.out, HasSubstr("添付ファイル名にシフトJISにない文字が含まれています: café."));
    const std::string file = Attachment(host);
    EXPECT_EQ(file, name);
    if (file.empty()) continue;
    for (const char* reader : c.readers) {
      SCOPED_TRACE(reader);
      const std::string said = Unpack(reader);
      if (std::string(reader).find("cabextract -l") == 0) {
        for (const auto& f : kTrueNames) EXPECT_THAT(said, HasSubstr(std::string("| ") + f.name + "\n"));
        continue;
      }
      for (const auto& f : kTrueNames) EXPECT_EQ(ReadFile(Path("unpacked/") + f.name), f.bytes) << f.name;
      EXPECT_FALSE(fs::exists(Path("unpacked/cafe.txt"))) << "the look-alike was sent";
    }
  }
}

TEST_F(TrueNames, LhaRefusesThemByNameAndKeepsTheList) {
  const Result host = Host("format lha\nsfx off\n" + DropTrueNames() + "name mail.lzh\nattach\nok\ncancel\n");
  ASSERT_EQ(host.status, 0) << host.err;
  EXPECT_THAT(host.out, HasSubstr("次のファイルは名前にシフトJISにない文字を含むため、Lha 形式では圧縮できません。"));
  for (const auto& f : kTrueNames) EXPECT_THAT(host.out, HasSubstr(std::string(f.name) + "\n")) << f.name;
  EXPECT_THAT(host.out, HasSubstr("この名前のまま圧縮できる形式: Zip, Cab, tar+gzip, tar+bzip2"));
  // After the box the dialog is still there, with every file listed.
  const std::string after = host.out.substr(host.out.rfind("この名前のまま圧縮できる形式"));
  EXPECT_THAT(after, HasSubstr("=== 圧縮して添付 ==="));
  EXPECT_THAT(after, HasSubstr("4  Z:"));
  EXPECT_THAT(after, HasSubstr("smile😀.txt"));
  const Reading mail = ReadMessage(Path("out/mail.eml"));
  EXPECT_TRUE(mail.parts.empty());
}

TEST_F(TrueNames, TheLookAlikeIsNeverTakenForTheFile) {
  // Only café.txt is chosen; cafe.txt lies beside it.
  const Result host = Host("format zip\nsfx off\nadd 'files/café.txt'\nname mail.zip\nattach\n");
  ASSERT_EQ(host.status, 0) << host.err;
  EXPECT_THAT(host.out, HasSubstr("café.txt"));
  ASSERT_EQ(Attachment(host), "mail.zip");
  Unpack("unzip -q ../parts/mail.zip");
  EXPECT_EQ(ReadFile(Path("unpacked/café.txt")), "the accented one");
  EXPECT_FALSE(fs::exists(Path("unpacked/cafe.txt")));
}

TEST_F(TrueNames, FoldersDeeperThanTheOldLimitArePackedWhole) {
  // 300+ characters of ASCII, and 530+ bytes of code page 932.
  std::string ascii = "ascii";
  while (ascii.size() < 330) ascii += "/" + std::string(40, 'd');
  std::string japanese = "日本";
  for (int i = 0; i < 13; ++i) japanese += "/フォルダの名前フォルダの名前フォルダの名前";
  root_.WriteFile(ascii + "/leaf.txt", "ascii leaf");
  root_.WriteFile("ascii/top.txt", "ascii top");
  root_.WriteFile(japanese + "/葉っぱ.txt", "japanese leaf");
  const struct {
    const char* format;
    const char* extension;
    const char* reader;
  } cases[] = {
      {"zip", "zip", "unzip -q ../parts/%s.zip"},
      {"cab", "cab", nullptr},  // a cabinet holds names of at most 255 bytes
      {"tgz", "tgz", "tar xzf ../parts/%s.tgz"},
      {"bz2", "bz2", "tar xjf ../parts/%s.bz2"},
      {"lha", "lzh", "lhasa xq ../parts/%s.lzh"},
  };
  for (const std::string folder : {"ascii", "日本"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(folder + " " + c.format);
      const Result host = Host(std::string("format ") + c.format + "\nsfx off\ndrop " + folder + "\nyes\nok\n");
      ASSERT_EQ(host.status, 0) << host.err;
      if (c.reader == nullptr) {
        // Refused before anything is packed, naming the file and the
        // formats that take it.
        EXPECT_THAT(host.out, HasSubstr("次のファイルは格納する名前が長すぎるため (255 バイトまで)、Cab 形式では圧縮できません。"));
        EXPECT_THAT(host.out, HasSubstr(folder == "ascii" ? "leaf.txt\n" : "葉っぱ.txt\n"));
        EXPECT_THAT(host.out, HasSubstr("この名前のまま圧縮できる形式: Lha, Zip, tar+gzip, tar+bzip2"));
        EXPECT_TRUE(ReadMessage(Path("out/mail.eml")).parts.empty());
        continue;
      }
      ASSERT_EQ(Attachment(host), folder + "." + c.extension);
      std::string reader = c.reader;
      reader.replace(reader.find("%s"), 2, folder);
      Unpack(reader);
      if (folder == "ascii") {
        EXPECT_EQ(ReadFile(Path("unpacked/" + ascii.substr(6) + "/leaf.txt")), "ascii leaf");
        EXPECT_EQ(ReadFile(Path("unpacked/top.txt")), "ascii top");
      } else {
        const std::string utf8 = Path("unpacked/" + japanese.substr(std::string("日本/").size()) + "/葉っぱ.txt");
        const std::string leaf = ReadFile(utf8);
        // LHA keeps code page 932 names, which lhasa writes as they are.
        EXPECT_TRUE(leaf == "japanese leaf" || std::string(c.format) == "lha") << utf8;
        if (std::string(c.format) == "lha") {
          int files = 0;
          for (const auto& e : fs::recursive_directory_iterator(Path("unpacked")))
            files += e.is_regular_file() && e.path().extension() == ".txt";
          EXPECT_EQ(files, 1);
        }
      }
    }
  }
}

TEST_F(TrueNames, ATemporaryFolderCodePage932CannotNameStillWorks) {
  fs::create_directories(Path("José"));
  fs::create_directories(Path("Jose"));
  const Result host = Host("format zip\nsfx off\nadd files/cafe.txt\nattach\n", "José");
  ASSERT_EQ(host.status, 0) << host.err;
  EXPECT_EQ(Attachment(host), "cafe.zip");
  EXPECT_TRUE(fs::is_empty(Path("Jose"))) << "the archive went to the look-alike folder";
}

TEST_F(TrueNames, AFolderOfSuchANameAsksForTheArchiveName) {
  root_.WriteFile("José/plan.txt", "plan");
  const Result host = Host("format zip\nsfx off\ndrop José\nyes\nplan-of-jose\n");
  ASSERT_EQ(host.status, 0) << host.err;
  EXPECT_THAT(host.out, HasSubstr("(now: Jos_)"));
  ASSERT_EQ(Attachment(host), "plan-of-jose.zip");
  Unpack("unzip -q ../parts/plan-of-jose.zip");
  EXPECT_EQ(ReadFile(Path("unpacked/plan.txt")), "plan");
}

}  // namespace
}  // namespace hosttest
