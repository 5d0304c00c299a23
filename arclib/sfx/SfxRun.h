// What the stub does on every system: its command line, and the unpacking
// of the archive appended to the program. The program's entry (posix/ or
// win32/SfxMain.cpp) supplies the arguments, the default destination, and
// where the user is told things.
#pragma once

#include <string>
#include <vector>

namespace sfx {

struct Options {
  bool help = false;
  bool yes = false;          // replace existing files without asking
  std::string destination;   // empty: the system's default
  std::string error;         // a wrong command line, as said to the user
};

// The arguments after the program's name. windowsStyle also takes "/?"
// and "-?" for the help.
Options ParseArguments(const std::vector<std::string>& arguments, bool windowsStyle);
std::string UsageText(const std::string& program, bool windowsStyle);

struct Outcome {
  // 0 when every member was written; 1 when some were not (kept, skipped
  // or failed); 2 when the program holds no archive it knows.
  int status = 2;
  std::string summary;  // what the user is told at the end
};

// Unpacks the archive appended to the program file into destination;
// interactive: existing files may be asked about (else kept unless yes).
Outcome UnpackProgram(const std::string& programPath, const std::string& destination, bool yes, bool interactive);

}  // namespace sfx
