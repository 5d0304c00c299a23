/*
 * Builds seed-fixed test data, runs shell commands such as lhasa's `lha` and `7zz`, and drives the
 * LHA library both through whole archives and through the raw encoder and decoder. Each generator
 * seeds its own std::mt19937, so the same size and seed always give the same bytes. MixedBytes
 * feeds TextBytes and RandomBytes seeds drawn from its own generator. WriteArchive and ReadArchive
 * wrap LhaWriter and LhaReader. EncodeRaw and Decode work on bare streams with no headers, and
 * AppendMember wraps such a stream in a level-2 header so that outside programs can read it.
 */
#include "LhaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <sys/wait.h>

#include "Lh5Decoder.h"
#include "LhaHeader.h"

namespace lhatest {

// mkdtemp swaps the trailing XXXXXX for a unique suffix and creates the folder. A test cannot go
// on without it, so failure aborts.
TempDir::TempDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/arclha-XXXXXX";
  if (!mkdtemp(tmpl.data())) std::abort();
  path_ = tmpl;
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

Bytes RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out(size);
  // Each 32-bit draw fills four bytes, low byte first. For size 6 there are two draws, and the top
  // two bytes of the second are dropped.
  for (size_t i = 0; i < size; i += 4) {
    const uint32_t v = rng();
    for (size_t k = 0; k < 4 && i + k < size; ++k) out[i + k] = static_cast<uint8_t>(v >> (8 * k));
  }
  return out;
}

Bytes TextBytes(size_t size, uint32_t seed) {
  static const char* const kWords[] = {
      "the",    "archive", "member",  "window", "header", "return", "const",  "int",
      "static", "void",    "for",     "while",  "data",   "size",   "offset", "value",
      "of",     "and",     "to",      "is",     "a",      "in",     "that",   "with",
      "{",      "}",       "(",       ");",     "=",      "+=",     "\n",     "\n    "};
  // Eight words on each of four rows make 32 words.
  std::mt19937 rng(seed);
  Bytes out;
  out.reserve(size + 16);
  while (out.size() < size) {
    // A skewed choice, as real word frequencies are.
    const size_t n = std::size(kWords);
    // The smaller of two uniform draws favours low indexes. With 32 words, index 0 comes with
    // chance 63/1024 and index 31 with 1/1024.
    const size_t i = std::min<size_t>(rng() % n, rng() % n);
    const std::string w = kWords[i];
    out.insert(out.end(), w.begin(), w.end());
    if (rng() % 7 == 0) {
      const std::string num = std::to_string(rng() % 100000);
      out.insert(out.end(), num.begin(), num.end());
    }
    out.push_back(' ');
  }
  // The last word may overrun, so the output is cut back to exactly size bytes.
  out.resize(size);
  return out;
}

Bytes MixedBytes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out;
  while (out.size() < size) {
    // Each piece is 1000 to 40999 bytes long.
    const size_t piece = 1000 + rng() % 40000;
    Bytes part;
    switch (rng() % 4) {
      case 0: part = TextBytes(piece, rng()); break;
      case 1: part = RandomBytes(piece, rng()); break;
      case 2: part.assign(piece, static_cast<uint8_t>(rng())); break;
      default:  // a repeat of earlier output, near or far
        // On the first pass nothing is earlier, so this case adds no bytes and the loop simply
        // draws again.
        if (!out.empty()) {
          const size_t from = rng() % out.size();
          const size_t n = std::min(piece, out.size() - from);
          // The copy goes into a separate vector first, so the later insert never reads from the
          // vector it is growing.
          part.assign(out.begin() + from, out.begin() + from + n);
        }
        break;
    }
    out.insert(out.end(), part.begin(), part.end());
  }
  out.resize(size);
  return out;
}

Bytes ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

void WriteFile(const std::string& path, const Bytes& data) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

CommandResult RunCommand(const std::string& command) {
  CommandResult r;
  // Merging stderr into the pipe captures error messages in output. The status stays -1 if popen
  // fails.
  std::FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int st = pclose(p);
  // A command killed by a signal reports -1 rather than an exit code.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') {
      // A quote ends the quoted run, adds an escaped quote and reopens it, so it's becomes
      // 'it'\''s'.
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

// `command -v` exits 0 only when the name resolves.
bool HaveLhasa() { return RunCommand("command -v lha").status == 0; }

LhasaTest RunLhasaTest(const std::string& archive) {
  const CommandResult r = RunCommand("lha t " + Quote(archive));
  LhasaTest t;
  t.status = r.status;
  t.output = r.output;
  // Counts the lines lhasa prints per tested member. Starting the next search one byte later moves
  // past each match.
  for (size_t at = 0; (at = r.output.find("\t- Tested", at)) != std::string::npos; ++at) ++t.tested;
  return t;
}

void WriteArchive(const std::string& path, const std::vector<Member>& members,
                  const lha::WriterOptions& options, std::vector<lha::AddResult>* results) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  // ASSERT in a void function returns at once, so nothing is written when the file cannot be
  // opened.
  ASSERT_NE(f, nullptr) << path;
  {
    lha::FileSink sink(f);
    lha::LhaWriter writer(sink, options);
    for (const Member& m : members) {
      lha::AddResult r;
      EXPECT_EQ(writer.AddMember(m.info, m.data, &r), lha::Result::Ok) << m.info.name;
      // The results follow the order of the members, one per AddMember call.
      if (results) results->push_back(r);
    }
    EXPECT_EQ(writer.Finish(), lha::Result::Ok);
  }
  EXPECT_EQ(std::fclose(f), 0);
}

lha::Result ReadArchive(const Bytes& archive, std::vector<ReadMember>* members) {
  lha::MemorySource source(archive);
  lha::LhaReader reader(source);
  members->clear();
  // The loop ends at the first Next that is not Ok and returns it: End for a clean end, otherwise
  // the error. The members read so far stay in the vector.
  for (;;) {
    ReadMember m;
    const lha::Result r = reader.Next(&m.header);
    if (r != lha::Result::Ok) return r;
    // A failed extraction is kept with its member instead of ending the read.
    m.extract = reader.Extract(m.header, &m.data);
    members->push_back(std::move(m));
  }
}

Bytes EncodeRaw(const Bytes& data, const lha::detail::Lh5Params& params, int dicBits,
                size_t maxPiece) {
  lha::detail::Lh5Encoder enc(params, dicBits);
  for (size_t at = 0; at < data.size();) {
    // The piece sizes vary. At 0 it is 1 byte, and at 1 it is 1 + 7919 % 70000 = 7920 bytes,
    // always capped by what remains.
    const size_t n = std::min(data.size() - at, 1 + (at * 7919) % maxPiece);
    enc.Write(data.data() + at, n);
    at += n;
  }
  enc.Finish();
  return enc.Out().Bytes();
}

Bytes EncodeRaw(const Bytes& data, int blockSymbols, int dicBits) {
  lha::detail::Lh5Params params;
  params.blockSymbols = blockSymbols;
  return EncodeRaw(data, params, dicBits);
}

Bytes Decode(const Bytes& packed, uint32_t size, lha::Result* r, int dicBits) {
  lha::MemorySource src(packed);
  lha::detail::BitReader in(src, packed.size());
  // dicBits 13 gives 14 and 4, 15 gives 16 and 5, and 16 gives 17 and 5.
  const int np = dicBits <= 13 ? 14 : dicBits + 1;
  lha::detail::Lh5Decoder dec(dicBits, np, np < 16 ? 4 : 5);
  Bytes out;
  *r = dec.Decode(in, size, [&](const uint8_t* p, size_t n) {
    out.insert(out.end(), p, p + n);
    // Returning true lets the decoder go on with the next piece.
    return true;
  });
  return out;
}

const char* MethodOf(int dicBits) {
  // Any value other than 15 or 16 names -lh5-.
  return dicBits == 16 ? "-lh7-" : dicBits == 15 ? "-lh6-" : "-lh5-";
}

void AppendMember(Bytes* archive, const std::string& name, const char* method, const Bytes& data,
                  const Bytes& packed) {
  lha::detail::Level2Fields f;
  f.parts = {name};
  // Only five characters are copied, with no terminator.
  std::copy_n(method, 5, f.method);
  // Both sizes are cut to 32 bits, and the CRC-16 is taken over the original data, not the packed
  // stream.
  f.compressedSize = static_cast<uint32_t>(packed.size());
  f.originalSize = static_cast<uint32_t>(data.size());
  f.crc16 = lha::Crc16(data.data(), data.size());
  const Bytes h = lha::detail::BuildLevel2Header(f);
  archive->insert(archive->end(), h.begin(), h.end());
  archive->insert(archive->end(), packed.begin(), packed.end());
}

bool Have7zz() { return RunCommand("command -v 7zz").status == 0; }

}  // namespace lhatest
