/*
 * Builds self-extracting test programs from a tree of files. WriteTree lays the tree out under the
 * scratch's folder "src", and MakeProgram packs it with the family's archiver library, loaded from
 * the build's bin folder through TLibrary. For ZIP, tgz and tar.bz2 it then puts the stub that
 * Stub reads in front of the archive bytes; for LHA and CAB the library's own command writes the
 * program into "sfx". Either way the result must be sfx\a.exe, or the final assertion fails.
 */
#include "SfxPrograms.h"

#include <windows.h>

#include <cstdio>

#include "WinTest.h"

namespace sfxtest {

namespace {

typedef int(WINAPI* TCommand)(HWND, LPCSTR, LPSTR, DWORD);

// One of our archiver libraries from the build's bin folder, beside the stubs.
class TLibrary {
 public:
  // The library is loaded here and freed in the destructor; copying is deleted so that one handle
  // is never freed twice.
  explicit TLibrary(const std::string& Name) : FModule(LoadLibraryA((wintest::BinFolder() + "\\" + Name).c_str())) {
    WT_ASSERT(FModule != nullptr);
  }
  ~TLibrary() { FreeLibrary(FModule); }
  TLibrary(const TLibrary&) = delete;
  TLibrary& operator=(const TLibrary&) = delete;
  // Looks the entry up on each call and gives it an 8192-byte buffer for its report, which is
  // printed only on a non-zero code; the code itself is returned unchanged.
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

// Each name gets a leading space and quotes, relative to the base folder given before it: {a.txt,
// empty.txt} gives ` "a.txt" "empty.txt"`.
std::string FileList(const TTree& Tree) {
  std::string out;
  for (const auto& entry : Tree) out += " " + Quoted(entry.first);
  return out;
}

}  // namespace

// One linear congruential step per byte, keeping bits 16 to 23 of the state, so the same Size and
// Seed always give the same bytes.
std::string Noise(size_t Size, unsigned Seed) {
  std::string out(Size, '\0');
  for (char& c : out) {
    Seed = Seed * 1103515245u + 12345u;
    c = static_cast<char>(Seed >> 16);
  }
  return out;
}

TTree SampleTree() {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + " of the letter\r\n";
  return {{"a.txt", "hello\r\n"},
          {"表\\十.txt", "ソ能表"},
          {"日本語\\深い\\データ.bin", text + Noise(100000, 7) + text},
          {"empty.txt", ""}};
}

// For 日本語\深い\データ.bin each backslash ends a prefix, so 日本語 and then 日本語\深い are made before the file
// is written.
void WriteTree(wintest::TScratch& Scratch, const std::string& Root, const TTree& Tree) {
  Scratch.MakeFolder(Root);
  for (const auto& [name, content] : Tree) {
    for (size_t at = name.find('\\'); at != std::string::npos; at = name.find('\\', at + 1))
      Scratch.MakeFolder(Root + "\\" + name.substr(0, at));
    Scratch.MakeFile(Root + "\\" + name, content);
  }
}

std::string Stub(const std::string& Name) { return wintest::ReadFileBytes(wintest::BinFolder() + "\\" + Name); }

const char* NameOf(TFamily Family) {
  switch (Family) {
    case TFamily::Zip: return "ZIP";
    case TFamily::Lha: return "LHA";
    case TFamily::Cab: return "CAB";
    case TFamily::Tgz: return "tgz";
    case TFamily::Tbz: return "tar.bz2";
  }
  // Reached only for a value outside the five enumerators.
  return "?";
}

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

std::string MakeProgram(wintest::TScratch& Scratch, TFamily Family, const TTree& Tree) {
  WriteTree(Scratch, "src", Tree);
  Scratch.MakeFolder("out");
  Scratch.MakeFolder("sfx");
  const std::string src = Quoted(Scratch.Path("src") + "\\"), sfx = Quoted(Scratch.Path("sfx") + "\\");
  const std::string program = Scratch.Path("sfx\\a.exe");
  switch (Family) {
    case TFamily::Zip: {
      TLibrary zip("ZIP32J.DLL");
      const std::string archive = Scratch.Path("out\\a.zip");
      WT_ASSERT(zip.Run("Zip", " -D  " + Quoted(archive) + " " + src + FileList(Tree) + " ") == 0);
      wintest::WriteFileBytes(program, Stub("sfx32gui.dat") + wintest::ReadFileBytes(archive));
      // Putting the stub in front moves every offset in the ZIP by the stub's size; -A is run on
      // the joined program so that the offsets match again.
      WT_ASSERT(zip.Run("Zip", "-A " + Quoted(program)) == 0);
      break;
    }
    case TFamily::Lha: {
      TLibrary unlha("UNLHA32.DLL");
      const std::string archive = Scratch.Path("out\\a.lzh");
      WT_ASSERT(unlha.Run("Unlha", "a -+ -x1 -gw3  " + Quoted(archive) + " " + src + FileList(Tree) + " ") == 0);
      WT_ASSERT(unlha.Run("Unlha", "s -+ -gw3  " + Quoted(archive) + " " + sfx + " ") == 0);
      break;
    }
    case TFamily::Cab: {
      TLibrary cab("CAB32.DLL");
      const std::string archive = Scratch.Path("out\\a.cab");
      WT_ASSERT(cab.Run("Cab", "-a  " + Quoted(archive) + " " + src + FileList(Tree) + " ") == 0);
      WT_ASSERT(cab.Run("Cab", "-f  " + Quoted(archive) + " " + sfx + " ") == 0);
      break;
    }
    case TFamily::Tgz:
    case TFamily::Tbz: {
      TLibrary tar("tar32.dll");
      const bool gzip = Family == TFamily::Tgz;
      // The same tar command packs both; only -z or -B and the archive's extension differ.
      const std::string archive = Scratch.Path(gzip ? "out\\a.tgz" : "out\\a.bz2");
      WT_ASSERT(tar.Run("Tar", std::string("c --use-directory=1 ") + (gzip ? "-z" : "-B") + "  -f " + Quoted(archive) +
                                   " -o " + src + FileList(Tree) + " ") == 0);
      wintest::WriteFileBytes(program, Stub("kmtarsef.exe") + wintest::ReadFileBytes(archive));
      break;
    }
  }
  WT_ASSERT(wintest::FileExists(program));
  return program;
}

}  // namespace sfxtest
