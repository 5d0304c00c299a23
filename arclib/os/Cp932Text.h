// Code page 932 text to UTF-8 with nothing but the system's own tables (the
// C library's iconv on POSIX, Windows' code page tables on Windows), for
// programs that carry no text room of their own: the self-extractor.
#pragma once

#include <string>

namespace arc {

// False when a byte sequence has no character in code page 932.
bool Cp932ToUtf8(const std::string& cp932, std::string& utf8);

}  // namespace arc
