// Where the members of the appended archive go: names checked as our
// libraries check them (nothing lands outside the destination, no links),
// existing files replaced only when the user agrees, every file written
// under a temporary name and put in place only when its data proved good.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "os/TempFile.h"

namespace sfx {

std::string Utf8FromCp932(const std::string& text);
bool IsUtf8(const std::string& text);
// A name without a Unicode mark: UTF-8 as it stands when it is valid
// UTF-8 (as Linux tools write them), else code page 932.
inline std::string UnmarkedName(const std::string& raw) { return IsUtf8(raw) ? raw : Utf8FromCp932(raw); }

// What a window shows of the unpacking while it runs, told on the thread
// that unpacks.
class Progress {
 public:
  enum class Answer { Yes, No, YesToAll, NoToAll };
  // A file is about to be written; its size as the archive gives it.
  virtual void FileStarted(const std::string& name, uint64_t size) = 0;
  // The bytes of the current file written so far. False stops the
  // unpacking: this file is dropped and nothing more is written.
  virtual bool FileProgress(uint64_t written) = 0;
  // The file exists: may it be replaced?
  virtual Answer AskReplace(const std::string& name) = 0;

 protected:
  ~Progress() = default;
};

// Writes text and a line end. The stub prints no numbers through printf:
// on Windows that would link MinGW's whole C99 printf.
void SayLine(std::FILE* to, const std::string& text);
// "1 file", "2 files".
std::string Counted(int n, const char* what);

class Unpacker {
 public:
  // overwriteAll: replace existing files without asking. Otherwise the user
  // is asked through the progress, or else on the terminal; without either
  // the answer is no.
  Unpacker(std::string destination, bool overwriteAll, bool interactive, Progress* progress = nullptr);
  // Counts the files and their bytes instead of writing them.
  void CountOnly() { countOnly_ = true; }
  Unpacker(const Unpacker&) = delete;
  Unpacker& operator=(const Unpacker&) = delete;

  // Starts a member (UTF-8 name). True when its data is to be written
  // through Write and End; false when nothing is to be written (a
  // directory, a refused name, a file kept), already reported.
  bool Begin(const std::string& name, bool directory, std::time_t mtime, unsigned mode, uint64_t size);
  // False when the file cannot be written; the member is then lost (End
  // reports it).
  bool Write(const void* data, size_t size);
  // Finishes the member begun last: put in place when good, else dropped
  // and reported with the reason.
  void End(bool good, const std::string& reason);
  // A member or the archive that could not be read.
  void Fail(const std::string& name, const std::string& reason);
  // A member this program does not create (a link, a device).
  void Skip(const std::string& name, const std::string& why);

  // Prints what was done and returns the program's exit status: 0 when
  // every member was extracted, else 1 (kept, skipped or failed ones).
  int Finish();

  // True once the user stopped the unpacking: readers end at once.
  bool Stopped() const { return stopped_; }

  int Written() const { return written_; }
  int Kept() const { return kept_; }
  int Skipped() const { return skipped_; }
  int Failed() const { return failed_; }
  // Files and their bytes counted by a CountOnly unpacker.
  int Files() const { return files_; }
  uint64_t Bytes() const { return bytes_; }
  // The first lines said about members not extracted, and the same as
  // member names and reasons.
  const std::vector<std::string>& Errors() const { return errors_; }
  struct Problem {
    std::string name, reason;
  };
  const std::vector<Problem>& Problems() const { return problems_; }
  std::vector<Problem> TakeProblems() { return std::move(problems_); }

 private:
  bool MayReplace(const std::string& name);

  std::string destination_;
  bool overwriteAll_;
  bool interactive_;
  Progress* progress_;
  bool countOnly_ = false, stopped_ = false;
  int files_ = 0;
  uint64_t bytes_ = 0, fileWritten_ = 0;
  // Roots taken off names, each said once (a few at most: no tree of them,
  // whose code the stub would carry).
  std::vector<std::string> rootsShown_;
  int answerForAll_ = -1;  // -1 ask, 0 keep all, 1 replace all
  arc::TempFile file_;
  std::string current_;
  std::time_t mtime_ = 0;
  bool writeFailed_ = false;
  int writeErrno_ = 0;
  int written_ = 0, kept_ = 0, skipped_ = 0, failed_ = 0;
  static constexpr size_t kErrorsKept = 20;
  std::vector<std::string> errors_;
  std::vector<Problem> problems_;
};

}  // namespace sfx
