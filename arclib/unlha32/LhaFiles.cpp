/*
 * StdFile owns a stdio stream and closes it once, and DescriptorSink gathers arclha's output into
 * positioned writes of up to 1 MiB, keeping the first errno. ProgressSource counts the bytes read
 * and turns an exception from the progress into a read failure. ResultCode maps arclha's results
 * onto the family's error codes.
 */
#include "unlha32/LhaFiles.h"

#include <cerrno>

#include "archives/ArchiverDll.h"
#include "command/Failure.h"
#include "os/Files.h"

namespace unlha32 {

StdFile::StdFile(const std::string& posixPath, const char* mode) : file_(arc::OpenStdio(posixPath, mode)) {}

StdFile::StdFile(int fd, const char* mode) : file_(arc::StdioOfDuplicate(fd, mode)) {}

StdFile::~StdFile() {
  if (file_ != nullptr) std::fclose(file_);
}

// Returns false for a stream that is already closed.
bool StdFile::Close() {
  if (file_ == nullptr) return false;
  const bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
  // errno is saved before fclose, which may overwrite it, so the caller sees the flush's error.
  const int error = errno;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!ok) errno = error;
  return ok && closed;
}

namespace {

// Writes smaller than this are gathered into one.
constexpr size_t kHeldUpTo = 1u << 20;

}  // namespace

// After one failure every later write fails. Example: with 900 KiB held, a 200 KiB write first
// flushes those 900 KiB and is then held itself, while a single write over 1 MiB goes straight to
// heldAt_.
bool DescriptorSink::Write(const uint8_t* data, size_t size) {
  if (error_ != 0) return false;
  if (held_.size() + size > kHeldUpTo) {
    if (!Flush()) return false;
    if (size > kHeldUpTo) {
      if (!arc::WriteAllAt(fd_, data, size, heldAt_)) {
        error_ = errno != 0 ? errno : EIO;
        return false;
      }
      heldAt_ += size;
      return true;
    }
  }
  held_.insert(held_.end(), data, data + size);
  return true;
}

// Held bytes are flushed first so that they land at the old position before heldAt_ moves.
bool DescriptorSink::Seek(uint64_t offset) {
  if (!Flush()) return false;
  heldAt_ = offset;
  return true;
}

bool DescriptorSink::Flush() {
  if (error_ != 0) return false;
  if (held_.empty()) return true;
  if (!arc::WriteAllAt(fd_, held_.data(), held_.size(), heldAt_)) {
    error_ = errno != 0 ? errno : EIO;
    return false;
  }
  heldAt_ += held_.size();
  held_.clear();
  return true;
}

// An exception from Step is kept in stopped and reported as -1, a read failure, so that the caller
// can rethrow it.
std::ptrdiff_t ProgressSource::Read(uint8_t* data, size_t size) {
  const std::ptrdiff_t n = inner_.Read(data, size);
  if (n > 0) {
    done_ += static_cast<uint64_t>(n);
    try {
      progress_.Step(done_);
    } catch (...) {
      stopped = std::current_exception();
      return -1;
    }
  }
  return n;
}

// The count restarts at the new offset, so progress follows the position in the file.
bool ProgressSource::Seek(uint64_t offset) {
  done_ = offset;
  return inner_.Seek(offset);
}

// End counts as success, just as Ok does; a value outside the switch gives ARCERR_START.
int ResultCode(lha::Result r) {
  switch (r) {
    case lha::Result::Ok:
    case lha::Result::End:
      return 0;
    case lha::Result::WriteError:
      return ARCERR_CANNOT_WRITE;
    case lha::Result::ReadError:
      return ARCERR_CANNOT_READ;
    case lha::Result::BadName:
      return ARCERR_NOT_FILENAME;
    case lha::Result::TooLarge:
      return ARCERR_NOT_SUPPORT;
    case lha::Result::Corrupt:
      return ARCERR_HEADER_BROKEN;
    case lha::Result::CrcMismatch:
      return ARCERR_FILE_CRC;
    case lha::Result::Unsupported:
      return ARCERR_METHOD;
    case lha::Result::BadState:
      return ARCERR_CANNOT_WRITE;
  }
  return ARCERR_START;
}

}  // namespace unlha32
