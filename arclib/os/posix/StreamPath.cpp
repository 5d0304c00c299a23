/*
 * On POSIX the UTF-8 path string is used as the path unchanged.
 */
#include "os/StreamPath.h"

namespace arc {

std::filesystem::path StreamPath(const std::string& path) { return std::filesystem::path(path); }

}  // namespace arc
