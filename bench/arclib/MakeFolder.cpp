// Writes the benchmarks' 10,000-file folder (text, CSV and logs, a quarter
// of the files random data, about 290 MB) below DIR/folder, for scripts
// that time whole attaches of it.
//
//   bench_make_folder DIR
#include <cstdio>

#include "Corpus.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_make_folder DIR\n");
    return 2;
  }
  const unsigned long long bytes = bench::MakeFolder(argv[1]);
  std::printf("%llu bytes in %s/folder\n", bytes, argv[1]);
  return 0;
}
