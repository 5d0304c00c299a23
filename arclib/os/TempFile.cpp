/*
 * Open makes a uniquely named file beside the target, and the caller writes through Fd. Commit
 * then closes it and renames it over the target, or Discard (also run by Open and the destructor)
 * removes it.
 */
#include "os/TempFile.h"

#include <cerrno>

namespace arc {

TempFile::~TempFile() { Discard(); }

bool TempFile::Open(const std::string& target, uint32_t permissions) {
  Discard();
  target_ = target;
  permissions_ = permissions;
  const size_t slash = target.find_last_of('/');
  // "a/b" gives "a", "/b" gives "/" and "b" gives ".".
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
  fd_ = CreateUniqueFile(dir, ".vxarc-", path_);
  return fd_ >= 0;
}

bool TempFile::Commit() {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  SetPermissions(fd_, permissions_);
  const int fd = fd_;
  // fd_ is cleared before the close, so a later Discard cannot close the same descriptor again.
  fd_ = -1;
  // The close reports a write the system had deferred (a full disk).
  if (!CloseFile(fd) || !RenameOver(path_, target_)) {
    const int saved = errno;
    RemoveFile(path_);
    path_.clear();
    errno = saved;
    return false;
  }
  path_.clear();
  return true;
}

void TempFile::Discard() {
  if (fd_ >= 0) CloseFile(fd_);
  fd_ = -1;
  if (!path_.empty()) RemoveFile(path_);
  path_.clear();
}

}  // namespace arc
