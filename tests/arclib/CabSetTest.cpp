// CAB32.DLL reading a set of cabinets from any cabinet of it: the folders
// and data blocks split over cabinets joined as cabextract joins them.
// The sets come from Wine's cabarc (when Wine is installed) and from a
// small writer (mkcabset.py) that lays a set out as the cabinet format describes
// (blocks split over two cabinets, members listed in each cabinet their
// data lies in), each read by cabextract for the expected contents.
#include <filesystem>
#include <set>

#include "ArcTestKit.h"
#include "support/Cp932.h"

namespace fs = std::filesystem;
using arctest::Call;
using arctest::Sh;
using arctest::Tool;

namespace {

class CabSets : public ::testing::Test {
 protected:
  void SetUp() override {
    drive.WriteFile("src/big.bin", arctest::RandomBytes(300000, 3));
    drive.WriteFile("src/text.txt", arctest::NumberedText(228894));
    drive.WriteFile("src/small.txt", "small\n");
    drive.WriteFile("src/mid.bin", arctest::RandomBytes(70000, 5));
  }
  std::string P(const std::string& relative) const { return drive.Path() + "/" + relative; }
  // Writes C:\d\set1.cab ... with the writer; answers how many cabinets.
  int MakeSet(int budget, const std::string& method, const std::string& options = "-") {
    fs::create_directories(P("d"));
    const auto r = Tool("cd " + Sh(P("src")) + " && python3 " + Sh(VX_MAKE_CAB_SET) + " ../d/set " + std::to_string(budget) + " " +
                        method + " " + options + " big.bin text.txt small.txt mid.bin");
    EXPECT_EQ(r.status, 0) << r.output;
    return std::atoi(r.output.c_str());
  }
  arctest::Tree Cabextract(const std::string& cabinet, const std::string& dir) {
    const auto r = Tool("cabextract -q -d " + Sh(P(dir)) + " " + Sh(P(cabinet)));
    EXPECT_EQ(r.status, 0) << r.output;
    return arctest::ReadTree(P(dir));
  }
  std::string Extract(const std::string& cabinet, const std::string& dir, int expected = 0) {
    const auto r = Call(cab, "-x -o \"C:\\" + cabinet + "\" \"C:\\" + dir + "\\\"");
    EXPECT_EQ(r.code, expected) << cabinet << "\n" << r.output;
    return r.output;
  }
  // Names and sizes of the members the listing entries give.
  std::map<std::string, size_t> Listing(const std::string& cabinet) {
    HARC h = open(nullptr, ("C:\\" + cabinet).c_str(), 0);
    EXPECT_NE(h, nullptr) << cabinet;
    std::map<std::string, size_t> out;
    if (h == nullptr) return out;
    INDIVIDUALINFO info;
    for (int n = first(h, "*", &info); n == 0; n = next(h, &info)) out[vxtest::Utf8(info.szFileName)] = info.dwOriginalSize;
    close(h);
    return out;
  }
  static std::map<std::string, size_t> Sizes(const arctest::Tree& tree) {
    std::map<std::string, size_t> out;
    for (const auto& [name, content] : tree) out[name] = content.size();
    return out;
  }
  // Reads the set from its first, a middle and its last cabinet.
  void ExpectReadFromEveryPlace(int count, const arctest::Tree& expected) {
    for (int k : {1, (count + 1) / 2, count}) {
      const std::string cabinet = "d\\set" + std::to_string(k) + ".cab";
      const std::string dir = "x" + std::to_string(k);
      Extract(cabinet, dir);
      EXPECT_EQ(arctest::TreeDiff(arctest::ReadTree(P(dir)), expected), "") << cabinet;
      EXPECT_TRUE(check(("C:\\" + cabinet).c_str(), 0)) << cabinet;
      EXPECT_EQ(Listing(cabinet), Sizes(expected)) << cabinet;
    }
  }

  vxtest::DriveC drive;
  arctest::RealLibrary lib{"CAB32.DLL"};
  TArcCommandProc cab = lib.Entry<TArcCommandProc>("Cab");
  TArcCheckArchiveProc check = lib.Entry<TArcCheckArchiveProc>("CabCheckArchive");
  TArcOpenArchiveProc open = lib.Entry<TArcOpenArchiveProc>("CabOpenArchive");
  TArcFindFirstProc first = lib.Entry<TArcFindFirstProc>("CabFindFirst");
  TArcFindNextProc next = lib.Entry<TArcFindNextProc>("CabFindNext");
  TArcCloseArchiveProc close = lib.Entry<TArcCloseArchiveProc>("CabCloseArchive");
};

struct SetCase {
  const char* name;
  int budget;          // bytes of data blocks in each cabinet
  const char* method;  // mszip or none
  const char* options;
};

class WrittenSets : public CabSets, public ::testing::WithParamInterface<SetCase> {};

TEST_P(WrittenSets, ReadAsCabextractReadsThemFromAnyCabinet) {
  const SetCase& c = GetParam();
  const int count = MakeSet(c.budget, c.method, c.options);
  ASSERT_GE(count, 4);
  const arctest::Tree expected = Cabextract("d/set1.cab", "ref");
  ASSERT_EQ(arctest::TreeDiff(expected, arctest::ReadTree(P("src"))), "");
  ExpectReadFromEveryPlace(count, expected);
}

INSTANTIATE_TEST_SUITE_P(Layouts, WrittenSets,
                         ::testing::Values(SetCase{"mszip", 60000, "mszip", "-"}, SetCase{"stored", 60000, "none", "-"},
                                           // cabinets hardly larger than a block: nearly every block split
                                           SetCase{"mszip_small_cabinets", 34000, "mszip", "-"},
                                           // the names the cabinets give in capitals, the files in small letters
                                           SetCase{"names_in_other_case", 60000, "mszip", "upper"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MissingCase {
  const char* name;
  const char* removed;  // the cabinet taken away
  const char* opened;
  const char* cut;      // the member that lies partly in it
};

class MissingCabinets : public CabSets, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingCabinets, TheMembersPartlyInThemAreNamedAndTheOthersWritten) {
  const MissingCase& c = GetParam();
  ASSERT_EQ(MakeSet(60000, "mszip"), 8);
  arctest::Tree expected = Cabextract("d/set1.cab", "ref");
  fs::remove(P(std::string("d/") + c.removed));
  const std::string output = Extract(std::string("d\\") + c.opened, "x", ARCERR_HEADER_BROKEN);
  EXPECT_NE(output.find(std::string(c.cut) + " lies partly in the cabinet " + c.removed + " of the set, which is not there"),
            std::string::npos)
      << output;
  const std::map<std::string, size_t> sizes = Sizes(expected);
  expected.erase(c.cut);
  EXPECT_EQ(arctest::TreeDiff(arctest::ReadTree(P("x")), expected), "");
  EXPECT_FALSE(check((std::string("C:\\d\\") + c.opened).c_str(), 0));
  // Listed still, with the size the cabinets give.
  EXPECT_EQ(Listing(std::string("d\\") + c.opened), sizes);
}

INSTANTIATE_TEST_SUITE_P(Sets, MissingCabinets,
                         ::testing::Values(MissingCase{"last", "set8.cab", "set1.cab", "mid.bin"},
                                           MissingCase{"first", "set1.cab", "set3.cab", "big.bin"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CabSets, ADamagedHalfOfASplitBlockIsACrcErrorNamingItsMember) {
  ASSERT_EQ(MakeSet(60000, "mszip"), 8);
  // set1.cab ends in the first half of a block of big.bin.
  std::string bytes = drive.ReadFile("d/set1.cab");
  bytes[bytes.size() - 1000] ^= 0x10;
  drive.WriteFile("d/set1.cab", bytes);
  ASSERT_NE(Tool("cabextract -t " + Sh(P("d/set1.cab"))).status, 0);
  const std::string output = Extract("d\\set1.cab", "x", ARCERR_FILE_CRC);
  EXPECT_NE(output.find("big.bin"), std::string::npos) << output;
  EXPECT_FALSE(fs::exists(P("x/big.bin")));
  EXPECT_FALSE(check("C:\\d\\set1.cab", 0));
}

// Bytes flipped in a cabinet's header, its tables and split blocks, or
// the cabinet cut short: success only with cabextract's files, nothing
// outside the destination.
TEST_F(CabSets, DamageInACabinetOfTheSetSucceedsOnlyWithCabextractsFiles) {
  ASSERT_EQ(MakeSet(60000, "mszip"), 8);
  const arctest::Tree expected = Cabextract("d/set1.cab", "ref");
  const std::string sound = drive.ReadFile("d/set6.cab");
  std::vector<size_t> places;
  for (size_t at = 0; at < 260; at += 3) places.push_back(at);
  for (size_t at = 300; at < sound.size(); at += sound.size() / 17) places.push_back(at);
  places.push_back(sound.size() - 1);
  const auto topEntries = [&] {
    std::set<std::string> top;
    for (const auto& e : fs::directory_iterator(drive.Path())) top.insert(e.path().filename().string());
    return top;
  };
  std::set<std::string> withDestination = topEntries();
  const std::set<std::string> without = withDestination;
  withDestination.insert("x");
  int failed = 0;
  for (size_t at : places) {
    std::string bytes = sound;
    bytes[at] ^= 0x21;
    drive.WriteFile("d/set6.cab", bytes);
    fs::remove_all(P("x"));
    const auto r = Call(cab, "-x -o \"C:\\d\\set1.cab\" \"C:\\x\\\"");
    // A cabinet's tables have no checksum: a changed name or size is what
    // cabextract gives too. Success means cabextract's files.
    fs::remove_all(P("cx"));
    const bool referenceReads = Tool("cabextract -q -d " + Sh(P("cx")) + " " + Sh(P("d/set1.cab"))).status == 0;
    if (r.code == 0) {
      EXPECT_TRUE(referenceReads) << "byte " << at;
      EXPECT_EQ(arctest::TreeDiff(arctest::ReadTree(P("x")), arctest::ReadTree(P("cx"))), "") << "byte " << at;
    } else {
      ++failed;
    }
    fs::remove_all(P("cx"));
    const std::set<std::string> top = topEntries();
    EXPECT_TRUE(top == without || top == withDestination) << "byte " << at;
  }
  EXPECT_GT(failed, 0);
  drive.WriteFile("d/set6.cab", sound.substr(0, sound.size() / 2));
  EXPECT_NE(Call(cab, "-x -o \"C:\\d\\set1.cab\" \"C:\\y\\\"").code, 0);
  EXPECT_FALSE(check("C:\\d\\set1.cab", 0));
}

TEST_F(CabSets, ASetIsNotMadeIntoASelfExtractingProgram) {
  ASSERT_EQ(MakeSet(60000, "mszip"), 8);
  const auto r = Call(cab, "-f  \"C:\\d\\set1.cab\" \"C:\\sfx\\\" ");
  EXPECT_EQ(r.code, ARCERR_NOT_SUPPORT) << r.output;
  EXPECT_NE(r.output.find("one of a set of cabinets"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(P("sfx/set1.exe")));
}

TEST_F(CabSets, CabinetsNamedOutsideTheFolderAreNotOpened) {
  // set1.cab names "../set2.cab"; a sound set2.cab lies there, but only
  // the folder of the cabinet opened is searched.
  ASSERT_EQ(MakeSet(60000, "mszip", "escape"), 8);
  fs::copy_file(P("d/set2.cab"), P("set2.cab"));
  const std::string output = Extract("d\\set1.cab", "x", ARCERR_HEADER_BROKEN);
  EXPECT_NE(output.find("big.bin lies partly in the cabinet ../set2.cab"), std::string::npos) << output;
  EXPECT_FALSE(fs::exists(P("x/big.bin")));
}

// Wine's cabarc splits a set at a size given: one folder for what fits,
// members and blocks split over cabinets.
TEST_F(CabSets, SetsOfWinesCabarcReadAsCabextractReadsThem) {
  const char* wine = fs::exists("/usr/lib/wine/wine64") ? "/usr/lib/wine/wine64" : nullptr;
  if (wine == nullptr) GTEST_SKIP() << "Wine is not installed";
  const std::string env = "WINEPREFIX=" + Sh(P("wineprefix")) + " WINEDEBUG=-all ";
  for (const char* method : {"mszip", "none"}) {
    const std::string dir = std::string("w") + method;
    fs::create_directories(P(dir));
    const auto made = Tool("cd " + Sh(P("src")) + " && " + env + "timeout 300 " + wine + " cabarc.exe -d 150000 -m " +
                           method + " N '../" + dir + "/set*.cab' big.bin text.txt small.txt mid.bin");
    ASSERT_TRUE(fs::exists(P(dir + "/set3.cab"))) << made.output;
    const arctest::Tree expected = Cabextract(dir + "/set1.cab", "ref" + dir);
    ASSERT_EQ(arctest::TreeDiff(expected, arctest::ReadTree(P("src"))), "");
    for (const char* k : {"1", "2", "3"}) {
      const std::string cabinet = dir + "\\set" + k + ".cab";
      const std::string out = "x" + dir + k;
      Extract(cabinet, out);
      EXPECT_EQ(arctest::TreeDiff(arctest::ReadTree(P(out)), expected), "") << cabinet;
      EXPECT_TRUE(check(("C:\\" + cabinet).c_str(), 0)) << cabinet;
    }
  }
  Tool(env + "timeout 60 /usr/lib/wine/wineserver -k");
}

}  // namespace
