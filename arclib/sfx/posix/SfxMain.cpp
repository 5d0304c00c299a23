// vxsfx: the program put in front of an archive to make it self-extracting.
// It unpacks the archive appended to itself into the current directory (or
// the directory given), asks on the terminal before replacing a file, and
// says where the files went. It needs nothing beyond the C and C++
// runtimes, zlib and bzip2, which every Debian system has.
#include <locale.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "os/Files.h"
#include "sfx/SfxRun.h"

int main(int argc, char** argv) {
  setlocale(LC_ALL, "C.UTF-8");
  const std::string program = argc > 0 ? argv[0] : "vxsfx";
  const sfx::Options o = sfx::ParseArguments(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), false);
  if (o.help) {
    std::fputs(sfx::UsageText(program, false).c_str(), stdout);
    return 0;
  }
  if (!o.error.empty()) {
    std::fputs((program + ": " + o.error + "\n" + sfx::UsageText(program, false)).c_str(), stderr);
    return 2;
  }
  const std::string destination = o.destination.empty() ? "." : o.destination;
  return sfx::UnpackProgram(arc::ProgramPath(), destination, o.yes, isatty(STDIN_FILENO) != 0).status;
}
