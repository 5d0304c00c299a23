// A file written beside its target under a temporary name and renamed over
// the target only when complete, so a failure never leaves a half-written
// file in place of a good one.
#pragma once

#include <cstdint>
#include <string>

#include "os/Files.h"

namespace arc {

class TempFile {
 public:
  TempFile() = default;
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Creates the temporary file in the target's directory; the target gets
  // these permission bits (less the process's mask). False with errno.
  bool Open(const std::string& target, uint32_t permissions = 0666);
  int Fd() const { return fd_; }
  const std::string& Path() const { return path_; }
  // Closes and renames over the target. False with errno (the temporary
  // file is then removed).
  bool Commit();
  // Closes and removes the temporary file.
  void Discard();

 private:
  std::string target_;
  std::string path_;
  int fd_ = -1;
  uint32_t permissions_ = 0666;
};

}  // namespace arc
