/*
 * Writes selected archive members under a destination directory, one at a time, after checking
 * each name against the pattern list and SafeMemberPath. A file goes through a temporary file that
 * is committed only when whole. A hard link is copied from a file this run wrote earlier; symbolic
 * links and special files are skipped. Refused and skipped counts are kept across calls, and
 * Finish throws on them after reporting totals. ExtractMembers connects this to an ArchiveReader,
 * classing each member from its libarchive entry and giving Extract a reader that checks the CRC.
 */
#include "archive/Extractor.h"

#include <cerrno>
#include <cstring>

#include "archives/ArchiverDll.h"
#include "archive/ArchiveReader.h"
#include "archive/DosAttributes.h"
#include "text/Cp932.h"
#include "command/Failure.h"
#include "archive/SafePath.h"
#include "os/EntryNames.h"
#include "os/Files.h"
#include "os/TempFile.h"
#include "text/Wildcard.h"
#include "os/WinNames.h"

namespace arc {

namespace {

// The bytes of a file this run wrote, for a hard link to it.
void ReadFile(const std::string& path, const std::string& shown, const std::function<void(const void*, size_t)>& sink) {
  const ScopedFd in(OpenForReading(path, false));
  std::vector<char> buffer(1 << 16);
  for (;;) {
    // A file that cannot be opened is reported as a read error on the first pass.
    const int64_t n = in.IsOpen() ? ReadSome(in.Get(), buffer.data(), buffer.size()) : -1;
    if (n < 0) throw Failure(ARCERR_CANNOT_READ, "cannot read " + shown + ": " + ErrorText(errno));
    if (n == 0) return;
    sink(buffer.data(), static_cast<size_t>(n));
  }
}

}  // namespace

Extractor::Extractor(const ExtractRules& rules, Progress& progress, Report& report)
    : rules_(rules), progress_(progress), report_(report) {}

bool Extractor::Selected(const std::string& nameUtf8) const {
  if (rules_.patterns.empty()) return true;
  // Name and pattern are both put in backslash form, and the name also in code page 932, so
  // patterns may use either slash.
  const std::string name = WithBackslashes(Cp932ForReport(nameUtf8));
  const std::string base = SplitPath(name).back();
  for (const std::string& raw : rules_.patterns) {
    const std::string pattern = WithBackslashes(raw);
    if (MatchWildcard(pattern, name, rules_.patternClasses)) return true;
    // A pattern without a directory also picks members by their bare name.
    if (SplitPath(pattern).size() == 1 && MatchWildcard(pattern, base, rules_.patternClasses)) return true;
  }
  return false;
}

void Extractor::Refuse(const MemberToExtract& member, const std::string& reason) {
  ++refused_;
  report_.Line("Refused: " + Cp932ForReport(member.name) + " (" + reason + ")");
}

bool Extractor::Destination(const MemberToExtract& member, std::string& path) {
  std::vector<std::string> parts;
  std::string reason;
  const bool dir = member.kind == MemberToExtract::Kind::Directory;
  std::string root;
  const bool safe = SafeMemberPath(member.name, parts, reason, &root);
  // Each distinct root that SafeMemberPath strips is reported only once in a run.
  if (!root.empty() && rootsShown_.insert(root).second) report_.Line(RootRemovedLine(Cp932ForReport(root)));
  if (!safe) {
    // "./" names the destination itself: nothing to make.
    if (!(dir && parts.empty() && reason == kEmptyName)) Refuse(member, reason);
    return false;
  }
  // With junkPaths, only the last part is kept and directories are not made.
  if (rules_.junkPaths) {
    if (dir) return false;
    parts = {parts.back()};
  }
  if (!MakeDirectories(rules_.destination, parts, dir, path, reason)) {
    Refuse(member, reason);
    return false;
  }
  return true;
}

void Extractor::Extract(const MemberToExtract& member, const DataReader& data) {
  using Kind = MemberToExtract::Kind;
  if (member.kind == Kind::Link || member.kind == Kind::Other) {
    report_.Line("Skipped: " + Cp932ForReport(member.name) + " (link or special file)");
    ++skipped_;
    return;
  }
  std::string path;
  if (!Destination(member, path)) return;
  if (member.kind == Kind::Directory) return;
  const std::string shown = Cp932ForReport(member.name);
  FileStatus st;
  if (StatusOf(path, st, false)) {
    if (st.IsDirectory()) {
      Refuse(member, "a directory of that name exists");
      return;
    }
    // An existing file is kept unless overwrite is on. With newerOnly it is also kept when the
    // member is not newer, equal times included.
    if (!rules_.overwrite || (rules_.newerOnly && member.info.mtime <= st.mtime)) {
      report_.Line("Skipped: " + shown + " (exists)");
      return;
    }
  }
  // A hard link is made as a copy of the file it names: no links are made.
  DataReader copy;
  if (member.kind == Kind::HardLink) {
    std::string from;
    // Checked before any file is opened, so a link to nothing leaves nothing behind.
    if (!WrittenBefore(member.linkTarget, from)) {
      Refuse(member, "hard link to a file not extracted before it");
      return;
    }
    copy = [from, target = Cp932ForReport(member.linkTarget)](const std::function<void(const void*, size_t)>& sink) {
      ReadFile(from, target, sink);
    };
  }
  progress_.Begin(shown, Cp932ForReport(path), member.info);
  TempFile out;
  if (!out.Open(path, member.mode & 0777))
    throw WriteFailure(shown);
  uint64_t written = 0;
  bool endsInHole = false;
  (copy ? copy : data)([&](const void* block, size_t size) {
    // A hole of a sparse member (no data) stays a hole in the file.
    endsInHole = block == nullptr;
    if (block == nullptr ? !SkipAhead(out.Fd(), size) : !WriteAll(out.Fd(), block, size))
      throw WriteFailure(shown);
    written += size;
    progress_.Step(written);
  });
  // A trailing hole was only skipped over, so the length is set explicitly. For example, 4,096
  // bytes of data then a hole of 8,192 gives 12,288.
  if (endsInHole && !Truncate(out.Fd(), written))
    throw WriteFailure(shown);
  if (member.info.mtime != 0) SetModifiedTime(out.Fd(), member.info.mtime);
  if (!out.Commit()) throw WriteFailure(shown);
  // The file is whole: a failure here leaves it without its attributes,
  // which the report says, but not without its bytes.
  const uint8_t attributes = member.dosAttributes | ((member.mode & 0200) == 0 ? kDosReadOnly : 0);
  // Attributes are only set when read-only, hidden or system is present.
  if ((attributes & (kDosReadOnly | kDosHidden | kDosSystem)) != 0 && !SetDosAttributes(path, attributes))
    report_.Line("Warning: cannot give " + shown + " its attributes: " + ErrorText(errno));
  // Recorded so that a later hard link can copy this file.
  written_.insert(path);
  ++files_;
  original_ += written;
  packed_ += member.info.packed;
  report_.Member(shown, written, member.info.packed);
}

bool Extractor::WrittenBefore(const std::string& nameUtf8, std::string& path) {
  std::vector<std::string> parts;
  std::string reason;
  if (!SafeMemberPath(nameUtf8, parts, reason)) return false;
  if (rules_.junkPaths) parts = {parts.back()};
  path = rules_.destination;
  // The path must equal the one MakeDirectories gave, since it is looked up in written_ as an
  // exact string.
  for (const std::string& part : parts) path += (path.empty() || path.back() != '/') ? "/" + part : part;
  FileStatus st;
  // Only a file this run wrote, still a plain file: never one the user had.
  return written_.count(path) != 0 && StatusOf(path, st, false) && st.IsRegular();
}

void Extractor::Finish() {
  // Totals are reported before any failure is thrown, so they appear either way.
  report_.Totals(files_, original_, packed_);
  if (refused_ > 0)
    throw Failure(ARCERR_CANNOT_WRITE, std::to_string(refused_) + " member(s) refused (each named above with "
                                                                  "the reason)");
  // Not everything asked for was made: the result must not say success.
  if (skipped_ > 0)
    throw Failure(ARCERR_NOT_SUPPORT, std::to_string(skipped_) + " link(s) or special file(s) not extracted: "
                                                                 "links are not created");
}

void ExtractMembers(ArchiveReader& reader, Extractor& extractor, const std::function<bool(size_t, uint32_t&)>& crcs,
                    const MoreOfMember& more) {
  for (size_t index = 0; archive_entry* entry = reader.Next(); ++index) {
    MemberToExtract m;
    m.name = ArchiveReader::NameOf(entry);
    // more may fill further fields, such as dosAttributes, before selection.
    if (more) more(entry, m);
    if (!extractor.Selected(m.name)) continue;
    // Encryption and a missing kind are checked only for selected members.
    RefuseUnreadable(entry);
    m.info.name = Cp932ForReport(m.name);
    m.info.original = archive_entry_size_is_set(entry) ? static_cast<uint64_t>(archive_entry_size(entry)) : 0;
    m.info.packed = m.info.original;
    m.info.mtime = archive_entry_mtime(entry);
    // A permission of 0 becomes 0644, so a member without a mode is still readable.
    m.mode = archive_entry_perm(entry) == 0 ? 0644 : (archive_entry_perm(entry) & 0777);
    std::string linkTarget;
    // A pax hard link may carry the file's data itself: that is the file.
    const bool hardlink = EntryHardlinkUtf8(entry, linkTarget) && m.info.original == 0;
    switch (archive_entry_filetype(entry)) {
      case AE_IFREG:
        m.kind = hardlink ? MemberToExtract::Kind::HardLink : MemberToExtract::Kind::File;
        break;
      case AE_IFDIR:
        m.kind = MemberToExtract::Kind::Directory;
        break;
      case AE_IFLNK:
        m.kind = MemberToExtract::Kind::Link;
        break;
      default:
        m.kind = hardlink ? MemberToExtract::Kind::HardLink : MemberToExtract::Kind::Other;
        break;
    }
    if (hardlink) m.linkTarget = linkTarget;
    // index counts every member, selected or not, so the CRC lookup keeps the archive's order.
    extractor.Extract(m, [&](const std::function<void(const void*, size_t)>& sink) {
      ReadChecked(reader, index, m.name, crcs, sink, true);
    });
  }
  extractor.Finish();
}

}  // namespace arc
