/*
 * Carries out UNARJ32J.DLL's command lines on ARJ archives: x and e extract, t tests, and any
 * other command lists, while ListArj and CheckArj serve the listing and checking entries. Every
 * path opens an ArjReader and walks its members with Next, turning each header into an EntryInfo
 * through InfoOf. Extraction hands the selected members to arc::Extractor, which pulls their bytes
 * through reader.Extract. Testing and checking decode only to feed a progress count, and rely on
 * the reader to throw on damage or a CRC mismatch.
 */
#include "unarj32/ArjCommand.h"

#include <ctime>

#include "archives/ArchiverDll.h"
#include "text/Cp932.h"
#include "archive/Extractor.h"
#include "command/Failure.h"
#include "command/Progress.h"
#include "os/WinNames.h"
#include "unarj32/ArjGrammar.h"
#include "unarj32/ArjReader.h"

namespace unarj32 {

namespace {

using arc::Failure;

// Values of a member's fileType that are treated apart from plain files.
constexpr uint8_t kDirectory = 3, kVolumeLabel = 4;

// Unpacks an MS-DOS stamp as local time: bits 25-31 are years after 1980, 21-24 the month from 1,
// 16-20 the day, 11-15 the hour, 5-10 the minute, and 0-4 the seconds halved, so a seconds field
// of 29 gives 58; tm_isdst of -1 lets mktime choose daylight saving.
time_t FromDos(uint32_t stamp) {
  struct tm tm {};
  tm.tm_year = static_cast<int>((stamp >> 25) & 0x7F) + 80;
  tm.tm_mon = static_cast<int>((stamp >> 21) & 0x0F) - 1;
  tm.tm_mday = static_cast<int>((stamp >> 16) & 0x1F);
  tm.tm_hour = static_cast<int>((stamp >> 11) & 0x1F);
  tm.tm_min = static_cast<int>((stamp >> 5) & 0x3F);
  tm.tm_sec = static_cast<int>((stamp & 0x1F) * 2);
  tm.tm_isdst = -1;
  return mktime(&tm);
}

// Method 0 is shown as Stored, any other as Method followed by its number.
std::string MethodName(uint8_t method) { return method == 0 ? "Stored" : "Method" + std::to_string(method); }

// Header fields for reports and the extractor. The name is guessed to UTF-8, then shown in code
// page 932 with backslashes. A Unix host's stamp is already seconds since the epoch, while any
// other host's is a DOS stamp. Attributes are only directory or archive.
arc::EntryInfo InfoOf(const ArjMember& m) {
  arc::EntryInfo e;
  e.name = arc::WithBackslashes(arc::Cp932ForReport(arc::GuessNameToUtf8(m.name)));
  e.original = m.original;
  e.packed = m.packed;
  e.crc = m.crc;
  e.mtime = m.hostOs == kArjHostUnix ? static_cast<time_t>(m.stamp) : FromDos(m.stamp);
  e.method = MethodName(m.method);
  e.directory = m.fileType == kDirectory;
  e.attributes = e.directory ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  e.osType = m.hostOs;
  return e;
}

// Extracts the selected members under line.directory, or under '.' when none is given; without
// paths, the stored folders are dropped.
void Extract(const arc::ParsedLine& line, bool withPaths, arc::Report& report) {
  const std::string posix = arc::PosixPathOrFail(line.archive, ARCERR_NOT_FIND_ARC_FILE);
  arc::ExtractRules rules;
  rules.destination = line.directory.empty() ? std::string(".") : arc::PosixPathOrFail(line.directory, ARCERR_MAKEDIRECTORY);
  rules.junkPaths = !withPaths;
  rules.patterns = line.files;
  arc::Progress progress(arc::Owner());
  progress.Open(line.archive);
  ArjReader reader(posix);
  arc::Extractor extractor(rules, progress, report);
  ArjMember m;
  while (reader.Next(m)) {
    if (m.fileType == kVolumeLabel) continue;
    arc::MemberToExtract member;
    member.name = arc::GuessNameToUtf8(m.name);
    // Selection goes by the UTF-8 name before any decoding, so a skipped member costs only its
    // header, since Next has already moved past its packed bytes.
    if (!extractor.Selected(member.name)) continue;
    member.info = InfoOf(m);
    member.kind = m.fileType == kDirectory ? arc::MemberToExtract::Kind::Directory : arc::MemberToExtract::Kind::File;
    // A Unix host's permission bits are kept when any is set; every other member, and a Unix one
    // with mode 0, gets 0644.
    member.mode = m.hostOs == kArjHostUnix && (m.accessMode & 0777) != 0 ? (m.accessMode & 0777) : 0644;
    // The extractor gets a callback that decodes m into whatever sink it passes. m is captured by
    // reference, so the callback reads the member that is current when it runs.
    extractor.Extract(member, [&](const std::function<void(const void*, size_t)>& sink) { reader.Extract(m, sink); });
  }
  extractor.Finish();
  progress.End();
}

// Decodes a member only to verify it. The owner window follows the work and
// may stop it, however long the member.
void Verify(ArjReader& reader, const ArjMember& m, arc::Progress& progress) {
  if (m.fileType == kDirectory || m.fileType == kVolumeLabel) return;
  progress.Begin(m.name, std::string(), InfoOf(m));
  uint64_t done = 0;
  // done is the running total of decoded bytes. The reader throws on damage or on a CRC mismatch,
  // so returning here means the member checked out.
  reader.Extract(m, [&](const void*, size_t size) { progress.Step(done += size); });
}

// Reports OK for every member, directories and volume labels included, as each one passes. The
// first failure throws out of the loop, so the summary line appears only when all have passed.
void Test(const arc::ParsedLine& line, arc::Report& report) {
  ArjReader reader(arc::PosixPathOrFail(line.archive, ARCERR_NOT_FIND_ARC_FILE));
  arc::Progress progress(arc::Owner());
  progress.Open(line.archive);
  ArjMember m;
  uint64_t members = 0;
  while (reader.Next(m)) {
    Verify(reader, m, progress);
    report.Line("OK  " + InfoOf(m).name);
    ++members;
  }
  progress.End();
  report.Line(std::to_string(members) + " member(s) tested, no errors");
}

}  // namespace

void RunArjCommand(const std::string& text, arc::Report& report) {
  const arc::ParsedLine line = arc::ParseLine(text, ArjGrammar());
  if (line.archive.empty()) throw Failure(ARCERR_NOT_FIND_ARC_FILE, "no archive name given");
  const std::string command = arc::UpperAscii(line.command);
  if (command == "X" || command == "E") {
    // X keeps paths unless -x0 is given; E never keeps them.
    Extract(line, command == "X" && line.switches.Number("x", 1) != 0, report);
  } else if (command == "T") {
    Test(line, report);
  } else {
    uint64_t original = 0, packed = 0;
    // Any command other than X, E or T lists the archive. The totals count what ListArj returns,
    // which leaves out volume labels.
    const auto entries = ListArj(arc::PosixPathOrFail(line.archive, ARCERR_NOT_FIND_ARC_FILE));
    for (const arc::EntryInfo& e : entries) {
      report.Member(e.name, e.original, e.packed, e.method);
      original += e.original;
      packed += e.packed;
    }
    report.Totals(entries.size(), original, packed);
  }
}

std::vector<arc::EntryInfo> ListArj(const std::string& posixPath) {
  ArjReader reader(posixPath);
  std::vector<arc::EntryInfo> out;
  ArjMember m;
  while (reader.Next(m))
    if (m.fileType != kVolumeLabel) out.push_back(InfoOf(m));
  return out;
}

// The mode is ignored, and the result is true whenever the walk ends, because damage or a CRC
// error throws a Failure instead.
bool CheckArj(const std::string& posixPath, int) {
  ArjReader reader(posixPath);
  arc::Progress progress(arc::Owner());
  ArjMember m;
  while (reader.Next(m)) Verify(reader, m, progress);
  return true;
}

}  // namespace unarj32
