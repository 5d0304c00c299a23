// The POSIX side of SetDosAttributes (os/Files.h): the permission bits
// carry read-only, and there is nowhere to keep hidden or system.
#include "os/Files.h"

namespace arc {

bool SetDosAttributes(const std::string&, uint8_t) { return true; }

}  // namespace arc
