// The switch tables of all our libraries, for the grammar fuzzer.
#pragma once

#include <vector>

#include "command/Switches.h"

namespace vxfuzz {

std::vector<const arc::Grammar*> LibraryGrammars();

}  // namespace vxfuzz
