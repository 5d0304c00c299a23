// The POSIX side of os/Files.h.
#include "os/Files.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <climits>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace arc {

namespace {

void Fill(const struct stat& st, FileStatus& status) {
  status.kind = S_ISREG(st.st_mode)   ? FileStatus::Kind::Regular
                : S_ISDIR(st.st_mode) ? FileStatus::Kind::Directory
                : S_ISLNK(st.st_mode) ? FileStatus::Kind::Link
                                      : FileStatus::Kind::Other;
  status.size = static_cast<uint64_t>(st.st_size);
  status.mtime = st.st_mtime;
  // 07777 keeps the rwx bits with set-uid, set-gid and sticky, and drops the file-type bits of
  // st_mode.
  status.permissions = st.st_mode & 07777;
}

mode_t CurrentUmask() {
  static const mode_t mask = [] {
    // The mask can only be read by setting it, so it is set and at once put back. It is read once
    // per process, so a later change of the mask is not seen.
    const mode_t m = umask(022);
    umask(m);
    return m;
  }();
  return mask;
}

}  // namespace

bool StatusOf(const std::string& path, FileStatus& status, bool followLinks) {
  struct stat st;
  // lstat reports a link itself rather than its target.
  if ((followLinks ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0) return false;
  Fill(st, status);
  return true;
}

bool StatusOf(int fd, FileStatus& status) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  Fill(st, status);
  return true;
}

bool StatusOf(std::FILE* file, FileStatus& status) { return StatusOf(fileno(file), status); }

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

int OpenForReading(const std::string& path, bool followLinks) {
  // O_CLOEXEC keeps the descriptor out of child programs; O_NOFOLLOW makes the open fail with
  // ELOOP when the last part is a link.
  return open(path.c_str(), O_RDONLY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
}

bool CloseFile(int fd) { return close(fd) == 0; }

int64_t ReadSome(int fd, void* data, size_t size) {
  for (;;) {
    const ssize_t n = read(fd, data, size);
    // Only EINTR retries; 0 at the end of the file returns as it is.
    if (n >= 0 || errno != EINTR) return n;
  }
}

int64_t ReadAt(int fd, void* data, size_t size, uint64_t at) {
  for (;;) {
    const ssize_t n = pread(fd, data, size, static_cast<off_t>(at));
    if (n >= 0 || errno != EINTR) return n;
  }
}

namespace {

// Writes all bytes through `put(bytes, count, done)`, which writes some of
// them and returns how many (-1 with errno); a write of nothing is a full disk.
template <typename Put>
bool WriteLoop(const void* data, size_t size, Put put) {
  const char* p = static_cast<const char*>(data);
  uint64_t done = 0;
  while (size > 0) {
    const ssize_t n = put(p, size, done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write that takes nothing would loop forever, so it is reported as a full disk.
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
    done += static_cast<uint64_t>(n);
  }
  return true;
}

}  // namespace

bool WriteAll(int fd, const void* data, size_t size) {
  return WriteLoop(data, size, [fd](const char* p, size_t n, uint64_t) { return write(fd, p, n); });
}

bool WriteAllAt(int fd, const void* data, size_t size, uint64_t at) {
  return WriteLoop(data, size, [fd, at](const char* p, size_t n, uint64_t done) {
    // done moves the offset along: 10 bytes at 100, written as 6 and then 4, put the second piece
    // at 106.
    return pwrite(fd, p, n, static_cast<off_t>(at + done));
  });
}

// Seeking past the end does not change the size; the hole forms when something is written beyond
// it or Truncate extends the file.
bool SkipAhead(int fd, uint64_t size) { return lseek(fd, static_cast<off_t>(size), SEEK_CUR) >= 0; }

bool Truncate(int fd, uint64_t size) { return ftruncate(fd, static_cast<off_t>(size)) == 0; }

bool SetModifiedTime(int fd, std::time_t mtime) {
  // Access and modification times both become mtime, in whole seconds.
  const struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
  return futimens(fd, times) == 0;
}

bool SetModifiedTime(const std::string& path, std::time_t mtime) {
  const struct utimbuf times {mtime, mtime};
  return utime(path.c_str(), &times) == 0;
}

// EFBIG is a file-size limit and EDQUOT a quota.
bool IsDiskFull(int error) { return error == ENOSPC || error == EFBIG || error == EDQUOT; }

const char* ErrorText(int error) { return std::strerror(error); }

bool IsPlainNamePart(const std::string&, std::string&) { return true; }

// The mode 0777 is reduced by the process's mask.
bool MakeDirectory(const std::string& path) { return mkdir(path.c_str(), 0777) == 0; }

bool ListDirectory(const std::string& path, std::vector<std::string>& names) {
  DIR* d = opendir(path.c_str());
  if (d == nullptr) return false;
  names.clear();
  // The names come in the order readdir gives them, not sorted.
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(d);
  return true;
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

int CreateUniqueFile(const std::string& directory, const std::string& prefix, std::string& path) {
  // directory must not be empty, since its last character is read. mkostemp replaces the six X's
  // with random characters and creates the file only when no file has that name.
  std::string pattern = directory + (directory.back() == '/' ? "" : "/") + prefix + "XXXXXX";
  // mkostemp writes the chosen name into its buffer, so it takes a writable copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) path = name.data();
  return fd;
}

bool SetPermissions(int fd, uint32_t permissions) {
  // The mask is applied here because fchmod does not apply it: with a mask of 022, 0666 becomes
  // 0644.
  return fchmod(fd, static_cast<mode_t>(permissions) & ~CurrentUmask() & 07777) == 0;
}

bool RenameOver(const std::string& from, const std::string& to) { return rename(from.c_str(), to.c_str()) == 0; }

std::FILE* OpenStdio(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

std::FILE* StdioOfDuplicate(int fd, const char* mode) {
  // The stream owns only the copy, so closing it leaves the caller's fd open; when fdopen fails,
  // the copy is closed here.
  const int copy = dup(fd);
  if (copy < 0) return nullptr;
  std::FILE* file = fdopen(copy, mode);
  if (file == nullptr) close(copy);
  return file;
}

bool LocalTime(std::time_t t, std::tm& out) { return localtime_r(&t, &out) != nullptr; }

std::string LibraryDirectory() {
  Dl_info info{};
  // dladdr names the object that holds this function, which is the library's own file when it is a
  // shared library; it gives "." when nothing is known.
  if (dladdr(reinterpret_cast<void*>(&LibraryDirectory), &info) == 0 || info.dli_fname == nullptr) return ".";
  std::string path = info.dli_fname;
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string ProgramPath() {
  std::vector<char> buffer(PATH_MAX + 1);
  // readlink writes no terminating null, so exactly n bytes are taken; /proc/self/exe is Linux's
  // link to the running program, and an empty string comes back where it is missing.
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  return n > 0 ? std::string(buffer.data(), static_cast<size_t>(n)) : std::string();
}

std::string AbsolutePath(const std::string& path) {
  char where[PATH_MAX];
  // realpath also resolves links and fails for a path that does not exist; the path then comes
  // back as it was given.
  return realpath(path.c_str(), where) ? std::string(where) : path;
}

}  // namespace arc
