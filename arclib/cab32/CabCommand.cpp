/*
 * Carries out a cabinet command line. After the line is parsed with the cabinet grammar, the
 * command word selects packing a new cabinet, extracting, making a self-extracting program, or,
 * for any other word, listing. Reading always goes through OpenCabinet. For a cabinet in a set, it
 * joins the cabinets that are present and hands back the members lying partly in absent ones
 * separately, as cut members. Extraction fails on those only when they are selected, listing shows
 * them, and checking counts any of them as a failure.
 */
#include "cab32/CabCommand.h"

#include "archives/ArchiverDll.h"
#include "cab32/CabSet.h"
#include "cab32/CabWriter.h"
#include "archive/ArchiveReader.h"
#include "text/Cp932.h"
#include "archive/Extractor.h"
#include "command/Failure.h"
#include "command/Progress.h"
#include "archive/SfxStub.h"
#include "os/Files.h"
#include "command/Sources.h"
#include "command/Switches.h"
#include "os/WinNames.h"
#include "cab32/CabGrammar.h"

namespace cab32 {

namespace {

using arc::Failure;
using arc::SwitchKind;


// Without -m the method is Z; the letter is compared in upper case, so -mz and -mn both work, and
// any other letter is refused.
bool Compression(const arc::ParsedLine& line) {
  const std::string m = arc::UpperAscii(line.switches.Text("m", "Z"));
  if (m == "Z") return true;
  if (m == "N") return false;
  throw Failure(ARCERR_NOT_SUPPORT, "compression -m" + line.switches.Text("m") + " is not supported (use -mz or -mn)");
}

void Pack(const arc::ParsedLine& line, arc::Report& report) {
  if (line.files.empty()) throw Failure(ARCERR_NOT_FILENAME, "no files to pack");
  const bool compress = Compression(line);
  arc::SourceRules rules;
  // -j drops directories from the stored names and -r lets wildcards descend; no entries are made
  // for directories themselves.
  rules.keepPaths = !line.switches.Has("j");
  rules.recurseWildcards = line.switches.Has("r");
  rules.directoryEntries = false;
  const std::vector<arc::SourceItem> items = arc::CollectSources(line.directory, line.files, rules);
  const std::string posix = arc::PosixPathOrFail(line.archive, ARCERR_NOT_FIND_ARC_FILE);
  arc::Progress progress(arc::Owner());
  progress.Open(line.archive);
  arc::Report members;
  // Member lines go into a separate Report so that the whole text can be trimmed before it is
  // added to the command's report.
  WriteCabinet(posix, line.archive, items, compress, progress, members);
  progress.End();
  // Adds the collected text without its last two characters, unless -q is given.
  if (!line.switches.Has("q")) report.Line(members.Text().substr(0, members.Text().size() - 2));
}

void Extract(const arc::ParsedLine& line, arc::Report& report) {
  const std::string posix = arc::PosixPathOrFail(line.archive, ARCERR_NOT_FIND_ARC_FILE);
  arc::ExtractRules rules;
  // Without a directory, files go to the current directory; overwriting happens only with -o.
  rules.destination = line.directory.empty() ? std::string(".") : arc::PosixPathOrFail(line.directory, ARCERR_MAKEDIRECTORY);
  rules.junkPaths = line.switches.Has("j");
  rules.overwrite = line.switches.Has("o");
  rules.patterns = line.files;
  arc::Progress progress(arc::Owner());
  progress.Open(line.archive);
  std::vector<CutMember> cut;
  const auto reader = OpenCabinet(posix, cut);
  arc::Extractor extractor(rules, progress, report);
  arc::ExtractMembers(*reader, extractor);
  progress.End();
  // Cut members are checked after extraction. Every whole member is written first, and then the
  // command fails on the first selected member that lies partly in a missing cabinet.
  for (const CutMember& m : cut)
    if (extractor.Selected(m.name)) throw Failure(ARCERR_HEADER_BROKEN, CutReason(m));
}

void MakeSfx(const arc::ParsedLine& line, arc::Report& report) {
  const std::string posix = arc::PosixPathOrFail(line.archive, ARCERR_NOT_FIND_ARC_FILE);
  // The program carries one cabinet and unpacks no set.
  if (IsOfSet(posix))
    throw Failure(ARCERR_NOT_SUPPORT, line.archive + " is one of a set of cabinets, which a self-extracting program cannot hold");
  // CheckCab also fails on a cabinet with cut members, which the set test above has already turned
  // away.
  if (!CheckCab(posix, 0)) throw Failure(ARCERR_NOT_ARC_FILE, "not a sound cabinet: " + line.archive);
  const std::string program = arc::SfxProgramName(line.archive, line.directory);
  // The stub is read from cabsfx.dat in the library's own directory.
  arc::WriteSfxProgram(arc::LibraryDirectory() + "/cabsfx.dat", posix,
                       arc::PosixPathOrFail(program, ARCERR_CANNOT_WRITE), program);
  report.Line("Made the self-extracting program " + program);
}

void List(const arc::ParsedLine& line, arc::Report& report) {
  uint64_t total = 0;
  const auto entries = ListCab(arc::PosixPathOrFail(line.archive, ARCERR_NOT_FIND_ARC_FILE));
  for (const arc::EntryInfo& e : entries) {
    report.Member(e.name, e.original, e.packed);
    total += e.original;
  }
  // Only the original sizes are summed, and the sum is passed for both totals.
  report.Totals(entries.size(), total, total);
}

}  // namespace

void RunCabCommand(const std::string& text, arc::Report& report) {
  const arc::ParsedLine line = arc::ParseLine(text, CabGrammar());
  // Every command needs an archive name, so it is checked before the command word.
  if (line.archive.empty()) throw Failure(ARCERR_NOT_FIND_ARC_FILE, "no archive name given");
  const std::string command = arc::UpperAscii(line.command);
  // The command word is matched without regard to case; any other word, including none, lists.
  if (command == "-A")
    Pack(line, report);
  else if (command == "-X")
    Extract(line, report);
  else if (command == "-F")
    MakeSfx(line, report);
  else
    List(line, report);
}

std::vector<arc::EntryInfo> ListCab(const std::string& posixPath) {
  std::vector<CutMember> cut;
  const auto reader = OpenCabinet(posixPath, cut);
  std::vector<arc::EntryInfo> entries = arc::ListMembers(*reader, "CAB");
  // Members of the set whose data is partly in a cabinet not there are
  // still members: listed with the sizes the cabinets give.
  for (const CutMember& m : cut) {
    arc::EntryInfo e;
    // Cut members get the size the cabinets give, used as both the original and the packed size.
    e.name = arc::Cp932ForReport(m.name);
    e.original = e.packed = m.size;
    e.attributes = FILE_ATTRIBUTE_ARCHIVE;
    e.method = "CAB";
    entries.push_back(e);
  }
  // Backslashes are applied last, so both the members libarchive lists and the cut ones get
  // Windows separators.
  for (arc::EntryInfo& e : entries) e.name = arc::WithBackslashes(e.name);
  return entries;
}

bool CheckCab(const std::string& posixPath, int) {
  std::vector<CutMember> cut;
  const auto reader = OpenCabinet(posixPath, cut);
  // The mode is ignored; a cabinet counts as sound only when every member checks out and none lies
  // partly in a missing cabinet.
  return arc::CheckMembers(*reader) && cut.empty();
}

}  // namespace cab32
