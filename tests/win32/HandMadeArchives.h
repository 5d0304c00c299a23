// Archives written byte by byte by the tests, for member names no archiver
// of ours would write (names that lead outside the destination, or that
// Windows gives another meaning): ustar, ZIP (stored), LHA level 0
// (-lh0-) and a cabinet (one uncompressed folder), each with the names
// exactly as given.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace wintest {

using TMembers = std::vector<std::pair<std::string, std::string>>;  // name, content

std::string HandMadeTar(const TMembers& Members);
std::string HandMadeZip(const TMembers& Members);
std::string HandMadeLha(const TMembers& Members);
std::string HandMadeCab(const TMembers& Members);

}  // namespace wintest
