// The Windows self-extractor stubs (sfx32gui.dat, kmtarsef.exe, lhasfx.dat,
// cabsfx.dat) in the programs our libraries make of them, run as a script
// runs them: `PROGRAM -y FOLDER` gives back every file byte for byte
// (Japanese names, sub-folders, names with a 0x5C trail byte) and exits 0;
// a damaged archive exits non-zero and leaves no file behind; without -y an
// existing file is replaced only as the user answers the replace question;
// names Windows would read otherwise are refused.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "ChildProgram.h"
#include "UiDriver.h"
#include "TestEnv.h"
#include "WinTest.h"

namespace {

using TTree = wintest::TFileTree;  // code page 932 name ('\\') -> content
using wintest::FilesUnder;
using wintest::NamesOf;
typedef int(WINAPI* TCommand)(HWND, LPCSTR, LPSTR, DWORD);

constexpr DWORD kRunMs = 60000;

std::string Noise(size_t Size, unsigned Seed) {
  std::string out(Size, '\0');
  for (char& c : out) {
    Seed = Seed * 1103515245u + 12345u;
    c = static_cast<char>(Seed >> 16);
  }
  return out;
}

// Text and noise over several deflate and CAB blocks, the two 0x5C trail
// bytes of 表 and 十, folders two deep, an empty file.
TTree SampleTree() {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + " of the letter\r\n";
  return {{"a.txt", "hello\r\n"},
          {"表\\十.txt", "ソ能表"},
          {"日本語\\深い\\データ.bin", text + Noise(100000, 7) + text},
          {"empty.txt", ""}};
}

void WriteTree(wintest::TScratch& Scratch, const std::string& Root, const TTree& Tree) {
  Scratch.MakeFolder(Root);
  for (const auto& [name, content] : Tree) {
    for (size_t at = name.find('\\'); at != std::string::npos; at = name.find('\\', at + 1))
      Scratch.MakeFolder(Root + "\\" + name.substr(0, at));
    Scratch.MakeFile(Root + "\\" + name, content);
  }
}

// One of our archiver libraries from the build's bin folder, beside the stubs.
class TLibrary {
 public:
  explicit TLibrary(const std::string& Name) : FModule(LoadLibraryA((wintest::BinFolder() + "\\" + Name).c_str())) {
    WT_ASSERT(FModule != nullptr);
  }
  ~TLibrary() { FreeLibrary(FModule); }
  TLibrary(const TLibrary&) = delete;
  TLibrary& operator=(const TLibrary&) = delete;
  int Run(const char* Entry, const std::string& Line) {
    const auto command = reinterpret_cast<TCommand>(reinterpret_cast<void*>(GetProcAddress(FModule, Entry)));
    WT_ASSERT(command != nullptr);
    std::string output(8192, '\0');
    const int code = command(nullptr, Line.c_str(), output.data(), static_cast<DWORD>(output.size()));
    if (code != 0) std::printf("%s %s: %d\n%s\n", Entry, Line.c_str(), code, output.c_str());
    return code;
  }

 private:
  HMODULE FModule;
};

std::string Quoted(const std::string& Text) { return "\"" + Text + "\""; }

std::string FileList(const TTree& Tree) {
  std::string out;
  for (const auto& entry : Tree) out += " " + Quoted(entry.first);
  return out;
}

void WriteBytes(const std::string& Path, const std::string& Bytes) {
  HANDLE file = CreateFileA(Path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  WT_ASSERT(file != INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, Bytes.data(), static_cast<DWORD>(Bytes.size()), &written, nullptr);
  CloseHandle(file);
  WT_ASSERT(written == Bytes.size());
}

std::string Stub(const std::string& Name) { return wintest::ReadFileBytes(wintest::BinFolder() + "\\" + Name); }

// The self-extracting program of Tree in each family, made as the module
// and the libraries make them; its path.
enum class TFamily { Zip, Lha, Cab, Tgz, Tbz };
// The stub each family's programs begin with.
const char* StubOf(TFamily Family) {
  switch (Family) {
    case TFamily::Zip: return "sfx32gui.dat";
    case TFamily::Lha: return "lhasfx.dat";
    case TFamily::Cab: return "cabsfx.dat";
    case TFamily::Tgz:
    case TFamily::Tbz: return "kmtarsef.exe";
  }
  return "?";
}
const char* NameOf(TFamily Family) {
  switch (Family) {
    case TFamily::Zip: return "ZIP";
    case TFamily::Lha: return "LHA";
    case TFamily::Cab: return "CAB";
    case TFamily::Tgz: return "tgz";
    case TFamily::Tbz: return "tar.bz2";
  }
  return "?";
}

std::string MakeProgram(wintest::TScratch& Scratch, TFamily Family, const TTree& Tree) {
  WriteTree(Scratch, "src", Tree);
  Scratch.MakeFolder("out");
  const std::string src = Quoted(Scratch.Path("src") + "\\");
  switch (Family) {
    case TFamily::Zip: {
      TLibrary zip("ZIP32J.DLL");
      const std::string archive = Scratch.Path("out\\a.zip"), program = Scratch.Path("out\\a.exe");
      WT_ASSERT(zip.Run("Zip", " -D  " + Quoted(archive) + " " + src + FileList(Tree) + " ") == 0);
      WriteBytes(program, Stub("sfx32gui.dat") + wintest::ReadFileBytes(archive));
      WT_ASSERT(zip.Run("Zip", "-A " + program) == 0);
      return program;
    }
    case TFamily::Lha: {
      TLibrary unlha("UNLHA32.DLL");
      const std::string archive = Scratch.Path("out\\a.lzh");
      WT_ASSERT(unlha.Run("Unlha", "a -+ -x1 -gw3  " + Quoted(archive) + " " + src + FileList(Tree) + " ") == 0);
      Scratch.MakeFolder("sfx");
      WT_ASSERT(unlha.Run("Unlha", "s -+ -gw3  " + Quoted(archive) + " " + Quoted(Scratch.Path("sfx") + "\\") + " ") == 0);
      return Scratch.Path("sfx\\a.exe");
    }
    case TFamily::Cab: {
      TLibrary cab("CAB32.DLL");
      const std::string archive = Scratch.Path("out\\a.cab");
      WT_ASSERT(cab.Run("Cab", "-a  " + Quoted(archive) + " " + src + FileList(Tree) + " ") == 0);
      Scratch.MakeFolder("sfx");
      WT_ASSERT(cab.Run("Cab", "-f  " + Quoted(archive) + " " + Quoted(Scratch.Path("sfx") + "\\") + " ") == 0);
      return Scratch.Path("sfx\\a.exe");
    }
    case TFamily::Tgz:
    case TFamily::Tbz: {
      TLibrary tar("tar32.dll");
      const bool gzip = Family == TFamily::Tgz;
      const std::string archive = Scratch.Path(gzip ? "out\\a.tgz" : "out\\a.bz2"), program = Scratch.Path("out\\a.exe");
      WT_ASSERT(tar.Run("Tar", std::string("c --use-directory=1 ") + (gzip ? "-z" : "-B") + "  -f " + Quoted(archive) +
                                   " -o " + src + FileList(Tree) + " ") == 0);
      WriteBytes(program, Stub("kmtarsef.exe") + wintest::ReadFileBytes(archive));
      return program;
    }
  }
  return std::string();
}

// Runs a program as a script does, with its output in a file of the scratch.
wintest::TChildRun RunProgram(wintest::TScratch& Scratch, const std::string& Program, const std::string& Arguments) {
  return wintest::RunToEnd(Quoted(Program) + " " + Arguments, Scratch.Path("run.log"), kRunMs);
}

const TFamily kFamilies[] = {TFamily::Zip, TFamily::Lha, TFamily::Cab, TFamily::Tgz, TFamily::Tbz};

}  // namespace

WT_TEST(ProgramsOfEveryFamilyGiveBackEveryFile) {
  for (TFamily family : kFamilies) {
    std::printf("  %s\n", NameOf(family));
    wintest::TScratch scratch;
    const TTree tree = SampleTree();
    const std::string program = MakeProgram(scratch, family, tree);
    const std::string dest = scratch.Path("dest 先");
    const wintest::TChildRun run = RunProgram(scratch, program, "-y " + Quoted(dest));
    WT_CHECK(run.Finished);
    WT_EQ(run.ExitCode, 0ul);
    WT_EQ(NamesOf(FilesUnder(dest)), NamesOf(tree));
    WT_CHECK(FilesUnder(dest) == tree);
  }
}

// A folder typed with its trailing backslash inside the quotes, as
// Explorer's "copy as path" and many scripts give it: Windows hands the
// program D:\out" for "D:\out\".
WT_TEST(FolderWithATrailingBackslash) {
  wintest::TScratch scratch;
  const TTree tree = SampleTree();
  const std::string program = MakeProgram(scratch, TFamily::Lha, tree);
  const wintest::TChildRun run = RunProgram(scratch, program, "-y " + Quoted(scratch.Path("dest") + "\\"));
  WT_CHECK(run.Finished);
  WT_EQ(run.ExitCode, 0ul);
  WT_CHECK(FilesUnder(scratch.Path("dest")) == tree);
}

namespace {

const char kQuestion[] = "上書きの確認";
const char kYes[] = "はい(&Y)", kNo[] = "いいえ(&N)", kYesToAll[] = "すべてはい(&A)", kNoToAll[] = "すべていいえ(&L)";

struct TQuestionFind {
  DWORD Process;
  HWND Found;
};

BOOL CALLBACK FindQuestion(HWND Window, LPARAM Param) {
  auto* find = reinterpret_cast<TQuestionFind*>(Param);
  DWORD process = 0;
  GetWindowThreadProcessId(Window, &process);
  if (process != find->Process || !IsWindowVisible(Window) || wintest::Text(Window) != kQuestion) return TRUE;
  find->Found = Window;
  return FALSE;
}

// Answers the replace question of the program running as Process (the
// driver reads the windows of its own process only); the name asked about.
std::string AnswerQuestion(DWORD Process, const char* Button) {
  TQuestionFind find{Process, nullptr};
  const bool asked = wintest::WaitFor([&] {
    EnumWindows(&FindQuestion, reinterpret_cast<LPARAM>(&find));
    return find.Found != nullptr;
  });
  WT_ASSERT(asked);
  HWND button = wintest::FindChild(find.Found, Button, "Button");
  WT_ASSERT(button != nullptr);
  const std::string text = wintest::Text(GetDlgItem(find.Found, 0xFFFF));
  wintest::PostClick(button);
  WT_ASSERT(wintest::WaitGone(find.Found));
  return text.substr(text.rfind('\n') + 1);
}

}  // namespace

// Without -y, from a console or a script as much as from a double-click,
// an existing file is replaced only as the user answers the window's
// question; すべて answers ask no more. -y then replaces without a word.
WT_TEST(ExistingFilesAreReplacedAsAnsweredOrWithYes) {
  const struct {
    TFamily family;
    std::vector<const char*> answers;
    std::vector<bool> replaced;  // a.txt, 表\十.txt
    unsigned long exitCode;
  } cases[] = {
      {TFamily::Zip, {kNo, kNo}, {false, false}, 1},
      {TFamily::Lha, {kYes, kNo}, {true, false}, 1},
      {TFamily::Cab, {kYesToAll}, {true, true}, 0},
      {TFamily::Tgz, {kNoToAll}, {false, false}, 1},
  };
  const char* const existing[] = {"a.txt", "表\\十.txt"};
  for (const auto& c : cases) {
    std::printf("  %s, %zu answer(s)\n", NameOf(c.family), c.answers.size());
    wintest::TScratch scratch;
    const TTree tree = SampleTree();
    const std::string program = MakeProgram(scratch, c.family, tree);
    WriteTree(scratch, "dest", {{existing[0], "mine"}, {existing[1], "mine too"}});
    std::vector<std::string> asked;
    const wintest::TChildRun run = wintest::RunToEnd(Quoted(program) + " " + Quoted(scratch.Path("dest")),
                                                     scratch.Path("run.log"), kRunMs, [&](DWORD process) {
                                                       for (const char* answer : c.answers)
                                                         asked.push_back(AnswerQuestion(process, answer));
                                                     });
    WT_CHECK(run.Finished);  // no question beyond the answers
    WT_EQ(run.ExitCode, c.exitCode);
    WT_EQ(asked, (std::vector<std::string>(existing, existing + c.answers.size())));
    TTree expected = tree;
    if (!c.replaced[0]) expected[existing[0]] = "mine";
    if (!c.replaced[1]) expected[existing[1]] = "mine too";
    WT_CHECK(FilesUnder(scratch.Path("dest")) == expected);

    const wintest::TChildRun replaced = RunProgram(scratch, program, "-y " + Quoted(scratch.Path("dest")));
    WT_CHECK(replaced.Finished);
    WT_EQ(replaced.ExitCode, 0ul);
    WT_CHECK(FilesUnder(scratch.Path("dest")) == tree);
  }
}

// A byte flipped inside the one member's data: the member's check fails,
// the exit status says so, and neither the file nor a temporary copy of it
// is left.
WT_TEST(DamagedProgramsLeaveNothingBehind) {
  for (TFamily family : kFamilies) {
    std::printf("  %s\n", NameOf(family));
    wintest::TScratch scratch;
    const TTree tree = {{"only.txt", Noise(5000, 3) + std::string(60000, 'x') + Noise(5000, 4)}};
    const std::string program = MakeProgram(scratch, family, tree);
    std::string bytes = wintest::ReadFileBytes(program);
    const size_t stub = Stub(StubOf(family)).size();
    WT_ASSERT(bytes.size() > stub + 2000);
    bytes[stub + (bytes.size() - stub) / 2] ^= 0x55;
    WriteBytes(program, bytes);
    scratch.MakeFolder("dest");
    const wintest::TChildRun run = RunProgram(scratch, program, "-y " + Quoted(scratch.Path("dest")));
    WT_CHECK(run.Finished);
    WT_CHECK(run.ExitCode != 0);
    WT_EQ(NamesOf(FilesUnder(scratch.Path("dest"))), std::vector<std::string>{});
  }
}

// A ZIP of our own making with the names Windows reads otherwise: a device,
// a trailing dot, a stream, a way up. They are refused; a drive is taken
// off as other readers do, so that member lands under the destination.
WT_TEST(NamesWindowsReadsOtherwiseAreRefused) {
  const std::vector<std::string> names = {"nul.txt", "dot.\\x.txt", "ab:c.txt", "..\\up.txt", "C:\\drive.txt",
                                          "plain.txt"};
  std::string zip, central;
  for (const std::string& name : names) {
    const std::string data = "x";
    const DWORD crc = 0x8CDC1683;  // CRC-32 of "x"
    auto header = [&](bool local, DWORD offset) {
      std::string h = local ? std::string("PK\x03\x04", 4) : std::string("PK\x01\x02\x14\x00", 6);
      auto u16 = [&](unsigned v) { h += static_cast<char>(v & 0xFF); h += static_cast<char>(v >> 8); };
      auto u32 = [&](DWORD v) { u16(v & 0xFFFF); u16(v >> 16); };
      u16(20); u16(0); u16(0); u16(0); u16(0x21);  // version, flags, stored, time, date
      u32(crc); u32(1); u32(1); u16(static_cast<unsigned>(name.size())); u16(0);
      if (!local) { u16(0); u16(0); u16(0); u32(0); u32(offset); }
      return h + name;
    };
    central += header(false, static_cast<DWORD>(zip.size()));
    zip += header(true, 0) + data;
  }
  std::string end("PK\x05\x06\0\0\0\0", 8);
  auto u16 = [&](unsigned v) { end += static_cast<char>(v & 0xFF); end += static_cast<char>(v >> 8); };
  u16(static_cast<unsigned>(names.size())); u16(static_cast<unsigned>(names.size()));
  u16(central.size() & 0xFFFF); u16(static_cast<unsigned>(central.size() >> 16));
  u16(zip.size() & 0xFFFF); u16(static_cast<unsigned>(zip.size() >> 16)); u16(0);
  wintest::TScratch scratch;
  const std::string program = scratch.Path("n.exe");
  WriteBytes(program, Stub("sfx32gui.dat") + zip + central + end);
  scratch.MakeFolder("box");
  const wintest::TChildRun run = RunProgram(scratch, program, "-y " + Quoted(scratch.Path("box\\dest")));
  WT_CHECK(run.Finished);
  WT_EQ(run.ExitCode, 1ul);
  WT_EQ(NamesOf(FilesUnder(scratch.Path("box"))), (std::vector<std::string>{"dest\\drive.txt", "dest\\plain.txt"}));
  WT_CHECK(!wintest::FileExists("C:\\drive.txt"));
  for (const char* refused : {"nul.txt", "dot.", "ab:c.txt", "up.txt"})
    WT_CHECK(run.Output.find(refused) != std::string::npos);
}

WT_TEST(HelpShowsTheUsage) {
  wintest::TScratch scratch;
  for (const char* option : {"/?", "--help"}) {
    const wintest::TChildRun run = RunProgram(scratch, wintest::BinFolder() + "\\kmtarsef.exe", option);
    WT_CHECK(run.Finished);
    WT_EQ(run.ExitCode, 0ul);
    WT_CHECK(run.Output.find("usage: kmtarsef.exe [-y] [FOLDER]") != std::string::npos);
  }
}
