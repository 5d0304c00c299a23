// Files for arclha: stdio streams closed on every path, a source that
// reports progress (and turns a stop request into a read failure that the
// caller recognises), and the conversion of arclha's results.
#pragma once

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "command/Progress.h"
#include "Lha.h"

namespace unlha32 {

class StdFile {
 public:
  StdFile(const std::string& posixPath, const char* mode);
  // Takes a duplicate of fd (the caller keeps its own).
  StdFile(int fd, const char* mode);
  ~StdFile();
  StdFile(const StdFile&) = delete;
  StdFile& operator=(const StdFile&) = delete;
  std::FILE* Get() const { return file_; }
  // Flushes and closes; false with errno when written data did not land.
  bool Close();

 private:
  std::FILE* file_ = nullptr;
};

// arclha's output to a descriptor, from its start, in large writes
// through the OS room (not stdio: the C runtime's stream turns a disk
// filling up into EINVAL on Windows, where the OS room's writes say
// ENOSPC). The first failure's errno is kept for the caller's report.
class DescriptorSink : public lha::ByteSink {
 public:
  explicit DescriptorSink(int fd) : fd_(fd) {}
  bool Write(const uint8_t* data, size_t size) override;
  bool Seek(uint64_t offset) override;
  // Writes what is held; false with Error() when it did not land.
  bool Flush();
  // The errno of the first failed write, 0 while none failed.
  int Error() const { return error_; }

 private:
  int fd_;
  std::vector<uint8_t> held_;
  uint64_t heldAt_ = 0;  // where held_ goes in the file
  int error_ = 0;
};

// Reads a file for AddMember and reports each MiB to the progress.
class ProgressSource : public lha::ByteSource {
 public:
  ProgressSource(std::FILE* file, arc::Progress& progress) : inner_(file), progress_(progress) {}
  std::ptrdiff_t Read(uint8_t* data, size_t size) override;
  bool Seek(uint64_t offset) override;
  // What stopped the reading (a cancel), rethrown by the caller.
  std::exception_ptr stopped;

 private:
  lha::FileSource inner_;
  arc::Progress& progress_;
  uint64_t done_ = 0;
};

// The family's code for an arclha result.
int ResultCode(lha::Result r);

}  // namespace unlha32
