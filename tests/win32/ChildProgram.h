// A program started by a case as a script starts it, and the files it left:
// its standard output and error go to a file (so that a GUI program prints
// instead of showing a box), and the case waits for its end on a deadline.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace wintest {

struct TChildRun {
  bool Finished = false;  // false: it did not end within the deadline and was stopped
  unsigned long ExitCode = 0;
  std::string Output;     // standard output and error
};

// Runs CommandLine (the program quoted as needed) with its output in
// LogPath and waits up to DeadlineMs for its end. A program that does not
// end is stopped and said so; a non-zero exit prints its output. While it
// runs, WhileRunning (when given) is called with its process id, to answer
// its windows; a failed assertion there stops the program.
TChildRun RunToEnd(const std::string& CommandLine, const std::string& LogPath, DWORD DeadlineMs,
                   const std::function<void(DWORD ProcessId)>& WhileRunning = nullptr);

// Every file under Folder, temporary ones included: code page 932 name
// relative to Folder ('\\') -> content. Empty when Folder does not exist.
using TFileTree = std::map<std::string, std::string>;
TFileTree FilesUnder(const std::string& Folder);
std::vector<std::string> NamesOf(const TFileTree& Tree);

}  // namespace wintest
