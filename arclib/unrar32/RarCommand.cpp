/*
 * Serves UNRAR32 command lines over arc::ArchiveReader. RunRarCommand parses the line: -L lists,
 * -T checks every member and then lists, and any other command extracts under rules taken from the
 * switches. Each checking or extracting pass runs inside OverVolumes. OverVolumes gathers the
 * volume set with RarVolumes, opens one reader over all of it, and gives the pass a CRC lookup
 * built from the RAR 4 headers. If a member runs past the last volume, the resulting CutShort is
 * rethrown as a Failure that names the missing next volume.
 */
#include "unrar32/RarCommand.h"
#include "unrar32/RarHeaders.h"

#include <functional>
#include <memory>
#include <optional>

#include "archives/ArchiverDll.h"
#include "archive/ArchiveReader.h"
#include "text/Cp932.h"
#include "archive/Extractor.h"
#include "command/Failure.h"
#include "command/Progress.h"
#include "command/Switches.h"
#include "os/WinNames.h"
#include "unrar32/RarGrammar.h"

namespace unrar32 {

namespace {

using arc::Failure;
using arc::SwitchKind;


// Looks up the recorded CRC of a member by its place in the archive.
arc::CrcLookup CrcsOf(const std::vector<std::string>& volumes) {
  // Shared so every copy of the returned lookup uses one vector, which lives on after CrcsOf
  // returns. Rar4FileCrcs gives an empty vector when any volume is not RAR 4, and then every
  // lookup answers false.
  auto crcs = std::make_shared<std::vector<std::optional<uint32_t>>>(Rar4FileCrcs(volumes));
  return [crcs](size_t index, uint32_t& crc) {
    // False past the end, or for a member split into the next volume, which has no whole-file CRC
    // recorded.
    if (index >= crcs->size() || !(*crcs)[index]) return false;
    crc = *(*crcs)[index];
    return true;
  };
}

// With no slash, rfind gives npos and npos + 1 wraps to 0, so "b.rar" stays "b.rar"; "a/b.rar"
// gives "b.rar".
std::string FileNamePart(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Runs a pass over the archive and the volumes beside it; a member cut
// short at the end of the last volume there gets the name of the missing one.
void OverVolumes(const std::string& posix, const std::function<void(arc::ArchiveReader&, const arc::CrcLookup&)>& pass) {
  const std::vector<std::string> volumes = RarVolumes(posix);
  arc::ArchiveReader reader(volumes, arc::ReadFormat::Rar);
  try {
    pass(reader, CrcsOf(volumes));
  } catch (const arc::CutShort& f) {
    // The index of the volume after the last one found: 3 volumes from x.part1.rar give
    // x.part4.rar, and x.rar, x.r00, x.r01 give x.r02.
    throw Failure(f.Code(), std::string(f.what()) + ": it continues in the next volume " +
                                arc::Cp932ForReport(FileNamePart(NextVolumeName(posix, volumes.size()))) +
                                ", which is not there, or the archive is cut short");
  }
}

}  // namespace

void RunRarCommand(const std::string& text, arc::Report& report) {
  const arc::ParsedLine line = arc::ParseLine(text, RarGrammar());
  if (line.archive.empty()) throw Failure(ARCERR_NOT_FIND_ARC_FILE, "no archive name given");
  const std::string posix = arc::PosixPathOrFail(line.archive, ARCERR_NOT_FIND_ARC_FILE);
  // Upper-cased so that -l and -t match as well.
  const std::string command = arc::UpperAscii(line.command);
  if (command == "-L" || command == "-T") {
    // The check runs first, so a damaged archive throws before any member line is reported.
    if (command == "-T") OverVolumes(posix, [&](arc::ArchiveReader& r, const arc::CrcLookup& crcs) { arc::CheckAllMembers(r, crcs); });
    uint64_t total = 0;
    const auto entries = ListRar(posix);
    for (const arc::EntryInfo& e : entries) {
      report.Member(e.name, e.original, e.packed);
      total += e.original;
    }
    report.Totals(entries.size(), total, total);
    return;
  }
  arc::ExtractRules rules;
  rules.destination = line.directory.empty() ? std::string(".") : arc::PosixPathOrFail(line.directory, ARCERR_MAKEDIRECTORY);
  // Any command other than -E, such as -X, keeps the stored paths.
  rules.junkPaths = command == "-E";
  // -y overwrites everything, with or without -u; -u alone overwrites only with newer members;
  // with neither switch, existing files are kept.
  rules.overwrite = line.switches.Has("y") || line.switches.Has("u");
  rules.newerOnly = !line.switches.Has("y") && line.switches.Has("u");
  rules.patterns = line.files;
  arc::Progress progress(arc::Owner());
  progress.Open(line.archive);
  arc::Extractor extractor(rules, progress, report);
  // Run inside OverVolumes so that a member cut short names the missing volume.
  OverVolumes(posix, [&](arc::ArchiveReader& r, const arc::CrcLookup& crcs) { arc::ExtractMembers(r, extractor, crcs); });
  progress.End();
}

std::vector<arc::EntryInfo> ListRar(const std::string& posixPath) {
  // Opened directly, not through OverVolumes, so a cut-short member is not renamed here.
  arc::ArchiveReader reader(RarVolumes(posixPath), arc::ReadFormat::Rar);
  std::vector<arc::EntryInfo> entries = arc::ListMembers(reader, "RAR");
  // Names are shown with backslashes, e.g. "dir/a.txt" becomes "dir\a.txt".
  for (arc::EntryInfo& e : entries) e.name = arc::WithBackslashes(e.name);
  return entries;
}

bool CheckRar(const std::string& posixPath, int) {
  OverVolumes(posixPath, [&](arc::ArchiveReader& r, const arc::CrcLookup& crcs) { arc::CheckAllMembers(r, crcs); });
  return true;  // a damaged archive throws: the entry answers false
}

}  // namespace unrar32
