// What the stub does on every system: its command line, and the unpacking
// of the archive appended to the program. The program's entry (posix/ or
// win32/SfxMain.cpp) supplies the arguments, the default destination, and
// where the user is told things.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sfx/SfxUnpacker.h"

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
  int written = 0, kept = 0, skipped = 0;
  bool stopped = false;  // the user stopped it (see Progress)
  std::vector<Unpacker::Problem> problems;  // the first members not extracted, and why
};

// Unpacks the archive appended to the program file into destination;
// interactive: existing files may be asked about (else kept unless yes).
// With a progress, it is told each file and asked before a replace.
Outcome UnpackProgram(const std::string& programPath, const std::string& destination, bool yes, bool interactive,
                      Progress* progress = nullptr);

// What the archive appended to the program holds, without writing
// anything. False (with the reason in problem) when the program holds no
// archive this program knows.
struct Contents {
  int files = 0;
  uint64_t bytes = 0;
  std::string problem;
};
bool ListProgram(const std::string& programPath, Contents& contents);

}  // namespace sfx
