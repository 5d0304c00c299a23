// Directory search with the Windows wildcard rules: "*" any run of
// characters, "?" one character (or none at the end of the name), a mask
// ending in ".*" or "." also matches a name without an extension; letters
// compare without case; a double-byte character is one character.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/ForeignChars.h"
#include "platform/posix/Handles.h"
#include "platform/posix/Internal.h"
#include "platform/posix/vxposix.h"
#include "platform/posix/vxui.h"

namespace vxposix::detail {
namespace {

size_t CharLen(const char* s) { return (IsLead(static_cast<unsigned char>(*s)) && s[1] != '\0') ? 2 : 1; }

bool SameChar(const char* a, size_t la, const char* b, size_t lb) {
  if (la != lb) return false;
  if (la == 2) return a[0] == b[0] && a[1] == b[1];
  auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
  return fold(*a) == fold(*b);
}

// True when the rest of the mask can match an empty name end.
bool MatchesEmpty(const char* mask) {
  if (*mask == '.') ++mask;
  for (; *mask != '\0'; ++mask)
    if (*mask != '*' && *mask != '?') return false;
  return true;
}

bool Match(const char* mask, const char* name) {
  for (;;) {
    if (*mask == '\0') return *name == '\0';
    if (*name == '\0') return MatchesEmpty(mask);
    if (*mask == '*') {
      while (*mask == '*') ++mask;
      if (*mask == '\0') return true;
      for (const char* n = name;; n += CharLen(n)) {
        if (Match(mask, n)) return true;
        if (*n == '\0') return false;
      }
    }
    const size_t lm = CharLen(mask), ln = CharLen(name);
    if (*mask == '?') {
      mask += 1;
      name += ln;
      continue;
    }
    if (!SameChar(mask, lm, name, ln)) return false;
    mask += lm;
    name += ln;
  }
}

// A mask ending in "." asks for names without an extension.
bool MatchName(const std::string& mask, const char* name) {
  if (mask.size() > 1 && mask.back() == '.' && mask != "..")
    return std::strchr(name, '.') == nullptr && Match(mask.substr(0, mask.size() - 1).c_str(), name);
  return Match(mask.c_str(), name);
}

struct DirectoryFd {
  explicit DirectoryFd(const std::string& path) : fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~DirectoryFd() {
    if (fd >= 0) close(fd);
  }
  DirectoryFd(const DirectoryFd&) = delete;
  DirectoryFd& operator=(const DirectoryFd&) = delete;
  int fd;
};

// An entry as both kinds of search give it: the ANSI name (with "?" for
// what code page 932 lacks) and the module's text (with marks).
struct FoundEntry {
  WIN32_FIND_DATAA data;
  std::string text;
};

class FindObject : public KernelObject {
 public:
  std::vector<FoundEntry> entries;
  size_t next = 0;
};

// The entry's data from a stat relative to the open directory (cheaper than
// resolving the whole path again for every entry); a dangling link is
// described as the link itself.
bool FillEntry(int dirFd, const std::string& utf8Name, const std::string& winName, WIN32_FIND_DATAA& data) {
  struct stat st;
  if (fstatat(dirFd, utf8Name.c_str(), &st, 0) != 0 &&
      fstatat(dirFd, utf8Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return false;
  std::memset(&data, 0, sizeof data);
  data.dwFileAttributes = AttributesOf(utf8Name, st);
  data.ftCreationTime = UnixToFileTime(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
  data.ftLastAccessTime = UnixToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  data.ftLastWriteTime = UnixToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  if (!S_ISDIR(st.st_mode)) {
    const unsigned long long size = static_cast<unsigned long long>(st.st_size);
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  }
  std::strncpy(data.cFileName, winName.c_str(), MAX_PATH - 1);
  return true;
}

// Splits "C:\d\*.txt" into "C:\d\" and "*.txt" (a 0x5C trail byte is no separator).
void SplitPattern(const std::string& pattern, std::string& dir, std::string& mask) {
  size_t cut = std::string::npos;
  for (size_t i = 0; i < pattern.size(); i += CharLen(pattern.c_str() + i))
    if (pattern[i] == '\\' || pattern[i] == '/') cut = i;
  if (cut != std::string::npos) {
    dir = pattern.substr(0, cut + 1);
    mask = pattern.substr(cut + 1);
  } else if (pattern.size() >= 2 && pattern[1] == ':') {
    dir = pattern.substr(0, 2);
    mask = pattern.substr(2);
  } else {
    dir.assign(1, '.');  // (GCC 12 warns wrongly on assigning a literal here)
    mask = pattern;
  }
}

bool Next(FindObject* find, LPWIN32_FIND_DATAA data) {
  if (find->next >= find->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return false;
  }
  *data = find->entries[find->next++].data;
  return true;
}

bool Next(FindObject* find, LPVX_FIND_DATA data) {
  if (find->next >= find->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return false;
  }
  const FoundEntry& entry = find->entries[find->next++];
  std::memset(data, 0, sizeof *data);
  data->dwFileAttributes = entry.data.dwFileAttributes;
  data->ftCreationTime = entry.data.ftCreationTime;
  data->ftLastAccessTime = entry.data.ftLastAccessTime;
  data->ftLastWriteTime = entry.data.ftLastWriteTime;
  data->nFileSizeHigh = entry.data.nFileSizeHigh;
  data->nFileSizeLow = entry.data.nFileSizeLow;
  std::strncpy(data->cFileName, entry.text.c_str(), VX_MAX_NAME - 1);
  return true;
}

}  // namespace
}  // namespace vxposix::detail

using namespace vxposix::detail;

namespace vxposix::detail {
namespace {

// A search of the pattern; with textNames the mask and the names are the
// module's text, else ANSI names.
std::unique_ptr<FindObject> OpenSearch(LPCSTR lpFileName, bool textNames) {
  std::string dir, mask, posixDir, fullDir;
  SplitPattern(lpFileName, dir, mask);
  if (!ResolvePath(dir.c_str(), posixDir) || !FullWinPath(dir, fullDir)) return nullptr;
  struct stat st;
  if (stat(posixDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return nullptr;
  }
  if (mask.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  std::vector<std::string> names;
  if (!ListDirectory(posixDir, names)) {
    SetLastErrorFromErrno();
    return nullptr;
  }
  struct Named {
    std::string utf8, sjis, text;
  };
  std::vector<Named> matched;
  for (auto& name : names) {
    std::string text;
    if (!vxposix::Utf8ToCp932(name, text)) {
      ReportUnconvertible("UTF-8 (not well-formed)", posixDir + "/" + name);
      continue;
    }
    std::string sjis = text;
    if (vxtext::HoldsForeign(text)) {
      // As Windows' ANSI functions do: every character the code page lacks
      // becomes "?", which no file name may hold, so the name can be told
      // and refused by whoever receives it. Said on standard error too.
      if (!textNames) ReportUnconvertible("UTF-8 to code page 932", posixDir + "/" + name);
      sjis = vxui::Cp932BestFit(name);
    }
    if (MatchName(mask, textNames ? text.c_str() : sjis.c_str())) matched.push_back({name, sjis, text});
  }
  std::sort(matched.begin(), matched.end(),
            [](const Named& a, const Named& b) { return CompareNoCase(a.text.c_str(), b.text.c_str()) < 0; });

  auto find = std::make_unique<FindObject>();
  const DirectoryFd dirFd(posixDir);
  if (dirFd.fd < 0) {
    SetLastErrorFromErrno();
    return nullptr;
  }
  const bool root = fullDir.size() <= 3;  // "C:\" has no "." or ".."
  if (!root) {
    for (const char* dot : {".", ".."}) {
      FoundEntry entry{{}, dot};
      if (MatchName(mask, dot) && FillEntry(dirFd.fd, dot, dot, entry.data)) find->entries.push_back(entry);
    }
  }
  for (const auto& m : matched) {
    FoundEntry entry{{}, m.text};
    if (FillEntry(dirFd.fd, m.utf8, m.sjis, entry.data)) find->entries.push_back(entry);
  }
  if (find->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return find;
}

}  // namespace
}  // namespace vxposix::detail

VXAPI HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
  if (lpFileName == nullptr || lpFindFileData == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto find = OpenSearch(lpFileName, false);
  if (find == nullptr) return INVALID_HANDLE_VALUE;
  Next(find.get(), lpFindFileData);
  SetLastError(ERROR_SUCCESS);
  return AddHandle(std::move(find));
}

VXAPI HANDLE WINAPI VxFindFirstFile(LPCSTR lpFileName, LPVX_FIND_DATA lpFindFileData) {
  if (lpFileName == nullptr || lpFindFileData == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto find = OpenSearch(lpFileName, true);
  if (find == nullptr) return INVALID_HANDLE_VALUE;
  Next(find.get(), lpFindFileData);
  SetLastError(ERROR_SUCCESS);
  return AddHandle(std::move(find));
}

VXAPI BOOL WINAPI VxFindNextFile(HANDLE hFindFile, LPVX_FIND_DATA lpFindFileData) {
  auto* find = HandleAs<FindObject>(hFindFile);
  if (find == nullptr || lpFindFileData == nullptr) return FALSE;
  return Next(find, lpFindFileData) ? TRUE : FALSE;
}

VXAPI BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
  auto* find = HandleAs<FindObject>(hFindFile);
  if (find == nullptr || lpFindFileData == nullptr) return FALSE;
  return Next(find, lpFindFileData) ? TRUE : FALSE;
}

VXAPI BOOL WINAPI FindClose(HANDLE hFindFile) {
  if (HandleAs<FindObject>(hFindFile) == nullptr) return FALSE;
  RemoveHandle(hFindFile);
  return TRUE;
}
