#include "os/StreamPath.h"

namespace arc {

// Our paths are UTF-8; the streams then open the file by its UTF-16 name.
std::filesystem::path StreamPath(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

}  // namespace arc
