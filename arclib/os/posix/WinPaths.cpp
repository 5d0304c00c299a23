// The POSIX side of os/WinNames.h: Windows paths map to POSIX files through
// the platform library's drives; names convert through its code page 932 table.
#include "os/WinNames.h"

#include "archives/ArchiverDll.h"
#include "platform/posix/vxposix.h"
#include "platform/win32api.h"
#include "text/Cp932.h"

namespace arc {

bool PosixPathOf(const std::string& winPath, std::string& posixPath) {
  if (winPath.empty()) return false;
  return vxposix::ToPosixPath(WithBackslashes(winPath), posixPath);
}

std::string FullWinPath(const std::string& winPath) {
  const std::string path = WithBackslashes(winPath);
  char buffer[4096];
  const DWORD n = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
  if (n == 0 || n >= sizeof buffer) return path;
  return std::string(buffer, n);
}

bool ToUtf8(const std::string& cp932, std::string& utf8) { return vxposix::Cp932ToUtf8(cp932, utf8); }
bool ToCp932(const std::string& utf8, std::string& cp932) { return vxposix::Utf8ToCp932(utf8, cp932); }
}  // namespace arc
