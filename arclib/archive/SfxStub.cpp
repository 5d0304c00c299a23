/*
 * Builds a self-extracting program by copying a stub file and then the archive, byte for byte,
 * into a temporary file. That file is committed to the program's path only when both copies have
 * succeeded. SfxProgramName derives the program's Windows-style name from the archive's name.
 */
#include "archive/SfxStub.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "archives/ArchiverDll.h"
#include "text/Cp932.h"
#include "command/Failure.h"
#include "os/Files.h"
#include "os/TempFile.h"
#include "os/WinNames.h"

namespace arc {

namespace {

// Appends a whole file to an already open descriptor in 64 KiB pieces, after whatever was written
// before; shown names the source in errors.
void CopyInto(int out, const std::string& path, const std::string& shown) {
  const ScopedFd in(OpenForReading(path));
  if (!in.IsOpen()) throw Failure(ARCERR_FILE_OPEN, "cannot read " + shown + ": " + ErrorText(errno));
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const int64_t n = ReadSome(in.Get(), buffer.data(), buffer.size());
    if (n < 0) {
      throw Failure(ARCERR_CANNOT_READ, "cannot read " + shown);
    }
    if (n == 0) break;
    if (!WriteAll(out, buffer.data(), static_cast<size_t>(n))) {
      // errno is kept in a local so that the same value picks the failure code and gives the
      // message text.
      const int error = errno;
      throw Failure(WriteErrorCode(error), "cannot write the program: " + std::string(ErrorText(error)));
    }
  }
}

}  // namespace

void WriteSfxProgram(const std::string& stubPosix, const std::string& archivePosix,
                     const std::string& programPosix, const std::string& programShown) {
  std::error_code ec;
  // Errors making the parent directories are ignored here; a directory that could not be made
  // shows up as the Open failure below.
  std::filesystem::create_directories(std::filesystem::path(programPosix).parent_path(), ec);
  TempFile out;
  if (!out.Open(programPosix, 0777))
    throw Failure(ARCERR_TMP_OPEN, "cannot create " + programShown + ": " + ErrorText(errno));
  CopyInto(out.Fd(), stubPosix, "the self-extractor stub " + Cp932ForReport(stubPosix));
  CopyInto(out.Fd(), archivePosix, "the archive");
  if (!out.Commit()) throw Failure(WriteErrorCode(errno), "cannot write " + programShown);
}

// "D:\\arc\\data.cab" with no directory gives "D:\\arc\\data.exe", and with "E:\\out" gives
// "E:\\out\\data.exe". A name like ".cab" keeps its dot, because dot must be past 0, and becomes
// ".cab.exe".
std::string SfxProgramName(const std::string& archiveWin, const std::string& dirWin) {
  std::string name = SplitPath(archiveWin).back();
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  name += ".exe";
  if (!dirWin.empty()) return (EndsWithSeparator(dirWin) ? dirWin : dirWin + "\\") + name;
  const std::string full = WithBackslashes(archiveWin);
  // Keeps the archive's own directory by cutting the last part off the backslashed full name.
  return full.substr(0, full.size() - SplitPath(full).back().size()) + name;
}

}  // namespace arc
