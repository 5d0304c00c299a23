// The Win32 side of os/Files.h: C runtime descriptors over files opened
// by their UTF-16 names, positioned reads and writes that put the file
// position back, and errno set as the C runtime sets it, but EBUSY for a
// file another program holds open (see ErrorText).
#include "os/Files.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "os/win32/Wide.h"
#include "platform/win32api.h"

namespace arc {

using win32::SetErrnoFromLastError;
using win32::WidePath;

namespace {

constexpr uint64_t kEpochDifference = 116444736000000000ULL;  // 1601 to 1970 in 100 ns

std::time_t ToTime(const FILETIME& ft) {
  const uint64_t t = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return t < kEpochDifference ? 0 : static_cast<std::time_t>((t - kEpochDifference) / 10000000ULL);
}

FILETIME ToFileTime(std::time_t t) {
  const uint64_t v = static_cast<uint64_t>(t) * 10000000ULL + kEpochDifference;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(v);
  ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
  return ft;
}

// splitmix64: spreads a seed's bits over every letter of a name.
uint64_t NextMixed(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

void Fill(DWORD attributes, uint64_t size, const FILETIME& written, bool asLink, FileStatus& status) {
  const bool directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  status.kind = asLink      ? FileStatus::Kind::Link
                : directory ? FileStatus::Kind::Directory
                            : FileStatus::Kind::Regular;
  status.size = directory ? 0 : size;
  status.mtime = ToTime(written);
  status.permissions = (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  if (directory) status.permissions |= 0111;
  status.windowsAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

bool StatusOfHandle(HANDLE h, FileStatus& status) {
  BY_HANDLE_FILE_INFORMATION info;
  if (h == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(h, &info)) {
    SetErrnoFromLastError();
    return false;
  }
  Fill(info.dwFileAttributes, (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
       info.ftLastWriteTime, false, status);
  return true;
}

// The position of fd, put back when the scope ends.
class KeptPosition {
 public:
  explicit KeptPosition(int fd) : fd_(fd), at_(_lseeki64(fd, 0, SEEK_CUR)) {}
  ~KeptPosition() {
    if (at_ >= 0) _lseeki64(fd_, at_, SEEK_SET);
  }
  bool Valid() const { return at_ >= 0; }
  KeptPosition(const KeptPosition&) = delete;
  KeptPosition& operator=(const KeptPosition&) = delete;

 private:
  int fd_;
  __int64 at_;
};

// Windows (and Wine) refuse a rename over a file another program holds
// open with ERROR_ACCESS_DENIED, as they refuse one over a read-only file.
// Opening the target for deletion while sharing everything tells the two
// apart: only a file held open without sharing gives a sharing violation.
bool HeldOpenByAnother(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
    return false;
  HANDLE h = CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return false;
  }
  const DWORD error = GetLastError();
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

}  // namespace

bool StatusOf(const std::string& path, FileStatus& status, bool followLinks) {
  const std::wstring wide = WidePath(path);
  if (wide.empty()) return false;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
    SetErrnoFromLastError();
    return false;
  }
  const bool reparse = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (reparse && followLinks) {
    // The status of what the link leads to.
    HANDLE h = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const bool ok = StatusOfHandle(h, status);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return ok;
  }
  Fill(data.dwFileAttributes, (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
       data.ftLastWriteTime, reparse, status);
  return true;
}

bool StatusOf(int fd, FileStatus& status) { return StatusOfHandle(HandleOf(fd), status); }

bool StatusOf(std::FILE* file, FileStatus& status) { return StatusOf(_fileno(file), status); }

bool Exists(const std::string& path) {
  const std::wstring wide = WidePath(path);
  return !wide.empty() && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

int OpenForReading(const std::string& path, bool followLinks) {
  const std::wstring wide = WidePath(path);
  if (wide.empty()) return -1;
  if (!followLinks) {
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      errno = ELOOP;
      return -1;
    }
  }
  _doserrno = 0;
  const int fd = _wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) win32::TellInUseFromDenied();
  return fd;
}

bool CloseFile(int fd) { return _close(fd) == 0; }

int64_t ReadSome(int fd, void* data, size_t size) {
  const unsigned int n = size > INT_MAX ? INT_MAX : static_cast<unsigned int>(size);
  return _read(fd, data, n);
}

int64_t ReadAt(int fd, void* data, size_t size, uint64_t at) {
  const KeptPosition kept(fd);
  if (!kept.Valid() || _lseeki64(fd, static_cast<__int64>(at), SEEK_SET) < 0) return -1;
  return ReadSome(fd, data, size);
}

// Straight to the handle: the C runtime's _write turns a short write (the
// disk filling up in the middle of a block) into -1 with EINVAL under Wine
// and with errno untouched on Windows; the next WriteFile says ERROR_DISK_FULL.
bool WriteAll(int fd, const void* data, size_t size) {
  const HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return false;
  }
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD n = 0;
    if (!WriteFile(h, p, chunk, &n, nullptr)) {
      SetErrnoFromLastError();
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    p += n;
    size -= n;
  }
  return true;
}

bool WriteAllAt(int fd, const void* data, size_t size, uint64_t at) {
  const KeptPosition kept(fd);
  if (!kept.Valid() || _lseeki64(fd, static_cast<__int64>(at), SEEK_SET) < 0) return false;
  return WriteAll(fd, data, size);
}

bool SkipAhead(int fd, uint64_t size) { return _lseeki64(fd, static_cast<__int64>(size), SEEK_CUR) >= 0; }

bool Truncate(int fd, uint64_t size) {
  const KeptPosition kept(fd);
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(size);
  const HANDLE h = HandleOf(fd);
  if (!kept.Valid() || !SetFilePointerEx(h, to, nullptr, FILE_BEGIN) || !SetEndOfFile(h)) {
    SetErrnoFromLastError();
    return false;
  }
  return true;
}

bool SetModifiedTime(int fd, std::time_t mtime) {
  const FILETIME ft = ToFileTime(mtime);
  if (!SetFileTime(HandleOf(fd), nullptr, nullptr, &ft)) {
    SetErrnoFromLastError();
    return false;
  }
  return true;
}

bool SetModifiedTime(const std::string& path, std::time_t mtime) {
  const std::wstring wide = WidePath(path);
  if (wide.empty()) return false;
  HANDLE h = CreateFileW(wide.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    SetErrnoFromLastError();
    return false;
  }
  const FILETIME ft = ToFileTime(mtime);
  const bool ok = SetFileTime(h, nullptr, nullptr, &ft);
  if (!ok) SetErrnoFromLastError();
  CloseHandle(h);
  return ok;
}

bool IsDiskFull(int error) { return error == ENOSPC || error == EFBIG; }

const char* ErrorText(int error) {
  // The C runtime gives no file failure EBUSY: only this room does, for a
  // sharing or lock violation. The runtime's own text for it ("Resource
  // device") would tell the user nothing.
  if (error == EBUSY) return "the file is in use by another program";
  return std::strerror(error);
}

bool IsPlainNamePart(const std::string& part, std::string& reason) {
  for (const unsigned char c : part) {
    if (c < 0x20 || std::strchr("<>:\"|?*", c) != nullptr) {
      reason = "a name Windows cannot hold";
      return false;
    }
  }
  if (!part.empty() && (part.back() == '.' || part.back() == ' ')) {
    reason = "a name Windows would change (trailing dot or blank)";
    return false;
  }
  // Device names, also with an extension ("nul.txt"), in any case.
  std::string stem = part.substr(0, part.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  bool device = false;
  for (const char* d : kDevices) device = device || stem == d;
  if (stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '0' &&
      stem[3] <= '9')
    device = true;
  if (device) {
    reason = "a device name on Windows";
    return false;
  }
  return true;
}

bool MakeDirectory(const std::string& path) {
  const std::wstring wide = WidePath(path);
  if (wide.empty()) return false;
  if (CreateDirectoryW(wide.c_str(), nullptr)) return true;
  SetErrnoFromLastError();
  return false;
}

bool ListDirectory(const std::string& path, std::vector<std::string>& names) {
  std::wstring pattern = WidePath(path);
  if (pattern.empty()) return false;
  if (pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(pattern.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) {
    SetErrnoFromLastError();
    return false;
  }
  names.clear();
  do {
    const std::wstring name = data.cFileName;
    std::string utf8;
    if (name != L"." && name != L".." && win32::WideToUtf8(name, utf8)) names.push_back(utf8);
  } while (FindNextFileW(h, &data));
  FindClose(h);
  return true;
}

bool RemoveFile(const std::string& path) {
  const std::wstring wide = WidePath(path);
  if (wide.empty()) return false;
  if (DeleteFileW(wide.c_str())) return true;
  SetErrnoFromLastError();
  return false;
}

int CreateUniqueFile(const std::string& directory, const std::string& prefix, std::string& path) {
  // The name need not be unguessable: _O_EXCL refuses a name taken, and we
  // try another. Process, time and a count per call keep names apart.
  // (std::random_device would link half the C++ library into the
  // self-extractor.)
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static volatile LONG calls = 0;
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  uint64_t state = (static_cast<uint64_t>(GetCurrentProcessId()) << 32) ^ static_cast<uint64_t>(now.QuadPart) ^
                   (static_cast<uint64_t>(InterlockedIncrement(&calls)) << 20) ^ GetTickCount();
  const std::string dir = directory.empty() || directory.back() == '/' ? directory : directory + "/";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = dir + prefix;
    for (int i = 0; i < 6; ++i) name += kLetters[NextMixed(state) % (sizeof kLetters - 1)];
    const std::wstring wide = WidePath(name);
    if (wide.empty()) return -1;
    const int fd = _wopen(wide.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
      path = name;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// Windows keeps no permission bits but read-only, which a file being
// renamed over its target must not yet have: nothing to do.
bool SetPermissions(int, uint32_t) { return true; }

bool RenameOver(const std::string& from, const std::string& to) {
  const std::wstring wideFrom = WidePath(from), wideTo = WidePath(to);
  if (wideFrom.empty() || wideTo.empty()) return false;
  if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  if (GetLastError() == ERROR_ACCESS_DENIED && HeldOpenByAnother(wideTo)) {
    errno = EBUSY;
    return false;
  }
  SetErrnoFromLastError();
  return false;
}

std::FILE* OpenStdio(const std::string& path, const char* mode) {
  const std::wstring wide = WidePath(path);
  std::wstring wideMode;
  if (wide.empty() || !win32::Utf8ToWide(mode, wideMode)) return nullptr;
  _doserrno = 0;
  std::FILE* file = _wfopen(wide.c_str(), wideMode.c_str());
  if (file == nullptr) win32::TellInUseFromDenied();
  return file;
}

std::FILE* StdioOfDuplicate(int fd, const char* mode) {
  const int copy = _dup(fd);
  if (copy < 0) return nullptr;
  std::FILE* file = _fdopen(copy, mode);
  if (file == nullptr) _close(copy);
  return file;
}

bool LocalTime(std::time_t t, std::tm& out) {
  // The C runtime keeps localtime's result per thread.
  const std::tm* tm = std::localtime(&t);
  if (tm == nullptr) return false;
  out = *tm;
  return true;
}

std::string LibraryDirectory() {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&LibraryDirectory), &module))
    return ".";
  std::wstring name(32768, L'\0');
  const DWORD n = GetModuleFileNameW(module, name.data(), static_cast<DWORD>(name.size()));
  if (n == 0 || n >= name.size()) return ".";
  name.resize(n);
  std::string utf8;
  if (!win32::WideToUtf8(name, utf8)) return ".";
  for (char& c : utf8)
    if (c == '\\') c = '/';
  const size_t slash = utf8.find_last_of('/');
  return slash == std::string::npos ? "." : utf8.substr(0, slash);
}

std::string ProgramPath() {
  std::wstring name(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
  if (n == 0 || n >= name.size()) return std::string();
  name.resize(n);
  std::string utf8;
  if (!win32::WideToUtf8(name, utf8)) return std::string();
  for (char& c : utf8)
    if (c == '\\') c = '/';
  return utf8;
}

std::string AbsolutePath(const std::string& path) {
  const std::wstring wide = WidePath(path);
  if (wide.empty()) return path;
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  const DWORD m = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  std::string utf8;
  if (m == 0 || m >= n) return path;
  full.resize(m);
  return win32::WideToUtf8(full, utf8) ? utf8 : path;
}

}  // namespace arc
