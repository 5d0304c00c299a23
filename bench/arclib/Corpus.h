// A generated corpus: many small text and binary files and a few large
// ones (text, structured binary, incompressible data), about 100 MB, and a
// folder like a user's project: 10,000 files of text, CSV and logs, a
// quarter of them random data, about 290 MB.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

// Writes the corpus below dir (subdirectories small, bin and large);
// returns the bytes written.
uint64_t MakeCorpus(const std::string& dir);
// Writes the 10,000-file folder below dir/folder; returns the bytes written.
uint64_t MakeFolder(const std::string& dir);
// Writes one of the folder shapes ZIP's level choice is measured on below
// dir/shape: "many" (2,500 files of 100 bytes to 40 KB, 72 MB), "large"
// (five files, 110 MB) or "mixed" (a source checkout with images, about
// 160 MB); returns the bytes written, 0 for an unknown shape.
uint64_t MakeShape(const std::string& dir, const std::string& shape);

}  // namespace bench
