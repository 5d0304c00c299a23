// CAB32.DLL on a set of two cabinets, read from the first or the last: the
// input's first four bytes give where the rest splits into set1.cab and
// set2.cab (the names the seeds' cabinets give each other), written side by
// side in a folder of this process; their top bit says which one is opened.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "ArchiveEntries.h"

VXFUZZ_DECLARE_ENTRIES(Cab)

namespace {

// The folder the two cabinets lie in, removed at exit after them.
struct SetFolder {
  SetFolder() {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    path = std::string(dir) + "/vxfuzz-" + std::to_string(getpid()) + "-set";
    mkdir(path.c_str(), 0700);
  }
  ~SetFolder() { rmdir(path.c_str()); }
  std::string path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  static const SetFolder folder;
  static const vxfuzz::FuzzFile first("-set/set1.cab"), second("-set/set2.cab");
  const uint32_t split = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24);
  const size_t rest = size - 4;
  const size_t cut = rest == 0 ? 0 : (split & 0x7FFFFFFF) % (rest + 1);
  first.Write(data + 4, cut);
  second.Write(data + 4 + cut, rest - cut);
  vxfuzz::ExerciseArchive(VXFUZZ_ENTRIES(Cab, "-l"), (split & 0x80000000) ? second.Win() : first.Win());
  return 0;
}
