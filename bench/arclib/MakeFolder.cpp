// Writes one of the benchmarks' corpora, for scripts that time whole runs
// of it: the 10,000-file folder (text, CSV and logs, a quarter of the files
// random data, about 290 MB) below DIR/folder, or with --small the corpus
// of bench_arclib --small (about 100 MB) below DIR/small, DIR/bin and
// DIR/large, or with --shape one of the folder shapes ZIP's level choice is
// measured on (many, large, mixed) below DIR/SHAPE.
//
//   bench_make_folder [--small | --shape many|large|mixed] DIR
#include <cstdio>
#include <cstring>

#include "Corpus.h"

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--shape") == 0) {
    const unsigned long long bytes = bench::MakeShape(argv[3], argv[2]);
    if (bytes == 0) {
      std::fprintf(stderr, "bench_make_folder: unknown shape %s\n", argv[2]);
      return 2;
    }
    std::printf("%llu bytes in %s/%s\n", bytes, argv[3], argv[2]);
    return 0;
  }
  const bool small = argc == 3 && std::strcmp(argv[1], "--small") == 0;
  if (argc != 2 && !small) {
    std::fprintf(stderr, "usage: bench_make_folder [--small | --shape many|large|mixed] DIR\n");
    return 2;
  }
  const char* dir = argv[argc - 1];
  const unsigned long long bytes = small ? bench::MakeCorpus(dir) : bench::MakeFolder(dir);
  std::printf("%llu bytes in %s/%s\n", bytes, dir, small ? "{small,bin,large}" : "folder");
  return 0;
}
