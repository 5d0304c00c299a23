/*
 * Carries out ZIP32J.DLL's commands: -A repairs a self-extracting program's offsets, and every
 * other line is parsed by ZipGrammar and packed. Pack rebuilds the archive through one ZipWriter.
 * Each existing member, read back through libarchive and paired with its central record for
 * Windows attributes, is dropped when deleted, replaced by the named file, or copied. Named files
 * not met on the way are appended afterwards unless freshening. byName and done tie the two passes
 * together so that an item found by name is written at most once.
 */
#include <cerrno>
#include <cstring>
#include <map>

#include "archives/ArchiverDll.h"
#include "archive/ArchiveReader.h"
#include "text/Cp932.h"
#include "command/Failure.h"
#include "archive/FileFeed.h"
#include "command/Progress.h"
#include "command/Sources.h"
#include "command/Switches.h"
#include "text/Wildcard.h"
#include "os/EntryNames.h"
#include "os/Files.h"
#include "os/WinNames.h"
#include "zip/CentralMatch.h"
#include "zip/ZipGrammar.h"
#include "zip/ZipCommands.h"
#include "zip/ZipDirectory.h"
#include "zip/ZipWriter.h"

namespace zip {

namespace {

using arc::Failure;
using arc::SwitchKind;


// "-A program": the rest of the line is the program's path.
bool AdjustPath(const std::string& line, std::string& path) {
  // -A must be the first word, case as given, and followed by a blank or the line's end; "-Ax" is
  // not it.
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos || line.compare(start, 2, "-A") != 0) return false;
  if (start + 2 < line.size() && line[start + 2] != ' ' && line[start + 2] != '\t') return false;
  // The path starts one character after -A. Blanks are trimmed and one pair of surrounding quotes
  // is removed, so ` -A "a b.exe" ` gives a b.exe. An empty path still answers true, and
  // RunZipCommand refuses it.
  path = start + 2 < line.size() ? line.substr(start + 3) : std::string();
  while (!path.empty() && (path.back() == ' ' || path.back() == '\t')) path.pop_back();
  const size_t first = path.find_first_not_of(" \t");
  path = first == std::string::npos ? std::string() : path.substr(first);
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
  return true;
}

// Member names are looked up in byName and written back without their trailing slashes.
std::string Trimmed(std::string name) {
  while (!name.empty() && name.back() == '/') name.pop_back();
  return name;
}


void Pack(const arc::ParsedLine& line, arc::Report& report) {
  const std::string command = arc::UpperAscii(line.command);
  // -D deletes and -F freshens; freshening also implies the newer-only rule of u.
  const bool remove = command == "-D", freshen = command == "-F";
  const bool update = line.switches.Has("u") || freshen;
  if (line.archive.empty()) throw Failure(ARCERR_NOT_FIND_ARC_FILE, "no archive name given");
  if (line.files.empty()) throw Failure(ARCERR_NOT_FILENAME, "no files named");
  // The level defaults to -1, and only its upper bound is checked here.
  const int level = line.switches.Number("", -1, -1);
  if (level > 9) throw Failure(ARCERR_COMMAND_NAME, "compression level out of range");
  const std::string posix = arc::PosixPathOrFail(line.archive, ARCERR_NOT_FIND_ARC_FILE);
  const bool existing = arc::Exists(posix);
  // Deleting and freshening need an existing archive; the other commands create one.
  if ((remove || freshen) && !existing) throw Failure(ARCERR_NOT_FIND_ARC_FILE, "cannot find the archive " + line.archive);

  std::vector<arc::SourceItem> items;
  if (!remove) {
    arc::SourceRules rules;
    rules.keepPaths = !line.switches.Has("j");
    rules.recurseWildcards = line.switches.Has("r");
    rules.expandDirectories = line.switches.Has("r");
    rules.directoryEntries = !line.switches.Has("D");
    rules.wildcardClasses = true;
    items = arc::CollectSources(line.directory, line.files, rules);
  }
  std::map<std::string, size_t> byName;
  // emplace keeps the first item of duplicate names, so only that item can be matched against
  // existing members.
  for (size_t i = 0; i < items.size(); ++i) byName.emplace(items[i].name, i);
  // Marks items written, or passed over, while existing members are copied, so the final pass
  // appends only the rest.
  std::vector<bool> done(items.size(), false);

  arc::Progress progress(arc::Owner());
  progress.Open(line.archive);
  ZipWriter writer(posix, line.archive, level);
  uint64_t total = 0, members = 0, changed = 0;
  time_t newest = 0;
  // Writes one file or directory as a new member and reports its sizes when the writer finishes
  // it; total counts only bytes fed from files.
  auto add = [&](const arc::SourceItem& item) {
    arc::EntryInfo info;
    info.name = arc::Cp932ForReport(item.name);
    info.original = item.directory ? 0 : static_cast<uint64_t>(item.status.size);
    info.mtime = item.status.mtime;
    info.directory = item.directory;
    progress.Begin(item.shownName, info.name, info);
    ZipMember member;
    member.name = item.name;
    member.directory = item.directory;
    member.mode = item.status.permissions;
    member.windowsAttributes = item.status.windowsAttributes;
    member.mtime = item.status.mtime;
    member.size = info.original;
    const std::string shown = info.name + (item.directory ? "/" : "");
    writer.Begin(member, [&report, shown](uint64_t original, uint64_t compressed) {
      report.Member(shown, original, compressed, "added");
    });
    if (!item.directory)
      total += arc::FeedFile(item, progress, [&](const uint8_t* data, size_t size) { writer.Write(data, size); });
    writer.End();
    newest = std::max(newest, item.status.mtime);
    ++members;
    ++changed;
  };
  if (existing) {
    // Kept members keep the attributes of where they were made.
    const CentralDirectory dir = ReadCentralDirectory(posix);
    CentralMatch central(dir);
    arc::ArchiveReader reader(posix, arc::ReadFormat::Zip);
    while (archive_entry* entry = reader.Next()) {
      // record is null when no central record pairs with this entry, leaving the default Windows
      // attributes.
      const CentralEntry* record = central.Next(entry);
      const std::string name = Trimmed(arc::ArchiveReader::NameOf(entry));
      const std::string shown = arc::Cp932ForReport(name);
      if (remove) {
        bool hit = false;
        // Patterns are matched against the CP932 name. A deleted member counts as a change and is
        // not copied.
        for (const std::string& pattern : line.files)
          hit = hit || arc::MatchWildcard(pattern, shown, true);
        if (hit) {
          report.Line("deleting: " + shown);
          ++changed;
          continue;
        }
      }
      const auto it = byName.find(name);
      // A member is replaced when it is named, not yet handled, and either no update is asked or
      // the file is newer. With -u and equal times the member is copied, and its item is marked
      // done below so it is not appended.
      if (it != byName.end() && !done[it->second] &&
          (!update || items[it->second].status.mtime > archive_entry_mtime(entry))) {
        done[it->second] = true;
        add(items[it->second]);
        continue;
      }
      if (it != byName.end()) done[it->second] = true;
      ZipMember kept;
      kept.name = name;
      kept.directory = archive_entry_filetype(entry) == AE_IFDIR;
      kept.mode = archive_entry_perm(entry);
      if (record != nullptr) kept.windowsAttributes = WindowsAttributesOf(*record);
      kept.mtime = archive_entry_mtime(entry);
      // A member of unknown size may be large: it gets ZIP64 sizes.
      kept.size = archive_entry_size_is_set(entry) ? static_cast<uint64_t>(archive_entry_size(entry)) : UINT64_MAX;
      kept.symlink = archive_entry_filetype(entry) == AE_IFLNK;
      writer.Begin(kept, nullptr);
      // A symbolic link's target is written as the member's data.
      if (kept.symlink) {
        std::string target;
        if (arc::EntrySymlinkUtf8(entry, target)) writer.Write(target.data(), target.size());
      } else {
        reader.ReadData([&](const void* block, size_t size) { writer.Write(block, size); });
      }
      writer.End();
      newest = std::max(newest, archive_entry_mtime(entry));
      ++members;
    }
  }
  // Freshening appends no new members.
  if (!freshen)
    for (size_t i = 0; i < items.size(); ++i)
      if (!done[i]) add(items[i]);
  // Checked before Commit, so a deletion that matches nothing fails before the writer is
  // committed.
  if (remove && changed == 0) throw Failure(ARCERR_NOT_FILENAME, "no member matches the names to delete");
  const uint64_t size = writer.Commit();
  progress.End();
  // -o gives the archive the newest member time written; 0 means no member was written.
  if (line.switches.Has("o") && newest != 0) arc::SetModifiedTime(posix, newest);
  report.Totals(members, total, size);
}

}  // namespace

// -A is handled before the grammar parses the line, so the rest of the line is taken as the path
// as it stands.
void RunZipCommand(const std::string& text, arc::Report& report) {
  std::string program;
  if (AdjustPath(text, program)) {
    if (program.empty()) throw Failure(ARCERR_NOT_FIND_ARC_FILE, "no program named for -A");
    AdjustOffsets(arc::PosixPathOrFail(program, ARCERR_NOT_FIND_ARC_FILE), program, report);
    return;
  }
  Pack(arc::ParseLine(text, ZipGrammar()), report);
}

}  // namespace zip
