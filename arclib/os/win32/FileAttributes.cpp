// The Win32 side of SetDosAttributes (os/Files.h), apart from the rest of
// the file services: the self-extractor, which compiles those in, gives no
// attributes back.
#include <cerrno>
#include <string>

#include "os/Files.h"
#include "os/win32/Wide.h"
#include "platform/win32api.h"

namespace arc {

using win32::SetErrnoFromLastError;
using win32::WidePath;

bool SetDosAttributes(const std::string& path, uint8_t attributes) {
  const std::wstring wide = WidePath(path);
  if (wide.empty()) return false;
  // The archive bit stays as the system set it for a file just written.
  const DWORD kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  const DWORD now = GetFileAttributesW(wide.c_str());
  if (now == INVALID_FILE_ATTRIBUTES) {
    SetErrnoFromLastError();
    return false;
  }
  DWORD wanted = (now & ~kept) | (attributes & kept);
  if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;
  if (wanted == now || SetFileAttributesW(wide.c_str(), wanted)) return true;
  SetErrnoFromLastError();
  return false;
}

}  // namespace arc
