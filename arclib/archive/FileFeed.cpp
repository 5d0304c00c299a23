/*
 * Reads one listed source file in 256 KiB pieces for a writer's callback, stopping at the size
 * recorded when it was listed or at end of file, whichever comes first.
 */
#include "archive/FileFeed.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "archives/ArchiverDll.h"
#include "command/Failure.h"
#include "os/Files.h"

namespace arc {

uint64_t FeedFile(const SourceItem& item, Progress& progress,
                  const std::function<void(const uint8_t* data, size_t size)>& take) {
  const ScopedFd fd(OpenForReading(item.posixPath));
  if (!fd.IsOpen()) throw Failure(ARCERR_FILE_OPEN, "cannot read the file " + item.shownName + ": " + ErrorText(errno));
  std::vector<uint8_t> buffer(1 << 18);
  const auto expected = static_cast<uint64_t>(item.status.size);
  uint64_t done = 0;
  while (done < expected) {
    // Asking for no more than what remains of the listed size keeps bytes appended after listing
    // out.
    const int64_t n = ReadSome(fd.Get(), buffer.data(), static_cast<size_t>(std::min<uint64_t>(buffer.size(), expected - done)));
    if (n < 0) throw Failure(ARCERR_CANNOT_READ, "cannot read the file " + item.shownName + ": " + ErrorText(errno));
    // A file that shrank ends here, and the shorter count is what the caller gets back.
    if (n == 0) break;
    take(buffer.data(), static_cast<size_t>(n));
    done += static_cast<uint64_t>(n);
    progress.Step(done);
  }
  return done;
}

}  // namespace arc
