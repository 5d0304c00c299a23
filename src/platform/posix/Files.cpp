// Files: attributes, open handles, reading and writing, copy, move, delete.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/Handles.h"
#include "platform/posix/Internal.h"

namespace vxposix::detail {
namespace {

// Owns one open descriptor and closes it when destroyed, so dropping the object from the handle
// table is what closes the file or directory.
class FileObject : public KernelObject {
 public:
  explicit FileObject(int fd) : fd(fd) {}
  ~FileObject() override { close(fd); }
  int fd;
};

// Strips trailing slashes, keeping a lone root, then returns what follows the last slash: "/a/b/"
// becomes "/a/b" and then "b", while "/" stays "/".
std::string LastComponent(const std::string& posixPath) {
  std::string p = posixPath;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// ERROR_PATH_NOT_FOUND rather than ERROR_FILE_NOT_FOUND when the folder is missing.
void SetNotFoundError(const std::string& posixPath) {
  // The parent keeps its trailing slash ("/x/y/f" gives "/x/y/"). A path with no slash gives npos
  // + 1, which wraps to 0, so the parent is empty and the error is ERROR_FILE_NOT_FOUND.
  const std::string parent = posixPath.substr(0, posixPath.find_last_of('/') + 1);
  struct stat st;
  if (!parent.empty() && stat(parent.c_str(), &st) != 0)
    SetLastError(ERROR_PATH_NOT_FOUND);
  else
    SetLastError(ERROR_FILE_NOT_FOUND);
}

// Only the owner's write bit decides; whether the calling process could actually write is not
// checked.
bool IsReadOnly(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

}  // namespace

// Directories get FILE_ATTRIBUTE_DIRECTORY and everything else FILE_ATTRIBUTE_ARCHIVE. A name
// starting with a dot also counts as hidden, except "." and "..": ".profile" gives ARCHIVE |
// HIDDEN.
DWORD AttributesOf(const std::string& name, const struct stat& st) {
  DWORD attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  else attributes |= FILE_ATTRIBUTE_ARCHIVE;
  if (IsReadOnly(st)) attributes |= FILE_ATTRIBUTE_READONLY;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") attributes |= FILE_ATTRIBUTE_HIDDEN;
  return attributes;
}

}  // namespace vxposix::detail

using namespace vxposix::detail;

// stat follows symbolic links, so a link reports its target's attributes. The last path component
// is passed so the hidden test sees the name rather than the whole path.
VXAPI DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
  std::string posix;
  if (!ResolvePath(lpFileName, posix)) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  if (stat(posix.c_str(), &st) != 0) {
    if (errno == ENOENT) SetNotFoundError(posix);
    else SetLastErrorFromErrno();
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(LastComponent(posix), st);
}

// The share mode and security attributes are ignored. The returned handle owns a FileObject, so
// CloseHandle closes the descriptor.
VXAPI HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD /*dwShareMode*/,
                                LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition,
                                DWORD dwFlagsAndAttributes, HANDLE) {
  std::string posix;
  if (!ResolvePath(lpFileName, posix)) return INVALID_HANDLE_VALUE;
  struct stat st;
  const bool exists = stat(posix.c_str(), &st) == 0;
  // A directory opens only with FILE_FLAG_BACKUP_SEMANTICS and OPEN_EXISTING, read-only, and
  // serves for its identity through GetFileInformationByHandle. Any other request for a directory
  // gets ERROR_ACCESS_DENIED.
  if (exists && S_ISDIR(st.st_mode)) {
    // A directory opens only for its identity, as with backup semantics.
    if ((dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) == 0 ||
        dwCreationDisposition != OPEN_EXISTING) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    const int fd = open(posix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      SetLastErrorFromErrno();
      return INVALID_HANDLE_VALUE;
    }
    return AddHandle(std::make_unique<FileObject>(fd));
  }
  int flags = O_CLOEXEC;
  const bool read = (dwDesiredAccess & GENERIC_READ) != 0;
  const bool write = (dwDesiredAccess & GENERIC_WRITE) != 0;
  // Access with neither GENERIC_READ nor GENERIC_WRITE still opens read-only.
  flags |= (read && write) ? O_RDWR : (write ? O_WRONLY : O_RDONLY);
  switch (dwCreationDisposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    // An unknown disposition fails before anything is opened, so no file is created.
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
  // A new program (".exe") can run, as it could on Windows.
  const bool program = posix.size() > 4 && EqualsNoCase(posix.substr(posix.size() - 4), ".exe");
  // The mode matters only when O_CREAT actually creates the file, and the process umask still
  // narrows it.
  mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  // Adds execute bits for owner, group and others to a newly created ".exe".
  if (program) mode |= 0111;
  // A FIFO would hold the open until a writer came; Windows has no such
  // file, and a read of one without a writer ends at once.
  const int fd = open(posix.c_str(), flags | O_NONBLOCK, mode);
  if (fd < 0) {
    if (errno == ENOENT) SetNotFoundError(posix);
    else SetLastErrorFromErrno();
    return INVALID_HANDLE_VALUE;
  }
  // Clears O_NONBLOCK once the open has succeeded, so later reads and writes block as they
  // normally would.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Win32 reports an existing file replaced or opened this way.
  SetLastError(exists && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS)
                   ? ERROR_ALREADY_EXISTS
                   : ERROR_SUCCESS);
  return AddHandle(std::make_unique<FileObject>(fd));
}

// Loops until the requested count is reached or read returns 0, so TRUE with a short count means
// end of file. EINTR is retried. A failure still reports the bytes already read, and a directory
// handle gets ERROR_INVALID_FUNCTION.
VXAPI BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                           LPDWORD lpNumberOfBytesRead, void*) {
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  auto* file = HandleAs<FileObject>(hFile);
  if (file == nullptr) return FALSE;
  DWORD total = 0;
  auto* out = static_cast<char*>(lpBuffer);
  while (total < nNumberOfBytesToRead) {
    const ssize_t n = read(file->fd, out + total, nNumberOfBytesToRead - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetLastError(errno == EISDIR ? ERROR_INVALID_FUNCTION : ERROR_READ_FAULT);
      if (lpNumberOfBytesRead) *lpNumberOfBytesRead = total;
      return FALSE;
    }
    if (n == 0) break;
    total += static_cast<DWORD>(n);
  }
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = total;
  return TRUE;
}

// Loops over short writes until every byte is written. A full disk or exceeded quota maps to
// ERROR_HANDLE_DISK_FULL, and EBADF, as from a handle opened without write access, maps to
// ERROR_ACCESS_DENIED.
VXAPI BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                            LPDWORD lpNumberOfBytesWritten, void*) {
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
  auto* file = HandleAs<FileObject>(hFile);
  if (file == nullptr) return FALSE;
  DWORD total = 0;
  const auto* in = static_cast<const char*>(lpBuffer);
  while (total < nNumberOfBytesToWrite) {
    const ssize_t n = write(file->fd, in + total, nNumberOfBytesToWrite - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == ENOSPC || errno == EDQUOT) SetLastError(ERROR_HANDLE_DISK_FULL);
      else if (errno == EBADF) SetLastError(ERROR_ACCESS_DENIED);
      else SetLastError(ERROR_WRITE_FAULT);
      if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = total;
      return FALSE;
    }
    total += static_cast<DWORD>(n);
  }
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = total;
  return TRUE;
}

// Splits the size into two 32-bit halves: 5 GiB (0x140000000) gives 1 through lpFileSizeHigh and
// 0x40000000 as the result. Setting ERROR_SUCCESS lets a caller tell a real low half of 0xFFFFFFFF
// from failure.
VXAPI DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  auto* file = HandleAs<FileObject>(hFile);
  struct stat st;
  if (file == nullptr || fstat(file->fd, &st) != 0) {
    if (file != nullptr) SetLastErrorFromErrno();
    return INVALID_FILE_SIZE;
  }
  const unsigned long long size = static_cast<unsigned long long>(st.st_size);
  if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

VXAPI DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, LONG* lpDistanceToMoveHigh,
                                  DWORD dwMoveMethod) {
  auto* file = HandleAs<FileObject>(hFile);
  if (file == nullptr) return INVALID_SET_FILE_POINTER;
  // Without a high part the low part is a signed 32-bit distance. With one, the two are joined as
  // a 64-bit value: high 1 and low 0 give 0x100000000.
  long long distance = lDistanceToMove;
  if (lpDistanceToMoveHigh != nullptr)
    distance = static_cast<long long>((static_cast<unsigned long long>(static_cast<DWORD>(*lpDistanceToMoveHigh)) << 32) |
                                      static_cast<DWORD>(lDistanceToMove));
  // Any method other than FILE_BEGIN or FILE_CURRENT is treated as FILE_END.
  const int whence = dwMoveMethod == FILE_BEGIN ? SEEK_SET : dwMoveMethod == FILE_CURRENT ? SEEK_CUR : SEEK_END;
  const off_t pos = lseek(file->fd, static_cast<off_t>(distance), whence);
  if (pos < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // The new position's high half is written back only when the caller passed a place for it.
  if (lpDistanceToMoveHigh != nullptr) *lpDistanceToMoveHigh = static_cast<LONG>(static_cast<unsigned long long>(pos) >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(static_cast<unsigned long long>(pos) & 0xFFFFFFFFu);
}

VXAPI BOOL WINAPI CloseHandle(HANDLE hObject) {
  // An unknown or already closed handle fails with ERROR_INVALID_HANDLE.
  if (!RemoveHandle(hObject)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

VXAPI BOOL WINAPI GetFileInformationByHandle(HANDLE hFile,
                                             LPBY_HANDLE_FILE_INFORMATION lpFileInformation) {
  auto* file = HandleAs<FileObject>(hFile);
  struct stat st;
  if (file == nullptr || lpFileInformation == nullptr || fstat(file->fd, &st) != 0) {
    if (file != nullptr) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  info.dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if ((st.st_mode & S_IWUSR) == 0) info.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
  // st_ctim is the last status change, not a creation time; it is the nearest value stat offers.
  info.ftCreationTime = UnixToFileTime(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
  info.ftLastAccessTime = UnixToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  info.ftLastWriteTime = UnixToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  // The device number and inode fill the volume serial and file index, and together they identify
  // one file on POSIX. The device number is cut to 32 bits.
  info.dwVolumeSerialNumber = static_cast<DWORD>(st.st_dev);
  const unsigned long long size = static_cast<unsigned long long>(st.st_size);
  info.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  info.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  info.nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
  const unsigned long long ino = static_cast<unsigned long long>(st.st_ino);
  info.nFileIndexHigh = static_cast<DWORD>(ino >> 32);
  info.nFileIndexLow = static_cast<DWORD>(ino & 0xFFFFFFFFu);
  *lpFileInformation = info;
  return TRUE;
}

VXAPI BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
  std::string posix;
  if (!ResolvePath(lpFileName, posix)) return FALSE;
  struct stat st;
  // lstat does not follow links, so a symbolic link is removed itself rather than its target. Any
  // lstat failure is reported as not found.
  if (lstat(posix.c_str(), &st) != 0) {
    SetNotFoundError(posix);
    return FALSE;
  }
  // Windows refuses to delete a directory or a read-only file this way.
  if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && IsReadOnly(st))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (unlink(posix.c_str()) != 0) {
    SetLastErrorFromErrno();
    return FALSE;
  }
  return TRUE;
}

VXAPI BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
  std::string from, to;
  if (!ResolvePath(lpExistingFileName, from) || !ResolvePath(lpNewFileName, to)) return FALSE;
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) {
    SetNotFoundError(from);
    return FALSE;
  }
  // An existing destination is refused unless both names resolve to the same path; renaming a path
  // onto itself leaves it unchanged.
  if (lstat(to.c_str(), &st) == 0 && from != to) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  if (rename(from.c_str(), to.c_str()) != 0) {
    SetLastErrorFromErrno();
    return FALSE;
  }
  return TRUE;
}

VXAPI BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
  std::string from, to;
  if (!ResolvePath(lpExistingFileName, from) || !ResolvePath(lpNewFileName, to)) return FALSE;
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    if (errno == ENOENT) SetNotFoundError(from);
    else SetLastErrorFromErrno();
    return FALSE;
  }
  struct stat st;
  fstat(in, &st);
  // The new file takes the source's permission bits. bFailIfExists selects O_EXCL, which refuses
  // an existing file; otherwise an existing one is truncated.
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (bFailIfExists ? O_EXCL : O_TRUNC),
                       st.st_mode & 0777);
  if (out < 0) {
    SetLastErrorFromErrno();
    close(in);
    return FALSE;
  }
  char buffer[65536];
  bool ok = true;
  // Copies in 64 KiB blocks, retrying on EINTR and looping over short writes. A read of 0 ends the
  // copy successfully, and any read or write error stops it with ok false.
  for (;;) {
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  if (!ok) SetLastErrorFromErrno();
  // Gives the copy the source's access and modification times, as a Windows copy keeps the
  // last-write time.
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  futimens(out, times);
  if (close(out) != 0) ok = false;
  close(in);
  // A failed copy removes the partial destination, so no truncated file is left behind.
  if (!ok) unlink(to.c_str());
  return ok ? TRUE : FALSE;
}
