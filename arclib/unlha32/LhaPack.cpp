// a, u, f and d: a new archive is written beside the old one, unchanged
// members copied as they are, and put in its place only when complete.

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>

#include "archives/ArchiverDll.h"
#include "archive/DosAttributes.h"
#include "os/Files.h"
#include "text/Cp932.h"
#include "command/Failure.h"
#include "archive/FileFeed.h"
#include "filters/OrderedWork.h"
#include "command/Progress.h"
#include "command/Sources.h"
#include "os/TempFile.h"
#include "os/ThreadOwned.h"
#include "text/Wildcard.h"
#include "os/WinNames.h"
#include "unlha32/LhaCommand.h"
#include "unlha32/LhaFiles.h"

namespace unlha32 {

namespace {

using arc::Failure;

std::string Key(const std::string& cp932) { return arc::UpperAscii(arc::WithBackslashes(cp932)); }

bool Excluded(const std::vector<std::string>& patterns, const std::string& nameCp932) {
  const std::string name = arc::WithBackslashes(nameCp932);
  for (const std::string& p : patterns)
    if (arc::MatchWildcard(arc::WithBackslashes(p), name) ||
        arc::MatchWildcard(arc::WithBackslashes(p), arc::SplitPath(name).back()))
      return true;
  return false;
}

// Writes a new archive beside the old one and renames it into place.
class Rewrite {
 public:
  Rewrite(const std::string& posix, const std::string& shown, const lha::WriterOptions& options)
      : posix_(posix), shown_(shown) {
    if (!temp_.Open(posix, 0666))
      throw Failure(ARCERR_TMP_OPEN, "cannot create a file beside " + shown + ": " + arc::ErrorText(errno));
    sink_ = std::make_unique<DescriptorSink>(temp_.Fd());
    writer_ = std::make_unique<lha::LhaWriter>(*sink_, options);
  }
  lha::LhaWriter& Writer() { return *writer_; }
  void Check(lha::Result r, const std::string& what) {
    if (r == lha::Result::Ok) return;
    if (sink_->Error() != 0) ThrowWriteFailure(sink_->Error());
    throw Failure(ResultCode(r), what + ": " + lha::ResultText(r));
  }
  uint64_t Commit() {
    Check(writer_->Finish(), "cannot finish " + shown_);
    if (!sink_->Flush()) ThrowWriteFailure(sink_->Error());
    const uint64_t size = writer_->Size();
    if (!temp_.Commit()) ThrowWriteFailure(errno);
    return size;
  }

 private:
  [[noreturn]] void ThrowWriteFailure(int error) {
    throw Failure(arc::WriteErrorCode(error), "cannot write " + shown_ + ": " + arc::ErrorText(error));
  }

  std::string posix_, shown_;
  arc::TempFile temp_;
  std::unique_ptr<DescriptorSink> sink_;
  std::unique_ptr<lha::LhaWriter> writer_;
};

// The header level -h asks for. Members are written with level-2 headers
// whatever it says, and their sizes stay 32-bit at every level: the writer
// can give a level-2 header the 64-bit sizes of extended header 0x42, but
// lhasa and 7-Zip do not read it and would unpack such a member short.
int HeaderLevel(const arc::ParsedLine& line) { return line.switches.Number("h", 2); }

lha::WriterOptions Options(const arc::ParsedLine& line) {
  lha::WriterOptions o;
  const int method = line.switches.Number("o", -1);
  if (method == 6) o.method = lha::Method::Lh6;
  if (method == 7) o.method = lha::Method::Lh7;
  o.storeOnly = line.switches.Number("z", 0) > 0;
  o.sizes64 = false;
  return o;
}

// Files of 4 GiB or more are refused while the list is
// read, before anything is compressed.
void RefuseTooLarge(const arc::ParsedLine& line, const std::vector<arc::SourceItem>& items) {
  const int level = HeaderLevel(line);
  for (const arc::SourceItem& item : items)
    if (!item.directory && static_cast<uint64_t>(item.status.size) > UINT32_MAX) {
      if (level == 0 || level == 1)
        throw Failure(ARCERR_NOT_SUPPORT, "cannot add " + item.shownName + ": a file of 4 GiB or more does not fit a level-" +
                                              std::to_string(level) + " header (-h" + std::to_string(level) + ")");
      throw Failure(ARCERR_NOT_SUPPORT, "cannot add " + item.shownName +
                                            ": a file of 4 GiB or more, which other LHA readers would unpack short");
    }
}

// Files up to this size are read whole and compressed on a worker while
// the next ones are read; larger ones are streamed through the writer as
// they are read, after everything before them is written.
constexpr uint64_t kAheadUpTo = 4u << 20;

// The packer of the calling worker thread, made once per thread and per
// method.
lha::MemberPacker& ThreadPacker(const lha::WriterOptions& options) {
  auto& packer = arc::ThreadOwned<std::unique_ptr<lha::MemberPacker>>();
  if (!packer || packer->Options().method != options.method || packer->Options().storeOnly != options.storeOnly)
    packer = std::make_unique<lha::MemberPacker>(options);
  return *packer;
}

// The attribute byte as Windows gives it (read-only, hidden, system,
// archive); where only permission bits are kept, archive for a file and
// read-only from the write bit.
uint8_t DosAttributes(const arc::SourceItem& item) {
  if (arc::HasDosAttributes(item.status)) return arc::DosAttributeByte(item.status.windowsAttributes, item.directory);
  uint8_t a = item.directory ? arc::kDosDirectory : arc::kDosArchive;
  if ((item.status.permissions & 0200) == 0) a |= arc::kDosReadOnly;
  return a;
}

// With Windows attributes, the Unix mode that stands for them too: readers
// on Unix (lhasa) show and apply no MS-DOS attributes, only a mode.
uint16_t UnixMode(const arc::SourceItem& item, uint8_t dosAttributes) {
  return arc::HasDosAttributes(item.status) ? arc::UnixModeOfDos(dosAttributes, item.directory) : 0;
}

}  // namespace

void Pack(const arc::ParsedLine& line, char command, arc::Report& report) {
  if (line.files.empty()) throw Failure(ARCERR_NOT_FILENAME, "no files to pack");
  arc::SourceRules rules;
  rules.keepPaths = line.switches.Number("x", 1) != 0;
  rules.recurseWildcards = line.switches.Number("r", 0) > 0;
  std::vector<arc::SourceItem> items = arc::CollectSources(line.directory, line.files, rules);
  const std::vector<std::string> excluded = line.switches.All("jx");
  // Names in the archive: code page 932 with backslashes.
  std::vector<std::string> names;
  std::map<std::string, size_t> byKey;
  std::vector<arc::SourceItem> kept;
  for (const arc::SourceItem& item : items) {
    std::string cp932;
    if (!arc::ToCp932(item.name, cp932))
      throw Failure(ARCERR_NOT_FILENAME, "the name " + item.shownName + " cannot be stored in code page 932");
    cp932 = arc::WithBackslashes(cp932);
    if (Excluded(excluded, cp932)) continue;
    byKey.emplace(Key(cp932), kept.size());
    kept.push_back(item);
    names.push_back(cp932);
  }
  RefuseTooLarge(line, kept);
  const bool replaceAlways = command == 'A' || line.switches.Number("c", 0) > 0;
  const std::string posix = arc::PosixPathOrFail(line.archive, ARCERR_NOT_FIND_ARC_FILE);
  const bool existing = arc::Exists(posix);
  if (command == 'F' && !existing) throw Failure(ARCERR_NOT_FIND_ARC_FILE, "cannot find the archive " + line.archive);

  arc::Progress progress(arc::Owner());
  progress.Open(line.archive);
  const lha::WriterOptions options = Options(line);
  Rewrite out(posix, line.archive, options);
  // Members are independent: small ones are compressed on every core and
  // written in their order, byte for byte what one core writes. Last, so
  // that its workers stop before what they use goes.
  arc::OrderedWork work;
  std::vector<bool> done(kept.size(), false);
  uint64_t members = 0, original = 0, packed = 0;
  auto written = [&](size_t i, const lha::AddResult& result) {
    const arc::SourceItem& item = kept[i];
    ++members;
    original += result.originalSize;
    packed += result.compressedSize;
    report.Member(names[i] + (item.directory ? "\\" : ""), result.originalSize, result.compressedSize, result.method);
  };
  auto add = [&](size_t i) {
    const arc::SourceItem& item = kept[i];
    done[i] = true;
    lha::MemberInfo info;
    info.name = names[i];
    info.directory = item.directory;
    info.unixTime = static_cast<uint32_t>(item.status.mtime);
    info.dosAttributes = DosAttributes(item);
    info.unixMode = UnixMode(item, info.dosAttributes);
    info.expectedSize = item.directory ? 0 : static_cast<uint64_t>(item.status.size);
    arc::EntryInfo entry;
    entry.name = names[i];
    entry.original = item.directory ? 0 : static_cast<uint64_t>(item.status.size);
    entry.mtime = item.status.mtime;
    entry.directory = item.directory;
    progress.Begin(item.shownName, names[i], entry);
    if (!item.directory && info.expectedSize <= kAheadUpTo) {
      auto job = std::make_shared<std::pair<std::vector<uint8_t>, lha::PackedMember>>();
      job->first.reserve(static_cast<size_t>(info.expectedSize));
      arc::FeedFile(item, progress, [&job](const uint8_t* data, size_t size) {
        job->first.insert(job->first.end(), data, data + size);
      });
      job->second.info = info;
      auto status = std::make_shared<lha::Result>(lha::Result::Ok);
      work.Submit(
          [job, status, options] {
            *status = ThreadPacker(options).Pack(job->second.info, job->first, &job->second);
            std::vector<uint8_t>().swap(job->first);
          },
          [&, job, status, i] {
            out.Check(*status, "cannot add " + kept[i].shownName);
            lha::AddResult result;
            out.Check(out.Writer().AddPacked(job->second, &result), "cannot add " + kept[i].shownName);
            written(i, result);
          });
      return;
    }
    work.Drain();
    lha::AddResult result;
    if (item.directory) {
      out.Check(out.Writer().AddMember(info, std::span<const uint8_t>(), &result), "cannot add " + item.shownName);
    } else {
      StdFile file(item.posixPath, "rb");
      if (file.Get() == nullptr)
        throw Failure(ARCERR_FILE_OPEN, "cannot read the file " + item.shownName + ": " + arc::ErrorText(errno));
      ProgressSource source(file.Get(), progress);
      const lha::Result r = out.Writer().AddMember(info, source, &result);
      if (source.stopped) std::rethrow_exception(source.stopped);
      if (r == lha::Result::ReadError) throw Failure(ARCERR_CANNOT_READ, "cannot read the file " + item.shownName);
      if (r == lha::Result::TooLarge)
        throw Failure(ARCERR_NOT_SUPPORT, "cannot add " + item.shownName +
                                              ": it grew to 4 GiB or more while it was read, past what its header holds");
      out.Check(r, "cannot add " + item.shownName);
    }
    written(i, result);
  };
  if (existing) {
    StdFile in(posix, "rb");
    if (in.Get() == nullptr) throw Failure(ARCERR_ARC_FILE_OPEN, "cannot open the archive " + line.archive);
    lha::FileSource source(in.Get());
    lha::LhaReader reader(source);
    lha::MemberHeader m;
    for (;;) {
      const lha::Result r = reader.Next(&m);
      if (r == lha::Result::End) break;
      if (r != lha::Result::Ok) throw Failure(ResultCode(r), "cannot read the archive " + line.archive + ": " + lha::ResultText(r));
      const auto it = byKey.find(Key(m.name));
      if (it != byKey.end() && !done[it->second] &&
          (replaceAlways || kept[it->second].status.mtime > static_cast<time_t>(m.unixTime))) {
        add(it->second);
        continue;
      }
      if (it != byKey.end()) done[it->second] = true;
      work.Drain();
      out.Check(out.Writer().CopyMember(reader, m), "cannot copy " + m.name);
      ++members;
    }
  }
  if (command != 'F')
    for (size_t i = 0; i < kept.size(); ++i)
      if (!done[i]) add(i);
  work.Drain();
  const uint64_t size = out.Commit();
  progress.End();
  report.Totals(members, original, packed);
  report.Line("Archive size " + std::to_string(size) + " bytes");
}

void Delete(const arc::ParsedLine& line, arc::Report& report) {
  if (line.files.empty()) throw Failure(ARCERR_NOT_FILENAME, "no names to delete");
  const std::string posix = arc::PosixPathOrFail(line.archive, ARCERR_NOT_FIND_ARC_FILE);
  StdFile in(posix, "rb");
  if (in.Get() == nullptr) throw Failure(ARCERR_ARC_FILE_OPEN, "cannot open the archive " + line.archive);
  lha::FileSource source(in.Get());
  lha::LhaReader reader(source);
  Rewrite out(posix, line.archive, lha::WriterOptions());
  lha::MemberHeader m;
  uint64_t deleted = 0, members = 0;
  for (;;) {
    const lha::Result r = reader.Next(&m);
    if (r == lha::Result::End) break;
    if (r != lha::Result::Ok) throw Failure(ResultCode(r), "cannot read the archive " + line.archive + ": " + lha::ResultText(r));
    if (Excluded(line.files, m.name)) {
      report.Line("deleted " + m.name);
      ++deleted;
      continue;
    }
    out.Check(out.Writer().CopyMember(reader, m), "cannot copy " + m.name);
    ++members;
  }
  if (deleted == 0) throw Failure(ARCERR_NOT_FILENAME, "no member matches the names to delete");
  // Windows renames nothing over a file that is still open.
  in.Close();
  out.Commit();
  report.Line(std::to_string(deleted) + " member(s) deleted, " + std::to_string(members) + " left");
}

}  // namespace unlha32
