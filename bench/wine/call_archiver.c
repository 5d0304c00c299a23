/* call_archiver LIBRARY ENTRY COMMAND-LINE: loads an archiver library, calls
 * its command entry with the command line, and prints the result code and
 * the seconds the call took (wall-clock); the library's report too when
 * the result is not 0. The same source is built for Linux (our ELF
 * libraries, dlopen) and for Windows (the DLLs, under Wine) by
 * bench/wine/zip_under_wine.sh, so that both sides run one program. */
#include <stdio.h>
#include <stdlib.h>

#ifdef _WIN32
#include <windows.h>
typedef int(WINAPI* Command)(HWND, const char*, char*, DWORD);
static double Now(void) {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return (double)c.QuadPart / (double)f.QuadPart;
}
static Command Load(const char* library, const char* entry) {
  HMODULE m = LoadLibraryA(library);
  return m ? (Command)(void (*)(void))GetProcAddress(m, entry) : NULL;
}
#else
#include <dlfcn.h>
#include <time.h>
typedef int (*Command)(void*, const char*, char*, unsigned);
static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}
static Command Load(const char* library, const char* entry) {
  void* m = dlopen(library, RTLD_NOW);
  return m ? (Command)dlsym(m, entry) : NULL;
}
#endif

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: call_archiver LIBRARY ENTRY COMMAND-LINE\n");
    return 2;
  }
  Command command = Load(argv[1], argv[2]);
  if (command == NULL) {
    fprintf(stderr, "call_archiver: cannot load %s!%s\n", argv[1], argv[2]);
    return 2;
  }
  static char output[65536];
  const double start = Now();
  const int result = command(NULL, argv[3], output, sizeof output);
  const double seconds = Now() - start;
  printf("result 0x%x seconds %.3f\n", (unsigned)result, seconds);
  if (result != 0) fprintf(stderr, "%s\n", output);
  return result == 0 ? 0 : 1;
}
