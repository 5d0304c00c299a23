/*
 * Generates benchmark files from a seeded std::mt19937. Helper generators each build a string of
 * exactly the requested size, in the style of prose, fixed records, CSV, logs, C++ source, a
 * bitmap or random bytes. Write stores one string below a directory and returns its length.
 * MakeFolder, MakeCorpus and MakeShape each seed their own engine with a fixed constant, so with
 * the same standard library they write the same bytes on every run. Every generator draws from the
 * one engine passed in, so adding or reordering a single draw changes every file written after it.
 */
#include "Corpus.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace bench {

namespace {

// A function-local static, so the 40-word pool is built once, on the first call.
const std::vector<std::string>& Words() {
  static const std::vector<std::string> words = {
      "archive", "member", "header", "window", "message", "attach", "folder", "packing", "library", "size",
      "the",     "of",     "and",    "to",     "in",      "a",      "is",     "that",    "for",     "it",
      "data",    "file",   "name",   "time",   "result",  "error",  "value",  "table",   "list",    "string",
      "mail",    "client", "module", "option", "switch",  "path",   "drive",  "code",    "page",    "text"};
  return words;
}

// Builds lines of up to 12 tokens, each followed by a space; tokens 4 and 9 of a line are numbers
// from 0 to 99999 and the rest are words. The loop can overshoot, and resize trims to exactly
// size, so the text may end mid-word with no newline; size 0 gives an empty string.
std::string Text(std::mt19937& gen, size_t size) {
  std::string s;
  s.reserve(size + 16);
  std::uniform_int_distribution<size_t> word(0, Words().size() - 1);
  std::uniform_int_distribution<int> number(0, 99999);
  while (s.size() < size) {
    for (int i = 0; i < 12 && s.size() < size; ++i) {
      if (i % 5 == 4)
        s += std::to_string(number(gen));
      else
        s += Words()[word(gen)];
      s += ' ';
    }
    s += '\n';
  }
  s.resize(size);
  return s;
}

// Records of little-endian fields, partly repeating: compresses, not much.
std::string Structured(std::mt19937& gen, size_t size) {
  std::string s;
  s.reserve(size + 32);
  // The record fields are copied in host byte order, 24 bytes per record. id climbs by 1 to 3 and
  // stamp by 0 to 59 per record, so neighbouring records share most of their upper bytes.
  uint32_t id = gen() % 1000, stamp = 1700000000;
  while (s.size() < size) {
    id += static_cast<uint32_t>(1 + gen() % 3);
    stamp += static_cast<uint32_t>(gen() % 60);
    const uint32_t fields[6] = {id, stamp, static_cast<uint32_t>(gen() % 256), static_cast<uint32_t>(gen() % 65536),
                                static_cast<uint32_t>(gen()), 0xCAFEu};
    s.append(reinterpret_cast<const char*>(fields), sizeof fields);
  }
  s.resize(size);
  return s;
}

std::string Random(std::mt19937& gen, size_t size) {
  std::string s(size, '\0');
  // One engine draw per byte, keeping only its low 8 bits.
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

// Creates any missing parent folders first. The return value is data.size(), and this is what
// every caller adds to its total.
uint64_t Write(const fs::path& p, const std::string& data) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << data;
  return data.size();
}

// Comma-separated rows: dates, ids, amounts and a few repeating labels.
std::string Csv(std::mt19937& gen, size_t size) {
  // Indices 0 to 2 are states and 3 to 5 are cities. The city column picks 3 + label % 3, so it
  // only gets Tokyo, Osaka or Berlin, while the state column may get any of the eight.
  static const char* labels[] = {"paid", "open", "refunded", "Tokyo", "Osaka", "Berlin", "invoice", "order"};
  std::string s = "date,id,customer,amount,state,city\n";
  std::uniform_int_distribution<int> day(1, 28), month(1, 12), amount(100, 999999), label(0, 7);
  unsigned id = gen() % 100000;
  while (s.size() < size) {
    char row[128];
    // The amount comes from two separate draws: for example 123456 / 100 gives 1234, and a second
    // draw of 789012 % 100 gives 12, so the field reads 1234.12. id++ makes ids consecutive within
    // one call.
    std::snprintf(row, sizeof row, "2026-%02d-%02d,%u,C%05u,%d.%02d,%s,%s\n", month(gen), day(gen), id++,
                  static_cast<unsigned>(gen() % 20000), amount(gen) / 100, amount(gen) % 100, labels[label(gen)],
                  labels[3 + label(gen) % 3]);
    s += row;
  }
  // The header alone is 35 bytes, so a size below that returns a truncated header with no rows.
  s.resize(size);
  return s;
}

// Log lines: time stamps, levels, a handful of messages with numbers.
std::string Log(std::mt19937& gen, size_t size) {
  static const char* levels[] = {"INFO", "INFO", "INFO", "WARN", "DEBUG", "ERROR"};
  static const char* messages[] = {"connection accepted from 10.0.%u.%u", "message %u queued for delivery",
                                   "attachment of %u bytes stored", "retrying in %u ms", "user %u logged in"};
  std::string s;
  unsigned seconds = 36000;
  while (s.size() < size) {
    // The clock starts at 36000 seconds and advances 0 to 4 per line. For example, 36125 is
    // printed as 10:02:05. The hour wraps at 24.
    seconds += gen() % 5;
    char text[96], line[192];
    // Templates with a single %u use only the first argument, and the second one is ignored.
    std::snprintf(text, sizeof text, messages[gen() % 5], static_cast<unsigned>(gen() % 256),
                  static_cast<unsigned>(gen() % 65536));
    std::snprintf(line, sizeof line, "2026-12-10 %02u:%02u:%02u.%03u [%s] mailer: %s\n", seconds / 3600 % 24,
                  seconds / 60 % 60, seconds % 60, static_cast<unsigned>(gen() % 1000), levels[gen() % 6], text);
    s += line;
  }
  s.resize(size);
  return s;
}

// Source lines: indentation, keywords, identifiers and calls, as a
// checkout's C++ files have them.
std::string Code(std::mt19937& gen, size_t size) {
  static const char* types[] = {"int", "size_t", "std::string", "uint32_t", "bool", "auto", "const char*"};
  static const char* names[] = {"count", "member", "offset", "header", "name", "result", "buffer", "level",
                                "window", "archive", "index", "length", "folder", "options", "stream"};
  static const char* calls[] = {"Read", "Write", "Append", "Find", "Open", "Close", "Check", "Report"};
  std::string s = "#include <cstdint>\n#include <string>\n\nnamespace arc {\n\n";
  // Depth 1 is the body of the opened namespace. Case 4 closes a block only while depth is above
  // 1, so the namespace brace is never emitted; any blocks still open at the end are simply cut
  // off by resize.
  int depth = 1;
  while (s.size() < size) {
    const std::string pad(static_cast<size_t>(2 * depth), ' ');
    const char* a = names[gen() % 15];
    const char* b = names[gen() % 15];
    switch (gen() % 8) {
      case 0: s += pad + types[gen() % 7] + " " + a + " = " + std::to_string(gen() % 4096) + ";\n"; break;
      case 1: s += pad + "if (" + a + " < " + b + ") {\n"; ++depth; break;
      case 2: s += pad + "for (size_t i = 0; i < " + a + ".size(); ++i) {\n"; ++depth; break;
      // Text draws from the same engine, so a comment uses extra draws and shifts everything after
      // it.
      case 3: s += pad + "// " + Text(gen, 20 + gen() % 50); s += "\n"; break;
      case 4:
        if (depth > 1) {
          --depth;
          s += std::string(static_cast<size_t>(2 * depth), ' ') + "}\n";
          break;
        }
        // At depth 1 there is nothing to close, so a call statement is emitted instead.
        [[fallthrough]];
      default: s += pad + a + " = " + calls[gen() % 8] + "(" + b + ", " + names[gen() % 15] + ");\n"; break;
    }
  }
  s.resize(size);
  return s;
}

// An uncompressed picture: smooth shading with a little noise.
std::string Bitmap(std::mt19937& gen, size_t size) {
  std::string s(size, '\0');
  // Three bytes per pixel and 256 to 767 pixels per row, so a row is 768 to 2301 bytes.
  const size_t width = 3 * (256 + gen() % 512);
  for (size_t i = 0; i < size; ++i) {
    const size_t x = i % width, y = i / width;
    // Each byte is the column plus the row plus 40 per channel, plus noise of 0 to 3, wrapped to 8
    // bits. With width 768, i = 770 gives x = 2, y = 1 and channel 2, so the value is 0 + 1 + 80 +
    // noise.
    s[i] = static_cast<char>((x / 3 + y + (i % 3) * 40 + gen() % 4) & 0xFF);
  }
  return s;
}

// A user's folder: `count` files of text, CSV and logs, every fourth one
// random data, in `folders` sub-folders named prefix0, prefix1, ...
uint64_t WriteUserFiles(std::mt19937& gen, const fs::path& root, const std::string& prefix, int count, int folders,
                        size_t smallest, size_t largest) {
  uint64_t total = 0;
  std::uniform_int_distribution<size_t> size(smallest, largest);
  for (int i = 0; i < count; ++i) {
    // folders must be non-zero, because i % folders divides by it. File i goes to sub-folder i %
    // folders, so the files are spread evenly across them.
    const fs::path sub = root / (prefix + std::to_string(i % folders));
    const size_t n = size(gen);
    // The kind rotates with i, so for count 10000 each of the four kinds gets exactly 2500 files.
    switch (i % 4) {
      case 0: total += Write(sub / ("notes" + std::to_string(i) + ".txt"), Text(gen, n)); break;
      case 1: total += Write(sub / ("table" + std::to_string(i) + ".csv"), Csv(gen, n)); break;
      case 2: total += Write(sub / ("server" + std::to_string(i) + ".log"), Log(gen, n)); break;
      default: total += Write(sub / ("blob" + std::to_string(i) + ".bin"), Random(gen, n)); break;
    }
  }
  return total;
}

}  // namespace

uint64_t MakeFolder(const std::string& dir) {
  std::mt19937 gen(20261211);
  // 10000 files across part0 to part49, 200 per folder, each 1000 to 56000 bytes with both ends
  // included.
  return WriteUserFiles(gen, fs::path(dir) / "folder", "part", 10000, 50, 1000, 56000);
}

uint64_t MakeCorpus(const std::string& dir) {
  std::mt19937 gen(20261210);
  uint64_t total = 0;
  std::uniform_int_distribution<size_t> smallText(1000, 20000), smallBin(500, 16000);
  for (int i = 0; i < 3000; ++i)
    total += Write(fs::path(dir) / "small" / ("d" + std::to_string(i % 30)) / ("note" + std::to_string(i) + ".txt"),
                   Text(gen, smallText(gen)));
  for (int i = 0; i < 1000; ++i)
    total += Write(fs::path(dir) / "bin" / ("rec" + std::to_string(i) + ".dat"), Structured(gen, smallBin(gen)));
  // 30u << 20 is 30 MiB, and the next two files are 15 MiB and 8 MiB.
  total += Write(fs::path(dir) / "large" / "log.txt", Text(gen, 30u << 20));
  total += Write(fs::path(dir) / "large" / "table.dat", Structured(gen, 15u << 20));
  total += Write(fs::path(dir) / "large" / "noise.bin", Random(gen, 8u << 20));
  return total;
}

uint64_t MakeShape(const std::string& dir, const std::string& shape) {
  std::mt19937 gen(20261213);
  const fs::path root = fs::path(dir) / shape;
  uint64_t total = 0;
  // An unknown shape returns 0 before any file is written or any folder is created.
  if (shape == "many") {
    total += WriteUserFiles(gen, root, "d", 2500, 250, 100, 40000);
  } else if (shape == "large") {
    total += Write(root / "report.txt", Text(gen, 40u << 20));
    total += Write(root / "orders.csv", Csv(gen, 25u << 20));
    total += Write(root / "mailer.log", Log(gen, 25u << 20));
    total += Write(root / "records.dat", Structured(gen, 10u << 20));
    total += Write(root / "video.bin", Random(gen, 10u << 20));
  } else if (shape == "mixed") {
    // A source checkout: code in nested folders, compressed images beside
    // a few uncompressed ones, documents and build logs.
    std::uniform_int_distribution<size_t> code(300, 60000), image(20000, 400000), bitmap(200000, 2000000);
    for (int i = 0; i < 3000; ++i) {
      // 40 modules and 7 parts share no factor, so the 3000 units fill all 280 module/part
      // folders.
      const fs::path sub = root / "src" / ("module" + std::to_string(i % 40)) / ("part" + std::to_string(i % 7));
      // Units with i % 3 == 0 become headers, so one in three is a .h file.
      total += Write(sub / ("unit" + std::to_string(i) + (i % 3 ? ".cpp" : ".h")), Code(gen, code(gen)));
    }
    for (int i = 0; i < 120; ++i)
      total += Write(root / "images" / ("photo" + std::to_string(i) + ".png"), Random(gen, image(gen)));
    for (int i = 0; i < 12; ++i)
      total += Write(root / "images" / ("scan" + std::to_string(i) + ".bmp"), Bitmap(gen, bitmap(gen)));
    for (int i = 0; i < 200; ++i)
      total += Write(root / "docs" / ("page" + std::to_string(i) + ".txt"), Text(gen, code(gen)));
    total += Write(root / "build" / "build.log", Log(gen, 6u << 20));
    total += Write(root / "build" / "tests.csv", Csv(gen, 3u << 20));
  } else {
    return 0;
  }
  return total;
}

}  // namespace bench
