// A path in the form the standard library's file streams take. Apart from
// os/Files.h so that a program without streams (the self-extractor) does not
// link the standard library's paths.
#pragma once

#include <filesystem>
#include <string>

namespace arc {

std::filesystem::path StreamPath(const std::string& path);

}  // namespace arc
