/*
 * Turns the members that each archive reader hands over into files under the destination. For each
 * member a reader calls Begin. Only when Begin returns true does it feed data to Write and then
 * call End, which commits or discards the file. Fail and Skip record members that get no file. The
 * counters, the stopped flag and the replace-for-all answer persist across members, and Finish
 * reports them and returns the exit status.
 */
#include "sfx/SfxUnpacker.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "archive/SafePath.h"
#include "os/Cp932Text.h"
#include "os/Files.h"

namespace sfx {

bool IsUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: 0xxxxxxx is 1 byte, 110xxxxx 2, 1110xxxx 3 and 11110xxx 4.
    // Every continuation byte must match 10xxxxxx. Example: C3 A9 has C3>>5 == 6, so 2 bytes, and
    // A9&0xC0 == 0x80.
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

std::string Utf8FromCp932(const std::string& text) {
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  std::string utf8;
  // Pure ASCII is returned untouched. Otherwise CP932 conversion is tried, and the original text
  // is kept when it fails.
  return !ascii && arc::Cp932ToUtf8(text, utf8) ? utf8 : text;
}

void SayLine(std::FILE* to, const std::string& text) {
  std::fputs(text.c_str(), to);
  std::fputc('\n', to);
}

std::string Counted(int n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); }

namespace {

// Names as the user's system writes paths.
std::string Shown(std::string name) {
  // Backslashes become slashes before the path checks, so members named with DOS separators split
  // into directories.
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}

}  // namespace

Unpacker::Unpacker(std::string destination, bool overwriteAll, bool interactive, Progress* progress)
    : destination_(std::move(destination)), overwriteAll_(overwriteAll), interactive_(interactive), progress_(progress) {}

bool Unpacker::MayReplace(const std::string& name) {
  // answerForAll_ 1 means yes to all and 0 means no to all; any other value asks per file.
  if (overwriteAll_ || answerForAll_ == 1) return true;
  if (answerForAll_ == 0) return false;
  if (progress_ != nullptr) {
    // A progress decides instead of the terminal, and each of its four answers returns.
    switch (progress_->AskReplace(name)) {
      case Progress::Answer::Yes: return true;
      case Progress::Answer::No: return false;
      case Progress::Answer::YesToAll: answerForAll_ = 1; return true;
      case Progress::Answer::NoToAll: answerForAll_ = 0; return false;
    }
  }
#ifdef _WIN32
  // A Windows stub asks in its window (through the progress), never on a
  // terminal: its code would only make the stub larger.
  return false;
#else
  if (!interactive_) return false;
  for (;;) {
    std::fputs((name + " exists. Replace it? [y]es, [n]o, [A]ll, [N]one: ").c_str(), stdout);
    std::fflush(stdout);
    char line[64];
    // End of input or a read error counts as no to all, so a closed stdin neither loops nor asks
    // again.
    if (!std::fgets(line, sizeof line, stdin)) {
      std::fputc('\n', stdout);
      answerForAll_ = 0;
      return false;
    }
    // Only the first character counts. 'y' and 'Y' both mean yes, but 'n' declines only this file
    // while 'N' declines all. Anything else repeats the question.
    switch (line[0]) {
      case 'y': case 'Y': return true;
      case 'n': return false;
      case 'A': answerForAll_ = 1; return true;
      case 'N': answerForAll_ = 0; return false;
      default: break;
    }
  }
#endif
}

bool Unpacker::Begin(const std::string& member, bool directory, std::time_t mtime, unsigned mode, uint64_t size) {
  if (stopped_) return false;
  if (countOnly_) {
    if (!directory) {
      ++files_;
      bytes_ += size;
    }
    // Returning false keeps the reader from writing. Directories add neither to files nor to
    // bytes.
    return false;
  }
  const std::string name = Shown(member);
  current_ = name;
  std::vector<std::string> parts;
  std::string reason, path, root;
  const bool safe = arc::SafeMemberPath(name, parts, reason, &root);
  // root is a leading root removed by SafeMemberPath. Each distinct root is announced once.
  if (!root.empty() && std::find(rootsShown_.begin(), rootsShown_.end(), root) == rootsShown_.end()) {
    rootsShown_.push_back(root);
    SayLine(stdout, arc::RootRemovedLine(root));
  }
  if (!safe) {
    // A directory with an empty name is dropped silently rather than reported as a failure.
    if (directory && reason == arc::kEmptyName) return false;
    Fail(name, reason);
    return false;
  }
  if (!arc::MakeDirectories(destination_, parts, directory, path, reason)) {
    Fail(name, reason);
    return false;
  }
  if (directory) return false;
  arc::FileStatus st;
  // A refused replace counts as kept, not failed, and still makes Finish return 1.
  if (arc::StatusOf(path, st, false) && !MayReplace(name)) {
    SayLine(stdout, "kept " + name + " (it exists)");
    ++kept_;
    return false;
  }
  // Only the permission bits are used, and 0 becomes 0644.
  if (!file_.Open(path, (mode & 0777) ? (mode & 0777) : 0644)) {
    Fail(name, arc::ErrorText(errno));
    return false;
  }
  // Per-file state is reset here because Write and End depend on it.
  mtime_ = mtime;
  writeFailed_ = false;
  fileWritten_ = 0;
  if (progress_ != nullptr) progress_->FileStarted(name, size);
  return true;
}

bool Unpacker::Write(const void* data, size_t size) {
  // After one failed write the rest are ignored. End reports the saved errno.
  if (writeFailed_) return false;
  if (!arc::WriteAll(file_.Fd(), data, size)) {
    writeFailed_ = true;
    writeErrno_ = errno;
    return false;
  }
  fileWritten_ += size;
  // False from FileProgress stops the whole run, not just this file.
  if (progress_ != nullptr && !progress_->FileProgress(fileWritten_)) {
    stopped_ = true;
    return false;
  }
  return true;
}

void Unpacker::End(bool good, const std::string& reason) {
  if (stopped_) {  // the user's choice, not a fault of the member
    file_.Discard();
    return;
  }
  // Checked in order: stop, write failure, then the reader's verdict. The first that applies
  // discards the file.
  if (writeFailed_) {
    file_.Discard();
    Fail(current_, arc::ErrorText(writeErrno_));
    return;
  }
  if (!good) {
    file_.Discard();
    Fail(current_, reason);
    return;
  }
  // The time is set on the still-open descriptor before Commit.
  arc::SetModifiedTime(file_.Fd(), mtime_);
  if (!file_.Commit()) {
    Fail(current_, arc::ErrorText(errno));
    return;
  }
  SayLine(stdout, current_);
  ++written_;
}

void Unpacker::Fail(const std::string& name, const std::string& reason) {
  if (stopped_) return;
  ++failed_;
  if (countOnly_) return;  // counting: the unpacking proper tells it
  const std::string line = "not extracted: " + Shown(name) + " (" + reason + ")";
  SayLine(stderr, line);
  // Every failure is printed, but only the first kErrorsKept are kept for the summary.
  if (errors_.size() < kErrorsKept) {
    errors_.push_back(line);
    problems_.push_back({Shown(name), reason});
  }
}

void Unpacker::Skip(const std::string& name, const std::string& why) {
  if (!countOnly_) SayLine(stdout, "skipped " + Shown(name) + " (" + why + ")");
  ++skipped_;
}

int Unpacker::Finish() {
  const std::string shown = arc::AbsolutePath(destination_);
  SayLine(stdout, "extracted " + Counted(written_, "file") + " to " + shown);
  if (kept_ > 0)
    SayLine(stdout, "kept " + std::to_string(kept_) + (kept_ == 1 ? " existing file" : " existing files") +
                        "; run the program with -y to replace " + (kept_ == 1 ? "it" : "them"));
  if (skipped_ > 0)
    SayLine(stdout, "skipped " + Counted(skipped_, "link") + " or special file" + (skipped_ == 1 ? "" : "s"));
  if (failed_ > 0) SayLine(stderr, Counted(failed_, "member") + " not extracted");
  std::fflush(stdout);
  // Example: 3 written and 1 kept returns 1. Only zero kept, skipped and failed returns 0.
  return failed_ == 0 && kept_ == 0 && skipped_ == 0 ? 0 : 1;
}

}  // namespace sfx
