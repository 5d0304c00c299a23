// The extension of the archive name against the chosen format: a name
// without one is given the format's, and one that names no archive of the
// format is a mistake the user mends before anything is made.
#pragma once

#include <string>
#include <vector>

namespace vx {

// The extensions that make an archive of the dialog's type (0 LHA, 1 ZIP,
// 2 CAB, 3 tar+gzip, 4 tar+bzip2), or ".exe" alone for a self-extracting
// one; the first is the one the dialog gives a name.
std::vector<std::string> FittingExtensions(int ArchiveType, bool Sfx);

// Whether the extension of Name (a file name without folder part, in any
// letter case) is one of those.
bool ExtensionFits(const std::string& Name, int ArchiveType, bool Sfx);

// The warning for a name whose extension does not fit.
std::string ExtensionMismatchMessage(const std::string& Name, int ArchiveType, bool Sfx);

}  // namespace vx
