// The POSIX side of os/WinNames.h: Windows paths map to POSIX files through
// the platform library's drives; names convert through its code page 932 table.
#include "os/WinNames.h"

#include "archives/ArchiverDll.h"
#include "platform/ForeignChars.h"
#include "platform/posix/vxposix.h"
#include "platform/win32api.h"
#include "text/Cp932.h"

namespace arc {

namespace {

// The platform library's paths are code page 932, with a mark for each
// character it lacks: what a UTF-8 path of the switch's strings becomes.
bool PlatformPath(const std::string& winPath, std::string& path) {
  if (!Utf8Strings()) {
    path = winPath;
    return true;
  }
  return vxposix::Utf8ToCp932(winPath, path);
}

}  // namespace

bool PosixPathOf(const std::string& winPath, std::string& posixPath) {
  std::string path;
  if (winPath.empty() || !PlatformPath(WithBackslashes(winPath), path)) return false;
  return vxposix::ToPosixPath(path, posixPath);
}

std::string FullWinPath(const std::string& winPath) {
  std::string path;
  if (!PlatformPath(WithBackslashes(winPath), path)) return WithBackslashes(winPath);
  std::string buffer(GetFullPathNameA(path.c_str(), 0, nullptr, nullptr), '\0');
  const DWORD n = buffer.empty() ? 0 : GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  if (n == 0 || n >= buffer.size()) return WithBackslashes(winPath);
  buffer.resize(n);
  std::string utf8;
  if (Utf8Strings()) return vxposix::Cp932ToUtf8(buffer, utf8) ? utf8 : WithBackslashes(winPath);
  return buffer;
}

// In code page 932 a name holds no marks: one that would is not convertible,
// as Windows' tables say too.
bool ToUtf8(const std::string& cp932, std::string& utf8) {
  if (Utf8Strings()) {
    utf8 = cp932;
    return IsUtf8(cp932);
  }
  return !vxtext::HoldsForeign(cp932) && vxposix::Cp932ToUtf8(cp932, utf8);
}

bool ToCp932(const std::string& utf8, std::string& cp932) {
  if (Utf8Strings()) {
    cp932 = utf8;
    return IsUtf8(utf8);
  }
  return vxposix::Utf8ToCp932(utf8, cp932) && !vxtext::HoldsForeign(cp932);
}
}  // namespace arc
