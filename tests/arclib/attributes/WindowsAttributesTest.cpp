// Windows attributes as our writers store them, seen on Linux: given the
// attributes Windows gives a file, the ZIP writer makes the member as made
// by MS-DOS with its attribute byte, the LHA header carries the byte (and
// the Unix mode standing for it) and a cabinet's file record the field;
// zipinfo, 7zz, lhasa and cabextract read them as set. Without them (what
// the POSIX side gives), the bytes are the Unix ones as before.
#include <filesystem>
#include <map>
#include <sstream>

#include "arclib/ArcTestKit.h"
#include "archive/DosAttributes.h"
#include "cab32/CabWriter.h"
#include "command/Progress.h"
#include "lha/LhaIo.h"
#include "lha/LhaReader.h"
#include "lha/LhaWriter.h"
#include "support/Scratch.h"
#include "zip/ZipDirectory.h"
#include "zip/ZipWriter.h"

namespace fs = std::filesystem;
using arctest::Sh;
using arctest::Tool;

namespace {

// One file (or directory) as Windows describes it, and what each reader
// must show for it.
struct Case {
  const char* name;
  uint32_t windows;      // GetFileAttributes
  bool directory;
  uint8_t dos;           // the attribute byte stored
  const char* zipinfo;   // zipinfo's attribute column (host "fat")
  const char* sevenZip;  // 7zz's "Attributes = " of the ZIP member
  const char* lhasa;     // lhasa's permission column
};

const Case kCases[] = {
    {"normal.txt", 0x80, false, 0x00, "-rw----", "N", "-rw-r--r--"},
    {"archive.txt", 0x20, false, 0x20, "-rw-a--", "A", "-rw-r--r--"},
    {"readonly.txt", 0x21, false, 0x21, "-r--a--", "RA", "-r--r--r--"},
    {"readonly-only.txt", 0x01, false, 0x01, "-r-----", "R", "-r--r--r--"},
    {"hidden.txt", 0x22, false, 0x22, "-rw-ah-", "HA", "-rw-r--r--"},
    {"system.txt", 0x24, false, 0x24, "-rw-a-s", "SA", "-rw-r--r--"},
    {"every.txt", 0x27, false, 0x27, "-r--ahs", "RHSA", "-r--r--r--"},
    // Not indexed, compressed, sparse: no place in the byte.
    {"more-bits.txt", 0x2000 | 0x800 | 0x200 | 0x21, false, 0x21, "-r--a--", "RA", "-r--r--r--"},
    {"folder", 0x10, true, 0x10, "drwx---", "D", "drwxr-xr-x"},
    {"hidden-folder", 0x13, true, 0x13, "dr-x-h-", "RHD", "dr-xr-xr-x"},
};

std::string Text(const Case& c) { return std::string("the file ") + c.name + "\n"; }

// "Path = x" ... "Attributes = y" pairs of 7zz's technical listing.
std::map<std::string, std::string> SevenZipAttributes(const std::string& archive) {
  const auto listing = Tool("7zz l -slt " + Sh(archive));
  EXPECT_EQ(listing.status, 0) << listing.output;
  std::map<std::string, std::string> out;
  std::istringstream lines(listing.output);
  std::string line, path;
  while (std::getline(lines, line)) {
    if (line.rfind("Path = ", 0) == 0) path = line.substr(7);
    if (line.rfind("Attributes = ", 0) == 0) out[path] = line.substr(13);
  }
  return out;
}

// Name -> the first and the given column of a listing line.
std::map<std::string, std::pair<std::string, std::string>> Columns(const std::string& listing, size_t column) {
  std::map<std::string, std::pair<std::string, std::string>> out;
  std::istringstream lines(listing);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.size() > column) out[w.back()] = {w[0], w[column]};
  }
  return out;
}

class WindowsAttributes : public ::testing::Test {
 protected:
  std::string P(const std::string& relative) const { return scratch.Path() + "/" + relative; }
  // A reader extracted every file into dir, read-only ones without write bits.
  void ExpectExtracted(const std::string& dir) {
    for (const Case& c : kCases) {
      if (c.directory) continue;
      const std::string file = dir + "/" + c.name;
      EXPECT_EQ(scratch.ReadFile(file), Text(c));
      EXPECT_EQ((fs::status(P(file)).permissions() & fs::perms::owner_write) == fs::perms::none,
                (c.dos & arc::kDosReadOnly) != 0)
          << file;
    }
  }
  vxtest::ScratchDir scratch;
};

TEST_F(WindowsAttributes, ZipMembersAreMadeByMsDosWithTheirAttributeByte) {
  const std::string archive = P("a.zip");
  {
    zip::ZipWriter writer(archive, "a.zip", -1);
    for (const Case& c : kCases) {
      zip::ZipMember m;
      m.name = c.name;
      m.directory = c.directory;
      m.windowsAttributes = c.windows;
      m.mtime = 1700000000;
      writer.Begin(m, nullptr);
      if (!c.directory) writer.Write(Text(c).data(), Text(c).size());
      writer.End();
    }
    writer.Commit();
  }
  std::map<std::string, zip::CentralEntry> records;
  for (const zip::CentralEntry& e : zip::ReadCentralDirectory(archive).entries) records[e.name] = e;
  const auto zipinfo = Tool("zipinfo " + Sh(archive));
  ASSERT_EQ(zipinfo.status, 0) << zipinfo.output;
  const auto info = Columns(zipinfo.output, 2);
  const auto seven = SevenZipAttributes(archive);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string stored = std::string(c.name) + (c.directory ? "/" : "");
    ASSERT_EQ(records.count(stored), 1u);
    EXPECT_EQ(records[stored].madeBy, 0x001E) << "host 0 (MS-DOS), version 3.0";
    EXPECT_EQ(records[stored].externalAttributes, c.dos != 0 ? c.dos : 0x80u);
    ASSERT_EQ(info.count(stored), 1u) << zipinfo.output;
    EXPECT_EQ(info.at(stored).first, c.zipinfo);
    EXPECT_EQ(info.at(stored).second, "fat");
    EXPECT_EQ(seven.count(c.name) ? seven.at(c.name) : "(none)", c.sevenZip);
  }
  // unzip gives read-only back as a mode without write bits.
  const auto x = Tool("cd " + Sh(scratch.Path()) + " && mkdir x && cd x && unzip -q ../a.zip");
  ASSERT_EQ(x.status, 0) << x.output;
  ExpectExtracted("x");
}

// What the POSIX side gives (no Windows attributes): made on Unix with the
// file type and mode, as the Linux libraries always wrote them.
TEST_F(WindowsAttributes, WithoutThemZipMembersKeepTheirUnixModes) {
  const std::string archive = P("u.zip");
  {
    zip::ZipWriter writer(archive, "u.zip", -1);
    for (const auto& [name, mode, directory] :
         {std::tuple{"rw.txt", 0644u, false}, std::tuple{"ro.txt", 0444u, false}, std::tuple{"dir", 0755u, true}}) {
      zip::ZipMember m;
      m.name = name;
      m.mode = mode;
      m.directory = directory;
      writer.Begin(m, nullptr);
      writer.End();
    }
    writer.Commit();
  }
  std::map<std::string, zip::CentralEntry> records;
  for (const zip::CentralEntry& e : zip::ReadCentralDirectory(archive).entries) records[e.name] = e;
  EXPECT_EQ(records["rw.txt"].madeBy, 0x031E);
  EXPECT_EQ(records["rw.txt"].externalAttributes, 0100644u << 16);
  EXPECT_EQ(records["ro.txt"].externalAttributes, 0100444u << 16);
  EXPECT_EQ(records["dir/"].externalAttributes, 0040755u << 16 | 0x10);
}

TEST_F(WindowsAttributes, LhaHeadersCarryTheByteAndAModeLhasaShows) {
  std::vector<uint8_t> bytes;
  {
    lha::VectorSink sink(bytes);
    lha::LhaWriter writer(sink);
    for (const Case& c : kCases) {
      lha::MemberInfo info;
      info.name = c.name;
      info.directory = c.directory;
      info.unixTime = 1700000000;
      // As UNLHA32.DLL fills them from a file's status on Windows.
      info.dosAttributes = arc::DosAttributeByte(c.windows, c.directory);
      info.unixMode = arc::UnixModeOfDos(info.dosAttributes, c.directory);
      const std::string text = Text(c);
      ASSERT_EQ(writer.AddMember(info, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())),
                lha::Result::Ok);
    }
    ASSERT_EQ(writer.Finish(), lha::Result::Ok);
  }
  lha::MemorySource source(bytes);
  lha::LhaReader reader(source);
  lha::MemberHeader m;
  std::map<std::string, lha::MemberHeader> headers;
  while (reader.Next(&m) == lha::Result::Ok) headers[m.name] = m;
  const std::string archive = P("a.lzh");
  scratch.WriteFile("a.lzh", std::string(bytes.begin(), bytes.end()));
  const auto listing = Tool("lhasa v " + Sh(archive));
  ASSERT_EQ(listing.status, 0) << listing.output;
  const auto columns = Columns(listing.output, 0);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(headers.count(c.name), 1u);
    EXPECT_EQ(headers[c.name].dosAttributes, c.dos);
    EXPECT_EQ(headers[c.name].osId, 'M');
    const std::string listed = std::string(c.name) + (c.directory ? "/" : "");
    ASSERT_EQ(columns.count(listed), 1u) << listing.output;
    EXPECT_EQ(columns.at(listed).first, c.lhasa);
  }
  const auto x = Tool("cd " + Sh(scratch.Path()) + " && mkdir x && cd x && lhasa xq ../a.lzh");
  ASSERT_EQ(x.status, 0) << x.output;
  ExpectExtracted("x");
}

TEST_F(WindowsAttributes, CabinetRecordsCarryTheField) {
  std::vector<arc::SourceItem> items;
  for (const Case& c : kCases) {
    if (c.directory) continue;  // cabinets hold files only
    scratch.WriteFile(std::string("src/") + c.name, Text(c));
    arc::SourceItem item;
    item.posixPath = P(std::string("src/") + c.name);
    item.name = c.name;
    item.shownName = c.name;
    ASSERT_TRUE(arc::StatusOf(item.posixPath, item.status));
    item.status.windowsAttributes = c.windows;
    items.push_back(item);
  }
  const std::string archive = P("a.cab");
  {
    arc::Progress progress(nullptr);
    arc::Report report;
    cab32::WriteCabinet(archive, "a.cab", items, true, progress, report);
  }
  // The file records follow the header (36 bytes) and the one folder (8).
  const std::string bytes = scratch.ReadFile("a.cab");
  std::map<std::string, uint16_t> field;
  for (size_t at = 36 + 8, i = 0; i < items.size() && at + 16 < bytes.size(); ++i) {
    const auto u8 = [&](size_t k) { return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at + k])); };
    const std::string name = bytes.c_str() + at + 16;
    field[name] = static_cast<uint16_t>(u8(14) | u8(15) << 8);
    at += 16 + name.size() + 1;
  }
  const auto seven = SevenZipAttributes(archive);
  for (const Case& c : kCases) {
    if (c.directory) continue;
    SCOPED_TRACE(c.name);
    EXPECT_EQ(field[c.name], c.dos);
    // A record of no attributes shows none (a ZIP member "N", for normal).
    EXPECT_EQ(seven.count(c.name) ? seven.at(c.name) : "(none)", c.dos == 0 ? "" : c.sevenZip);
  }
  // cabextract lists no attributes, but gives read-only back as a mode.
  const auto x = Tool("cabextract -q -d " + Sh(P("x")) + " " + Sh(archive));
  ASSERT_EQ(x.status, 0) << x.output;
  ExpectExtracted("x");
}

// The field as the POSIX side gives it: archive, and read-only from the
// permission bits; the UTF-8 mark either way.
TEST(CabinetAttributeField, FromPermissionBitsOrWindowsAttributes) {
  arc::FileStatus posix;
  posix.permissions = 0644;
  EXPECT_EQ(cab32::FileAttributes(posix, "a.txt"), 0x20);
  posix.permissions = 0444;
  EXPECT_EQ(cab32::FileAttributes(posix, "a.txt"), 0x21);
  EXPECT_EQ(cab32::FileAttributes(posix, "日本.txt"), 0xA1);
  arc::FileStatus windows;
  windows.permissions = 0444;
  windows.windowsAttributes = 0x23;
  EXPECT_EQ(cab32::FileAttributes(windows, "日本.txt"), 0xA3);
}

}  // namespace
