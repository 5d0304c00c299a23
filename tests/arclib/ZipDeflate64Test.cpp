// UNZIP32.DLL reading Deflate64 (method 9) members that 7-Zip wrote: sizes
// around the 64 KiB window, text whose repeats lie more than 32 KiB back,
// members beside Info-ZIP's deflate and behind a stub, all as 7zz and unzip
// extract them; damage is an error naming the member, with nothing left.
#include <filesystem>

#include "ArcTestKit.h"

namespace fs = std::filesystem;
using arctest::Call;
using arctest::Sh;
using arctest::Tool;

namespace {

// Lines of words from a small seeded generator: compressible, not trivial.
std::string WordText(size_t size, unsigned seed) {
  static const char* const words[] = {"alpha", "beta", "gamma", "delta", "kappa", "omega", "zeta", "theta"};
  std::string s;
  uint32_t x = seed * 2654435761u + 1;
  while (s.size() < size) {
    for (int w = 0; w < 8; ++w) {
      x = x * 1103515245u + 12345u;
      s += words[(x >> 16) % 8] + std::to_string((x >> 8) % 1000) + (w < 7 ? " " : "\n");
    }
  }
  s.resize(size);
  return s;
}

// About 200 KiB in which 40 KiB of text comes back 35 KiB and more later,
// and a run of one byte far longer than 258.
std::string LongRepeats() {
  const std::string block = WordText(40000, 2);
  std::string s = WordText(30000, 3) + block + WordText(5000, 4) + block + block + block + std::string(70000, 'x') + block;
  s.resize(200 * 1024);
  return s;
}

const arctest::Tree& Members() {
  static const arctest::Tree tree = {
      {"one.txt", "x"},
      {"w65535.txt", WordText(65535, 5)},
      {"w65536.txt", WordText(65536, 6)},
      {"w65537.txt", WordText(65537, 7)},
      {"n131073.txt", arctest::NumberedText(131073)},
      {"dir/repeats.txt", LongRepeats()},
      {"dir/日本語の名前.txt", WordText(70000, 8)},  // a UTF-8 name, marked as such
      {"dir/noise.bin", arctest::RandomBytes(70000, 9)},  // 7-Zip stores what does not shrink
  };
  return tree;
}

class ZipDeflate64 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Tool("command -v 7zz").status != 0) GTEST_SKIP() << "7zz is not installed";
    arctest::WriteTree(P("src"), Members());
  }
  std::string P(const std::string& relative) const { return drive.Path() + "/" + relative; }
  void Shell(const std::string& command) {
    const auto r = Tool("cd " + Sh(P("src")) + " && " + command);
    ASSERT_EQ(r.status, 0) << command << "\n" << r.output;
  }
  // How many members of the archive use each method, as Python's zipfile reads them.
  std::string Methods(const std::string& archive) {
    return Tool("python3 -c " +
                Sh("import sys, zipfile, collections\n"
                   "c = collections.Counter(i.compress_type for i in zipfile.ZipFile(sys.argv[1]).infolist())\n"
                   "print(' '.join('%d:%d' % kv for kv in sorted(c.items())))") +
                " " + Sh(P(archive)))
        .output;
  }
  arctest::Tree ReferenceExtraction(const std::string& archive) {
    EXPECT_EQ(Tool("7zz x -bso0 -bsp0 -o" + Sh(P("ref")) + " " + Sh(P(archive))).status, 0);
    return arctest::ReadTree(P("ref"));
  }

  vxtest::DriveC drive;
  arctest::RealLibrary lib{"UNZIP32.DLL"};
  TArcCommandProc unzip = lib.Entry<TArcCommandProc>("UnZip");
  TArcCheckArchiveProc check = lib.Entry<TArcCheckArchiveProc>("UnZipCheckArchive");
};

class Deflate64Levels : public ZipDeflate64, public ::testing::WithParamInterface<const char*> {};

TEST_P(Deflate64Levels, ExtractAndCheckAs7zzDoes) {
  Shell(std::string("7zz a -tzip -mm=Deflate64 ") + GetParam() + " -bso0 ../a.zip .");
  ASSERT_EQ(Methods("a.zip"), "0:3 9:6\n") << "stored: the folder, the noise and one byte; Deflate64: the rest";
  const auto r = Call(unzip, "-x -o  \"C:\\a.zip\" \"C:\\x\\\" ");
  ASSERT_EQ(r.code, 0) << r.output;
  const arctest::Tree extracted = arctest::ReadTree(P("x"));
  EXPECT_EQ(arctest::TreeDiff(extracted, Members()), "");
  EXPECT_EQ(arctest::TreeDiff(extracted, ReferenceExtraction("a.zip")), "");
  EXPECT_TRUE(check("C:\\a.zip", CHECKARCHIVE_FULLCRC));
  // One member picked by name among the others.
  const auto one = Call(unzip, "-x -o  \"C:\\a.zip\" \"C:\\y\\\" dir/repeats.txt");
  ASSERT_EQ(one.code, 0) << one.output;
  EXPECT_EQ(arctest::TreeDiff(arctest::ReadTree(P("y")), {{"dir/repeats.txt", LongRepeats()}}), "");
}

INSTANTIATE_TEST_SUITE_P(SevenZipLevels, Deflate64Levels, ::testing::Values("-mx1", "-mx5", "-mx9"),
                         [](const auto& info) { return std::string(info.param).substr(1); });

TEST_F(ZipDeflate64, BesideInfoZipDeflateAndBehindAStub) {
  // 7-Zip's Deflate64 members, then one that Info-ZIP adds with deflate;
  // then the same archive behind 5000 bytes of a program, offsets not adjusted.
  Shell("7zz a -tzip -mm=Deflate64 -bso0 ../a.zip w65537.txt dir/repeats.txt && zip -q ../a.zip n131073.txt");
  ASSERT_EQ(Methods("a.zip"), "8:1 9:2\n");
  const arctest::Tree expected = {{"w65537.txt", Members().at("w65537.txt")},
                                  {"dir/repeats.txt", LongRepeats()},
                                  {"n131073.txt", Members().at("n131073.txt")}};
  drive.WriteFile("b.exe", "MZ" + arctest::RandomBytes(4998, 3) + drive.ReadFile("a.zip"));
  for (const char* archive : {"a.zip", "b.exe"}) {
    SCOPED_TRACE(archive);
    fs::remove_all(P("x"));
    fs::remove_all(P("ref"));
    const auto r = Call(unzip, std::string("-x -o  \"C:\\") + archive + "\" \"C:\\x\\\" ");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(arctest::TreeDiff(arctest::ReadTree(P("x")), expected), "");
    // unzip reads a stub's archive too (warning about the extra bytes: status 1).
    EXPECT_LE(Tool("unzip -qq " + Sh(P(archive)) + " -d " + Sh(P("ref"))).status, 1);
    EXPECT_EQ(arctest::TreeDiff(arctest::ReadTree(P("x")), arctest::ReadTree(P("ref"))), "");
    EXPECT_TRUE(check((std::string("C:\\") + archive).c_str(), CHECKARCHIVE_FULLCRC));
  }
}

TEST_F(ZipDeflate64, DamagedDataIsAnErrorNamingTheMemberAndLeavesNothing) {
  Shell("7zz a -tzip -mm=Deflate64 -bso0 ../a.zip dir/repeats.txt");
  const std::string good = drive.ReadFile("a.zip");
  ASSERT_EQ(good.compare(0, 4, "PK\x03\x04"), 0);
  const auto u16 = [&](size_t at) { return static_cast<size_t>(static_cast<unsigned char>(good[at]) | static_cast<unsigned char>(good[at + 1]) << 8); };
  const size_t data = 30 + u16(26) + u16(28);  // behind the local header
  const size_t packed = good.size() - 200;     // before the central directory and its end
  int failures = 0;
  for (size_t at = data + 10; at < packed; at += (packed - data) / 23) {
    std::string bytes = good;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    drive.WriteFile("a.zip", bytes);
    fs::remove_all(P("x"));
    const auto r = Call(unzip, "-x -o  \"C:\\a.zip\" \"C:\\x\\\" ");
    ASSERT_NE(r.code, 0) << "success over a flipped byte at " << at << "\n" << r.output;
    ++failures;
    EXPECT_TRUE(r.code == ARCERR_HEADER_BROKEN || r.code == ARCERR_FILE_CRC) << std::hex << r.code;
    EXPECT_NE(r.output.find("Error: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("repeats.txt"), std::string::npos) << r.output;
    EXPECT_TRUE(!fs::exists(P("x")) || arctest::ReadTree(P("x")).empty()) << "a file left behind, byte " << at;
    EXPECT_FALSE(check("C:\\a.zip", CHECKARCHIVE_FULLCRC)) << at;
  }
  EXPECT_GT(failures, 10);
}

}  // namespace
