/*
 * Helpers for tests of the archiver libraries. They locate the built bin folder, load a library
 * through its Windows-style path, call its command entry with Shift-JIS text and guard-byte
 * checks, run shell tools, and compare folders as name-to-content maps. The other helpers cover
 * environment overrides, damaged compressed tarballs whose outer CRC still matches, and a
 * message-only window that records progress messages and can cancel an operation. ProgressWindow
 * reaches its window procedure through one file-level pointer, so only one such window may exist
 * at a time.
 */
#include "ArcTestKit.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "support/Cp932.h"

namespace fs = std::filesystem;

namespace arctest {

std::string BinDir() {
  // VX_BIN wins when set and non-empty. Otherwise an executable at /x/tests/t resolves to /x/bin.
  if (const char* bin = std::getenv("VX_BIN"); bin != nullptr && *bin != '\0') return bin;
  return (fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin").string();
}

RealLibrary::RealLibrary(const std::string& fileName) {
  // Z: is the POSIX root, so the library's full path reads Z:\...\bin\FILE.
  std::string win = "Z:" + BinDir() + "/" + fileName;
  for (char& c : win)
    if (c == '/') c = '\\';
  module_ = LoadLibraryA(win.c_str());
  EXPECT_NE(module_, nullptr) << win;
}

CommandResult Call(TArcCommandProc entry, const std::string& utf8Line, DWORD outputSize, HWND window) {
  CommandResult r;
  // The buffer gets one guard byte past outputSize. Every byte starts as 0x7f, so a write past the
  // end or a missing terminator shows up.
  std::vector<char> buffer(outputSize + 1, '\x7f');
  const std::string line = vxtest::Sjis(utf8Line);
  // The UTF-8 command line is turned into Shift-JIS for the entry, and a zero outputSize passes no
  // buffer at all.
  r.code = entry(window, line.c_str(), outputSize == 0 ? nullptr : buffer.data(), outputSize);
  if (outputSize > 0) {
    EXPECT_NE(std::find(buffer.begin(), buffer.begin() + outputSize, '\0'), buffer.begin() + outputSize)
        << "output not terminated";
    EXPECT_EQ(buffer[outputSize], '\x7f') << "written past the buffer";
    // The output is converted back to UTF-8 up to its first NUL.
    r.output = vxtest::Utf8(std::string(buffer.data()));
  }
  return r;
}

ToolResult Tool(const std::string& command) {
  ToolResult r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int status = pclose(p);
  // The status is -1 when the tool did not exit normally.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string Sh(const std::string& text) {
  std::string out = "'";
  // Wraps text in single quotes and turns each quote into '\'' so the shell sees one word.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

Tree ReadTree(const std::string& dir) {
  Tree tree;
  if (!fs::exists(dir)) return tree;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    // Only regular files are kept. Folders themselves, including empty ones, leave no entry.
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    // Keys are relative paths with forward slashes, such as docs/readme.txt.
    tree[fs::relative(e.path(), dir).generic_string()] = s.str();
  }
  return tree;
}

void WriteTree(const std::string& dir, const Tree& tree) {
  for (const auto& [name, content] : tree) {
    const fs::path p = fs::path(dir) / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }
}

// Lists every missing, changed and extra file, one per line. An empty result means both trees
// match.
std::string TreeDiff(const Tree& actual, const Tree& expected) {
  std::string diff;
  for (const auto& [name, content] : expected) {
    const auto it = actual.find(name);
    if (it == actual.end())
      diff += "missing " + name + "\n";
    else if (it->second != content)
      diff += "changed " + name + "\n";
  }
  for (const auto& [name, content] : actual)
    if (expected.count(name) == 0) diff += "extra " + name + "\n";
  return diff;
}

std::string ReadFileBytes(const std::string& posixPath) {
  std::ifstream in(posixPath, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string UpperAsciiOf(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

std::string DamagedUnderSoundCrc(const std::string& tar, const std::string& member, const std::string& compress,
                                 const std::string& work) {
  const auto compressed = [&](const std::string& bytes) {
    WriteTree(work, {{"in.tar", bytes}});
    const ToolResult r = Tool("cd " + Sh(work) + " && " + compress + " < in.tar > out.z");
    EXPECT_EQ(r.status, 0) << compress << "\n" << r.output;
    return ReadFileBytes(work + "/out.z");
  };
  // The member's data is found by its first 64 bytes. Tar pads data to 512-byte blocks, so a
  // 1000-byte member is followed by a header at data + 1024.
  const size_t data = tar.find(member.substr(0, 64));
  const size_t nextHeader = data + (member.size() + 511) / 512 * 512;
  EXPECT_TRUE(data != std::string::npos && nextHeader < tar.size()) << "the member and a header after it";
  if (data == std::string::npos || nextHeader >= tar.size()) return std::string();
  std::string damaged = tar;
  // A bit is flipped in the middle of the member's data and in the first byte of the following
  // header.
  damaged[data + member.size() / 2] ^= 0x20;
  damaged[nextHeader] ^= 0x20;  // its checksum no longer fits
  const std::string sound = compressed(tar);
  std::string out = compressed(damaged);
  // Both streams come from the same bytes compressed the same way, with only bits flipped. The
  // sound stream's CRC is copied into the damaged one, so only the tar layer reveals the damage.
  if (out.compare(0, 2, "\x1f\x8b") == 0) {
    // The gzip trailer is a CRC-32 then a length. The lengths already agree, so only the CRC is
    // replaced.
    out.replace(out.size() - 8, 4, sound, sound.size() - 8, 4);  // gzip trailer: CRC-32, then the length
  } else {
    EXPECT_EQ(out.compare(0, 3, "BZh"), 0) << compress;
    // Offset 10 comes after the 4-byte "BZh" header and the 6-byte block magic.
    out.replace(10, 4, sound, 10, 4);  // the first block's CRC, after its 6-byte magic
  }
  return out;
}

std::string NumberedText(size_t size, const std::string& line) {
  std::string s;
  s.reserve(size);
  // Appends the line text and a number over and over, then cuts the result to exactly size bytes.
  for (unsigned i = 0; s.size() < size; ++i) s += line + std::to_string(i * 7919 % 100003) + "\n";
  s.resize(size);
  return s;
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  // old_ stays empty when the variable was unset, so the destructor removes the variable instead
  // of restoring it.
  if (const char* old = std::getenv(name)) old_ = old;
  setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (old_)
    setenv(name_.c_str(), old_->c_str(), 1);
  else
    unsetenv(name_.c_str());
}

// The bin folder goes first on PATH, so its tools shadow others of the same name.
BinOnPath::BinOnPath() : ScopedEnv("PATH", BinDir() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "")) {}

ToolResult ExtractWith(const ReferenceReader& reader, const std::string& archive, const std::string& dir) {
  std::string command = "mkdir -p " + Sh(dir) + " && " + reader.command;
  // Every %a becomes the quoted archive path and every %d the quoted folder.
  for (size_t at; (at = command.find("%a")) != std::string::npos;) command.replace(at, 2, Sh(archive));
  for (size_t at; (at = command.find("%d")) != std::string::npos;) command.replace(at, 2, Sh(dir));
  return Tool(command);
}

Tree SampleTree() {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + " of some ordinary text\n";
  // The tree holds nested folders, a non-ASCII name, incompressible data and an empty file.
  return {
      {"top.txt", "hello\n"},
      {"docs/readme.txt", text},
      {"docs/日本語ファイル.txt", "日本語の内容\n"},
      {"data/random.bin", RandomBytes(70000, 7)},
      {"data/sub/empty.txt", ""},
  };
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // Counts non-overlapping matches, so "aa" occurs once in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> out;
  // Unlike ReadTree this lists folders too, sorted by name.
  for (const auto& e : fs::recursive_directory_iterator(dir)) out.push_back(fs::relative(e.path(), dir).generic_string());
  std::sort(out.begin(), out.end());
  return out;
}

namespace {
ProgressWindow* current = nullptr;
const char kClass[] = "ArcTestProgress";
}  // namespace

ProgressWindow::ProgressWindow(int stopAt) : stopAt_(stopAt) {
  WNDCLASSA cls{};
  cls.lpfnWndProc = Proc;
  cls.lpszClassName = kClass;
  // The class is registered on every construction and unregistered in the destructor.
  RegisterClassA(&cls);
  current = this;
  // HWND_MESSAGE makes a message-only window that never appears on screen.
  window_ = CreateWindowExA(0, kClass, "", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  EXPECT_NE(window_, nullptr);
}

ProgressWindow::~ProgressWindow() {
  DestroyWindow(window_);
  UnregisterClassA(kClass, nullptr);
  current = nullptr;
}

LRESULT CALLBACK ProgressWindow::Proc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Only the registered wm_arcextract message is recorded. Every other message, or any message
  // arriving with no live window, goes to the default procedure.
  if (current == nullptr || msg != RegisterWindowMessageA("wm_arcextract")) return DefWindowProcA(hWnd, msg, wParam, lParam);
  current->states_.push_back(wParam);
  const auto* info = reinterpret_cast<const EXTRACTINGINFOEX*>(lParam);
  current->sources_.push_back(info ? vxtest::Utf8(info->exinfo.szSourceFileName) : std::string());
  // Once the recorded count reaches a positive stopAt_, the procedure returns 1. The command then
  // ends with ARCERR_USER_CANCEL, as the check below expects.
  return current->stopAt_ > 0 && static_cast<int>(current->states_.size()) >= current->stopAt_ ? 1 : 0;
}

void ExpectVerificationStopsInside(const RealLibrary& lib, const std::string& prefix, const std::string& line,
                                   const std::string& archive) {
  // Each entry point's name is the prefix followed by a fixed suffix, and the bare prefix names
  // the command entry.
  auto setOwner = lib.Entry<TArcSetOwnerWindowExProc>((prefix + "SetOwnerWindowEx").c_str());
  auto killOwner = lib.Entry<TArcKillOwnerWindowExProc>((prefix + "KillOwnerWindowEx").c_str());
  auto check = lib.Entry<TArcCheckArchiveProc>((prefix + "CheckArchive").c_str());
  {
    ProgressWindow stopper(3);  // open, begin, the first MiB
    setOwner(stopper.Handle(), nullptr);
    EXPECT_EQ(Call(lib.Entry<TArcCommandProc>(prefix.c_str()), line).code, ARCERR_USER_CANCEL) << line;
    killOwner(stopper.Handle());
    ASSERT_EQ(stopper.States().size(), 3u);
    EXPECT_EQ(stopper.States()[2], static_cast<WPARAM>(ARCEXTRACT_INPROCESS));
  }
  ProgressWindow stopper(2);  // begin, the first MiB
  setOwner(stopper.Handle(), nullptr);
  // The full-CRC check is expected to report failure once the stopper cancels it.
  EXPECT_FALSE(check(archive.c_str(), CHECKARCHIVE_FULLCRC)) << archive;
  killOwner(stopper.Handle());
  ASSERT_EQ(stopper.States().size(), 2u);
  EXPECT_EQ(stopper.States()[1], static_cast<WPARAM>(ARCEXTRACT_INPROCESS));
}

}  // namespace arctest
