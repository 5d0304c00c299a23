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
#include "SfxPrograms.h"
#include "UiDriver.h"
#include "TestEnv.h"
#include "WinTest.h"

namespace {

using sfxtest::MakeProgram;
using sfxtest::NameOf;
using sfxtest::Noise;
using sfxtest::SampleTree;
using sfxtest::Stub;
using sfxtest::StubOf;
using sfxtest::TFamily;
using sfxtest::TTree;
using sfxtest::WriteTree;
using wintest::FilesUnder;
using wintest::NamesOf;

constexpr DWORD kRunMs = 60000;

std::string Quoted(const std::string& Text) { return "\"" + Text + "\""; }

// Runs a program as a script does, with its output in a file of the scratch.
wintest::TChildRun RunProgram(wintest::TScratch& Scratch, const std::string& Program, const std::string& Arguments) {
  return wintest::RunToEnd(Quoted(Program) + " " + Arguments, Scratch.Path("run.log"), kRunMs);
}

// Every family, with tar.bz2 beside tgz behind kmtarsef.exe.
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
    wintest::WriteFileBytes(program, bytes);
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
  wintest::WriteFileBytes(program, Stub("sfx32gui.dat") + zip + central + end);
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
