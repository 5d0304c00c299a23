// vxprobe.exe: the first program scripts/wine-test.sh starts in a tree, to
// learn whether this machine runs Windows programs of the tree's kind at
// all before it runs the tests. It prints the size of its pointers and
// whether it runs as a 32-bit program on a 64-bit system.
#include <windows.h>

#include <cstdio>

int main() {
  BOOL wow64 = FALSE;
  IsWow64Process(GetCurrentProcess(), &wow64);
  std::printf("vxprobe: %u-bit%s\n", static_cast<unsigned>(sizeof(void*) * 8), wow64 ? " (WoW64)" : "");
  return 0;
}
