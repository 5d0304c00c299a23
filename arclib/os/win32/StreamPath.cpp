#include "os/StreamPath.h"

#include "os/win32/Wide.h"

namespace arc {

// Our paths are UTF-8; the streams then open the file by its UTF-16 name,
// in the long form past the old limit of 260 characters.
std::filesystem::path StreamPath(const std::string& path) {
  const std::wstring wide = win32::WidePath(path);
  if (wide.empty()) return std::filesystem::path(std::u8string(path.begin(), path.end()));
  return std::filesystem::path(wide);
}

}  // namespace arc
