// Files as our libraries use them, the same on every system: descriptors
// that read and write (also at an offset), the status of a path or an open
// file, directories, stdio streams and the folder this library lies in.
// Paths are UTF-8 with '/' (the form PosixPathOf gives). Failures set errno
// as POSIX does (ENOSPC for a full disk, ENOENT, EEXIST ...), so that every
// caller reports them the same way on every system.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace arc {

struct FileStatus {
  enum class Kind { Regular, Directory, Link, Other };
  Kind kind = Kind::Other;
  uint64_t size = 0;
  std::time_t mtime = 0;
  // Permission bits as POSIX gives them; on Windows 0666 (0444 read-only),
  // with 0111 for a directory.
  uint32_t permissions = 0;
  // The attributes Windows keeps for the file (read-only 0x01, hidden 0x02,
  // system 0x04, directory 0x10, archive 0x20, normal 0x80 ...); never 0
  // there. 0 on POSIX, which keeps permission bits instead.
  uint32_t windowsAttributes = 0;
  bool IsRegular() const { return kind == Kind::Regular; }
  bool IsDirectory() const { return kind == Kind::Directory; }
  bool IsLink() const { return kind == Kind::Link; }
  bool ReadOnly() const { return (permissions & 0200) == 0; }
};

// The status of a path; with followLinks false, a link is reported as one.
// False with errno.
bool StatusOf(const std::string& path, FileStatus& status, bool followLinks = true);
bool StatusOf(int fd, FileStatus& status);
bool StatusOf(std::FILE* file, FileStatus& status);
bool Exists(const std::string& path);

// Opens an existing file for reading; with followLinks false, a link is not
// opened (ELOOP). -1 with errno.
int OpenForReading(const std::string& path, bool followLinks = true);
// False with errno when the system reports a deferred write failing.
bool CloseFile(int fd);

// A descriptor closed on every path.
class ScopedFd {
 public:
  explicit ScopedFd(int fd = -1) : fd_(fd) {}
  ~ScopedFd() { Reset(); }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) CloseFile(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// Reads up to size bytes, retrying on interruption; -1 with errno.
int64_t ReadSome(int fd, void* data, size_t size);
// Reads up to size bytes at that offset (the file position stays); -1 with errno.
int64_t ReadAt(int fd, void* data, size_t size, uint64_t at);
// Writes all bytes; false with errno (ENOSPC when the disk is full).
bool WriteAll(int fd, const void* data, size_t size);
// Writes all bytes at that offset (the file position stays); false with errno.
bool WriteAllAt(int fd, const void* data, size_t size, uint64_t at);
// Moves the position forward, leaving a hole where the system keeps them.
bool SkipAhead(int fd, uint64_t size);
bool Truncate(int fd, uint64_t size);
bool SetModifiedTime(int fd, std::time_t mtime);
bool SetModifiedTime(const std::string& path, std::time_t mtime);

// Whether a part of a member's name can be a file name of its own here:
// Windows gives some names another meaning (devices such as "NUL" or
// "COM1", ':' for a stream of another file) or changes them (trailing dots
// and blanks, so that ".. " would lead upwards). False with the reason.
bool IsPlainNamePart(const std::string& part, std::string& reason);

// Whether a failed write's errno says the disk (or a quota or file-size
// limit) is full.
bool IsDiskFull(int error);
// The reason a failure's errno gives in a report line: strerror's text,
// but on Windows a file another program holds open (a sharing or lock
// violation, which the Win32 side gives as EBUSY) says so, where the C
// runtime would say "Permission denied" and send the user to the file's
// rights.
const char* ErrorText(int error);

// Makes one directory; false with errno (EEXIST when something is there).
bool MakeDirectory(const std::string& path);
// The names in a directory, without "." and ".."; false with errno.
bool ListDirectory(const std::string& path, std::vector<std::string>& names);
bool RemoveFile(const std::string& path);
// Creates a new file of a name no other has in that directory (prefix and
// random letters), open for writing; -1 with errno. `path` receives its name.
int CreateUniqueFile(const std::string& directory, const std::string& prefix, std::string& path);
// Gives an open file these permission bits, less what the process masks.
bool SetPermissions(int fd, uint32_t permissions);
// Gives a file just written the MS-DOS attributes of its archive member
// (read-only 0x01, hidden 0x02, system 0x04; the archive bit stays as the
// system set it) where the system keeps them (Windows); elsewhere nothing
// is done, as the permission bits carry read-only. False with errno.
bool SetDosAttributes(const std::string& path, uint8_t attributes);
// Renames over an existing target; false with errno.
bool RenameOver(const std::string& from, const std::string& to);

// A stdio stream of a path (binary), or of a duplicate of fd (the caller
// keeps its own). nullptr with errno.
std::FILE* OpenStdio(const std::string& path, const char* mode);
std::FILE* StdioOfDuplicate(int fd, const char* mode);
// Broken-down local time; false when the time cannot be shown.
bool LocalTime(std::time_t t, std::tm& out);

// The folder this library's file lies in, where its companion files (the
// self-extractor stubs) are found.
std::string LibraryDirectory();

// The file of the running program itself (a self-extracting program reads
// its archive from there); empty when the system does not say.
std::string ProgramPath();
// The path made absolute, for telling the user where files went; the path
// as given when that fails.
std::string AbsolutePath(const std::string& path);

}  // namespace arc
