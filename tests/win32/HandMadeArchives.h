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

// Links follow the files in the tar (typeflag '1' hard, '2' symbolic).
struct TTarLink {
  std::string Name, Target;
  bool Symbolic = false;
};
std::string HandMadeTar(const TMembers& Members, const std::vector<TTarLink>& Links = {});
std::string HandMadeZip(const TMembers& Members);
std::string HandMadeLha(const TMembers& Members);
std::string HandMadeCab(const TMembers& Members);

}  // namespace wintest
