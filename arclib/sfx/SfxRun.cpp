/*
 * Drives the stub: it parses the command line, builds the help text, and counts or unpacks the
 * archive appended to the program file. ListProgram and UnpackProgram both open the program and
 * call OpenPayload to locate and classify the archive. They then pass it to UnpackKind with an
 * Unpacker, which for ListProgram only counts. Afterwards the Unpacker's counts, problems and
 * error lines are copied into the caller's result.
 */
#include "sfx/SfxRun.h"

#include <cstdio>

#include "os/Files.h"
#include "sfx/SfxFormats.h"
#include "sfx/SfxPayload.h"
#include "sfx/SfxUnpacker.h"

namespace sfx {

// DOS packs seconds/2 into bits 0-4, minutes into 5-10 and hours into 11-15. The date word holds
// the day in bits 0-4, the month (1-12) in 5-8 and the years since 1980 in 9-15, hence the +80 for
// tm_year.
std::time_t DosTime(uint16_t date, uint16_t time) {
  std::tm tm{};
  tm.tm_sec = (time & 0x1F) * 2;
  tm.tm_min = (time >> 5) & 0x3F;
  tm.tm_hour = time >> 11;
  tm.tm_mday = date & 0x1F;
  tm.tm_mon = ((date >> 5) & 0x0F) - 1;
  tm.tm_year = (date >> 9) + 80;
  // With -1, mktime decides daylight saving for that local time. It also normalises out-of-range
  // fields, such as a zero day or month.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  // mktime gives -1 when the time cannot be represented. That and any earlier time become 0.
  return t < 0 ? 0 : t;
}

std::string UsageText(const std::string& program, bool windowsStyle) {
  const char* place = windowsStyle ? "FOLDER" : "DIRECTORY";
  const std::string where = windowsStyle ? "the folder that holds this program" : "the current\ndirectory";
  return "usage: " + program + " [-y] [" + place + "]\n" +
         "Unpacks the files stored in this program into " + place + " (" + where +
         " when none is given).\n" +
         "  -y, --yes   replace existing files without asking\n" +
         (windowsStyle ? "  /?, --help  show this help and unpack nothing\n"
                       : "  -h, --help  show this help and unpack nothing\n") +
         (windowsStyle ? "Without -y you are asked before an existing file is replaced.\n"
                       : "An existing file is replaced only when you answer y (or A for all) to the\n"
                         "question; when standard input is no terminal, the answer is no.\n");
}

// A help switch returns at once, ignoring any later errors. After "--" any argument, even one
// starting with '-', is the destination, and a lone "-" is always one. Example: ["-y", "--",
// "-out"] gives yes and destination "-out". Options are still recognised after a destination.
Options ParseArguments(const std::vector<std::string>& arguments, bool windowsStyle) {
  Options o;
  bool optionsDone = false;
  for (const std::string& a : arguments) {
    if (!optionsDone && (a == "-h" || a == "--help" || (windowsStyle && (a == "/?" || a == "-?")))) {
      o.help = true;
      return o;
    }
    if (!optionsDone && (a == "-y" || a == "--yes")) {
      o.yes = true;
    } else if (!optionsDone && a == "--") {
      optionsDone = true;
    } else if ((!optionsDone && a.size() > 1 && a[0] == '-') || !o.destination.empty()) {
      // An empty destination means this argument was an unrecognised dash option. Otherwise it is
      // a second destination.
      o.error = (o.destination.empty() ? "unknown option " : "one directory only: ") + a;
      return o;
    } else {
      o.destination = a;
    }
  }
  return o;
}

namespace {

// The archive appended to the program; false (with why) when there is none.
bool OpenPayload(const arc::ScopedFd& program, Payload& archive, Kind& kind, std::string& why) {
  archive.fd = program.Get();
  arc::FileStatus st;
  // The stat size is needed to derive archive.size. A base at or past the file's size means
  // nothing follows the image.
  if (!program.IsOpen() || !arc::StatusOf(program.Get(), st) || !ProgramImageEnd(archive.fd, archive.base) ||
      archive.base >= st.size) {
    why = "no archive is appended to this program";
    return false;
  }
  archive.size = st.size - archive.base;
  // kind may be None here. The caller learns this when UnpackKind returns false.
  kind = PayloadKind(archive.fd, archive.base);
  return true;
}

std::string NotReadHere() {
  return std::string("the data appended to this program is no archive this program reads (") + kFamiliesRead + ")";
}

}  // namespace

bool ListProgram(const std::string& programPath, Contents& contents) {
  Payload archive;
  Kind kind = Kind::None;
  // An empty path gives -1, which OpenPayload reports as no appended archive.
  const arc::ScopedFd program(programPath.empty() ? -1 : arc::OpenForReading(programPath));
  if (!OpenPayload(program, archive, kind, contents.problem)) return false;
  Unpacker counter(std::string(), false, false);
  // In count-only mode Begin only adds files and bytes and returns false. Nothing is created, so
  // the empty destination is never used.
  counter.CountOnly();
  if (!UnpackKind(kind, archive, counter)) {
    contents.problem = NotReadHere();
    return false;
  }
  contents.files = counter.Files();
  contents.bytes = counter.Bytes();
  return true;
}

Outcome UnpackProgram(const std::string& programPath, const std::string& destination, bool yes, bool interactive,
                      Progress* progress) {
  Outcome outcome;
  Payload archive;
  Kind kind = Kind::None;
  const arc::ScopedFd program(programPath.empty() ? -1 : arc::OpenForReading(programPath));
  Unpacker out(destination, yes, interactive, progress);
  // OpenPayload fills summary with its reason. When UnpackKind refuses, summary stays empty and
  // NotReadHere supplies it. Either way status stays at 2.
  if (!OpenPayload(program, archive, kind, outcome.summary) || !UnpackKind(kind, archive, out)) {
    if (outcome.summary.empty()) outcome.summary = NotReadHere();
    SayLine(stderr, outcome.summary);
    return outcome;
  }
  outcome.status = out.Finish();
  outcome.written = out.Written();
  outcome.kept = out.Kept();
  outcome.skipped = out.Skipped();
  outcome.stopped = out.Stopped();
  outcome.problems = out.TakeProblems();
  // Fail is ignored once stopped, so a user's stop may leave no counted fault. It still yields
  // status 1.
  if (outcome.stopped && outcome.status == 0) outcome.status = 1;
  outcome.summary = "extracted " + Counted(out.Written(), "file") + " to " + arc::AbsolutePath(destination);
  if (out.Kept() > 0) outcome.summary += "\nkept " + std::to_string(out.Kept()) + " existing file(s)";
  for (const std::string& line : out.Errors()) outcome.summary += "\n" + line;
  return outcome;
}

}  // namespace sfx
