// Writes one of the benchmarks' corpora, for scripts that time whole runs
// of it: the 10,000-file folder (text, CSV and logs, a quarter of the files
// random data, about 290 MB) below DIR/folder, or with --small the corpus
// of bench_arclib --small (about 100 MB) below DIR/small, DIR/bin and
// DIR/large.
//
//   bench_make_folder [--small] DIR
#include <cstdio>
#include <cstring>

#include "Corpus.h"

int main(int argc, char** argv) {
  const bool small = argc == 3 && std::strcmp(argv[1], "--small") == 0;
  if (argc != 2 && !small) {
    std::fprintf(stderr, "usage: bench_make_folder [--small] DIR\n");
    return 2;
  }
  const char* dir = argv[argc - 1];
  const unsigned long long bytes = small ? bench::MakeCorpus(dir) : bench::MakeFolder(dir);
  std::printf("%llu bytes in %s/%s\n", bytes, dir, small ? "{small,bin,large}" : "folder");
  return 0;
}
