// The module's text (platform/ForeignChars.h) and UTF-16, the form of
// Windows' own calls: code page 932 through Windows' tables, a mark for
// every character that has no exact code page 932 form.
#pragma once

#include <string>

namespace vxwin {

// Never fails: a character without an exact form becomes a mark.
std::string TextOfWide(const std::wstring& Wide);
// False for bytes that are no code page 932 text.
bool WideOfText(const std::string& Text, std::wstring& Wide);
// The path for the wide file calls: full, and with the "\\?\" form when it
// is longer than the old limit, so that no depth is refused or cut.
bool WidePathOfText(const std::string& Text, std::wstring& Wide);

}  // namespace vxwin
