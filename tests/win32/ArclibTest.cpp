// Our archiver libraries as Windows DLLs, used as any program would use
// them: loaded by bare name from <build>\bin, called through their command
// entries with the command lines the module's back-ends build (the
// dialog's whole-folder mode: paths kept, below a base folder), on files
// with Japanese names (code page 932, also names with a 0x5C trail byte)
// in sub-folders. The archives of the first case stay in <build>\winarc
// for scripts/check-wine-archives.py, which has the reference readers of
// the Linux side read them back.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "HandMadeArchives.h"
#include "TestEnv.h"
#include "WinTest.h"

namespace {

using wintest::FileExists;
using wintest::ReadFileBytes;
using wintest::TMembers;
using wintest::TScratch;

using TCommandEntry = int(WINAPI*)(HWND, LPCSTR, LPSTR, DWORD);
using TTree = std::map<std::string, std::string>;  // relative name (code page 932, '\\') -> bytes

// ---- files --------------------------------------------------------------------

std::string BuildFolder() {
  std::string bin = wintest::BinFolder();
  return bin.substr(0, bin.find_last_of('\\') + 1);
}

void MakeFolders(const std::string& Path) {
  for (std::size_t at = Path.find('\\', 3); at != std::string::npos; at = Path.find('\\', at + 1))
    CreateDirectoryA(Path.substr(0, at).c_str(), nullptr);
  CreateDirectoryA(Path.c_str(), nullptr);
}

// Every file below Folder with its bytes; folders only as the paths of
// their files.
void ReadTreeInto(const std::string& Folder, const std::string& Prefix, TTree& Tree) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((Folder + "\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      ReadTreeInto(Folder + "\\" + name, Prefix + name + "\\", Tree);
    else
      Tree[Prefix + name] = ReadFileBytes(Folder + "\\" + name);
  } while (FindNextFileA(find, &data));
  FindClose(find);
}

TTree ReadTree(const std::string& Folder) {
  TTree tree;
  ReadTreeInto(Folder, "", tree);
  return tree;
}

std::vector<std::string> NamesOf(const TTree& Tree) {
  std::vector<std::string> names;
  for (const auto& [name, content] : Tree) names.push_back(name);
  return names;
}

// ---- the tree that is packed ----------------------------------------------------------

// Deterministic bytes: text that compresses, or noise that does not.
std::string Text(std::size_t Size, uint32_t Seed) {
  static const char* const kWords[] = {"archive ", "日本語 ", "表計算 ", "ソース ", "data ", "0123 ", "\r\n"};
  std::string out;
  uint32_t x = Seed;
  while (out.size() < Size) {
    x = x * 1103515245u + 12345u;
    out += kWords[(x >> 16) % 7];
  }
  out.resize(Size);
  return out;
}

std::string Noise(std::size_t Size, uint32_t Seed) {
  std::string out(Size, '\0');
  uint32_t x = Seed;
  for (char& c : out) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return out;
}

// Names in code page 932: 表 (95 5C), ソ (83 5C) and 予 (97 5C) end in the
// byte of '\\'. scripts/check-wine-archives.py holds the same names.
TTree SourceTree() {
  return {
      {"readme.txt", "VxArc arclib test tree\r\n"},
      {"日本語フォルダ\\表計算.csv", Text(20000, 1)},
      {"日本語フォルダ\\ソース\\予定表.txt", Text(3000, 2)},
      {"日本語フォルダ\\ソース\\空.dat", ""},
      {"data\\[draft] ノート.txt", "括弧と空白の名前\r\n"},
      {"data\\random.bin", Noise(300000, 3)},
      // Over 4 MiB: ZIP32J deflates it in pieces on several threads.
      {"data\\大きいログ.log", Text(5u << 20, 4)},
  };
}

void WriteTree(const std::string& Folder, const TTree& Tree) {
  MakeFolders(Folder);
  for (const auto& [name, content] : Tree) {
    const std::string path = Folder + "\\" + name;
    MakeFolders(path.substr(0, path.find_last_of('\\')));
    wintest::WriteFileBytes(path, content);
  }
}

// ---- the libraries ------------------------------------------------------------------

TCommandEntry CommandEntry(const char* Library, const char* Entry) {
  static const bool found = SetDllDirectoryA(wintest::BinFolder().c_str()) != 0;
  WT_ASSERT(found);
  HMODULE module = LoadLibraryA(Library);
  if (module == nullptr) std::printf("cannot load %s (error %lu)\n", Library, GetLastError());
  WT_ASSERT(module != nullptr);
  const auto entry = reinterpret_cast<TCommandEntry>(reinterpret_cast<void*>(GetProcAddress(module, Entry)));
  WT_ASSERT(entry != nullptr);
  return entry;
}

struct TResult {
  int Code = -1;
  std::string Report;
};

TResult Call(const char* Library, const char* Entry, const std::string& Line) {
  std::string buffer(65536, '\0');
  TResult result;
  result.Code = CommandEntry(Library, Entry)(nullptr, Line.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
  result.Report = buffer.c_str();
  return result;
}

// The reason our libraries give for a file another program holds open.
const char kInUse[] = "the file is in use by another program";

// The first "Error:" line of a report that holds Text; empty when none does.
std::string ErrorLineHolding(const std::string& Report, const std::string& Text) {
  for (std::size_t at = 0; at < Report.size();) {
    std::size_t end = Report.find('\n', at);
    if (end == std::string::npos) end = Report.size();
    const std::string line = Report.substr(at, end - at);
    if (line.find("Error:") != std::string::npos && line.find(Text) != std::string::npos) return line;
    at = end + 1;
  }
  return std::string();
}

std::string Quoted(const std::string& Text) { return "\"" + Text + "\""; }

// The names as the ZIP back-end gives them: '/' for '\\' outside a
// character of two bytes, '[' escaped.
std::string ZipName(const std::string& Name) {
  std::string out;
  for (std::size_t i = 0; i < Name.size(); ++i) {
    const char c = Name[i];
    if (i + 1 < Name.size() && IsDBCSLeadByte(static_cast<BYTE>(c))) {
      out += c;
      out += Name[++i];
    } else {
      out += c == '\\' ? std::string("/") : c == '[' ? std::string("[[]") : std::string(1, c);
    }
  }
  return out;
}

std::string FileList(const TTree& Tree, bool Zip) {
  std::string out;
  for (const auto& [name, content] : Tree) out += " " + Quoted(Zip ? ZipName(name) : name);
  return out + " ";
}

struct TFormat {
  const char* Name;     // for messages
  const char* Archive;  // its file name
  const char* Packer;
  const char* PackEntry;
  const char* Reader;
  const char* ReadEntry;
  // Command lines as the back-ends build them; Folder without the
  // trailing backslash. Overwrite: files already there are replaced
  // (LHA's x and tar's x always do).
  std::string (*PackLine)(const std::string& Archive, const std::string& Base, const TTree& Files);
  std::string (*ExtractLine)(const std::string& Archive, const std::string& Folder, bool Overwrite);
};

const TFormat kFormats[] = {
    {"LHA", "a.lzh", "UNLHA32.DLL", "Unlha", "UNLHA32.DLL", "Unlha",
     [](const std::string& a, const std::string& base, const TTree& files) {
       return "u -+ -x1 -gw3  " + Quoted(a) + " " + Quoted(base + "\\") + FileList(files, false);
     },
     [](const std::string& a, const std::string& to, bool) {
       return "x -+ -x1  " + Quoted(a) + " " + Quoted(to + "\\") + " ";
     }},
    {"ZIP", "a.zip", "ZIP32J.DLL", "Zip", "UNZIP32.DLL", "UnZip",
     [](const std::string& a, const std::string& base, const TTree& files) {
       return " -D  " + Quoted(a) + " " + Quoted(base + "\\") + FileList(files, true);
     },
     [](const std::string& a, const std::string& to, bool overwrite) {
       return std::string(overwrite ? "-x -o  " : "-x  ") + Quoted(a) + " " + Quoted(to + "\\") + " ";
     }},
    {"CAB", "a.cab", "CAB32.DLL", "Cab", "CAB32.DLL", "Cab",
     [](const std::string& a, const std::string& base, const TTree& files) {
       return "-a  " + Quoted(a) + " " + Quoted(base + "\\") + FileList(files, false);
     },
     [](const std::string& a, const std::string& to, bool overwrite) {
       return std::string(overwrite ? "-x -o  " : "-x  ") + Quoted(a) + " " + Quoted(to + "\\") + " ";
     }},
    {"tar+gzip", "a.tgz", "tar32.dll", "Tar", "tar32.dll", "Tar",
     [](const std::string& a, const std::string& base, const TTree& files) {
       return "c --use-directory=1 -z  -f " + Quoted(a) + " -o " + Quoted(base + "\\") + FileList(files, false);
     },
     [](const std::string& a, const std::string& to, bool) {
       return "x --use-directory=1  -f " + Quoted(a) + " -o " + Quoted(to + "\\") + " ";
     }},
    {"tar+bzip2", "a.tar.bz2", "tar32.dll", "Tar", "tar32.dll", "Tar",
     [](const std::string& a, const std::string& base, const TTree& files) {
       return "c --use-directory=1 -B  -f " + Quoted(a) + " -o " + Quoted(base + "\\") + FileList(files, false);
     },
     [](const std::string& a, const std::string& to, bool) {
       return "x --use-directory=1  -f " + Quoted(a) + " -o " + Quoted(to + "\\") + " ";
     }},
};

// Packs Source (written as Tree) into Archive; checks the result.
bool Pack(const TFormat& Format, const std::string& Archive, const std::string& Source,
          const TTree& Tree = SourceTree()) {
  const std::string line = Format.PackLine(Archive, Source, Tree);
  const TResult r = Call(Format.Packer, Format.PackEntry, line);
  if (r.Code != 0)
    std::printf("%s: packing gave 0x%X\n  %s\n  %s\n", Format.Name, r.Code, wintest::Printable(line).c_str(),
                wintest::Printable(r.Report).c_str());
  WT_EQ(r.Code, 0);
  return r.Code == 0;
}

// The folder holds nothing but these names (no temporary file beside them).
void ExpectOnly(const std::string& Folder, const std::vector<std::string>& Names, const char* What) {
  std::vector<std::string> found;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((Folder + "\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = data.cFileName;
      if (name != "." && name != "..") found.push_back(name);
    } while (FindNextFileA(find, &data));
    FindClose(find);
  }
  std::vector<std::string> expected = Names;
  std::sort(found.begin(), found.end());
  std::sort(expected.begin(), expected.end());
  if (found != expected) std::printf("in the folder %s, %s:\n", wintest::Printable(Folder).c_str(), What);
  WT_EQ(found, expected);
}

// ---- packing, and reading back on Windows -------------------------------------------------

// The archives stay in <build>\winarc\out for the reference readers of
// the Linux side; the tree they hold is <build>\winarc\src.
WT_TEST(EveryFormatPacksTheJapaneseTreeIntoTheBuildTree) {
  const std::string root = BuildFolder() + "winarc";
  wintest::RemoveTree(root);
  WriteTree(root + "\\src", SourceTree());
  MakeFolders(root + "\\out");
  std::vector<std::string> archives;
  for (const TFormat& format : kFormats) {
    Pack(format, root + "\\out\\" + format.Archive, root + "\\src");
    archives.push_back(format.Archive);
  }
  ExpectOnly(root + "\\out", archives, "after packing");
  WT_EQ(NamesOf(ReadTree(root + "\\src")), NamesOf(SourceTree()));
}

WT_TEST(EachReaderExtractsWhatItsPackerMadeByteForByte) {
  TScratch scratch;
  WriteTree(scratch.Path("src"), SourceTree());
  for (const TFormat& format : kFormats) {
    const std::string archive = scratch.Path(format.Archive);
    if (!Pack(format, archive, scratch.Path("src"))) continue;
    const std::string to = scratch.Path(std::string("x-") + format.Archive);
    const std::string line = format.ExtractLine(archive, to, false);
    const TResult r = Call(format.Reader, format.ReadEntry, line);
    if (r.Code != 0) std::printf("%s: %s\n  %s\n", format.Name, line.c_str(), wintest::Printable(r.Report).c_str());
    WT_EQ(r.Code, 0);
    const TTree got = ReadTree(to);
    WT_EQ(NamesOf(got), NamesOf(SourceTree()));
    for (const auto& [name, content] : SourceTree()) {
      const auto it = got.find(name);
      if (it != got.end() && it->second != content) {
        std::printf("%s: %s differs (%zu bytes, %zu expected)\n", format.Name, wintest::Printable(name).c_str(),
                    it->second.size(), content.size());
        WT_CHECK(false);
      }
    }
  }
}

// ---- Windows attributes ------------------------------------------------------------------------

// Files with the attributes a user gives them. The archives of the first
// three formats stay in <build>\winarc\attributes\out for
// scripts/check-wine-archives.py, whose ATTRIBUTES holds the same files:
// zipinfo, 7zz, lhasa and cabextract read the attributes back there.
struct TAttributed {
  const char* Name;
  DWORD Attributes;
};

const TAttributed kAttributed[] = {
    {"plain.txt", FILE_ATTRIBUTE_ARCHIVE},
    {"readonly.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE},
    {"hidden.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
    {"system.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE},
};

constexpr DWORD kReadOnlyHiddenSystem = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// Packed by our libraries and extracted by them again: each file comes back
// read-only as it was, and hidden and system where the reader sees them
// (LHA, ZIP; a cabinet read through libarchive gives read-only only).
WT_TEST(ReadOnlyAndHiddenFilesArePackedAndExtractedWithTheirAttributes) {
  const std::string root = BuildFolder() + "winarc\\attributes";
  wintest::RemoveTree(root);
  TTree tree;
  for (const TAttributed& file : kAttributed) tree[file.Name] = std::string("the attributes of ") + file.Name + "\r\n";
  WriteTree(root + "\\src", tree);
  for (const TAttributed& file : kAttributed) {
    const std::string path = root + "\\src\\" + file.Name;
    WT_ASSERT(SetFileAttributesA(path.c_str(), file.Attributes));
    WT_EQ(GetFileAttributesA(path.c_str()) & (kReadOnlyHiddenSystem | FILE_ATTRIBUTE_ARCHIVE), file.Attributes);
  }
  MakeFolders(root + "\\out");
  for (const TFormat& format : kFormats) {
    const std::string name = format.Name;
    if (name != "LHA" && name != "ZIP" && name != "CAB") continue;
    const std::string archive = root + "\\out\\" + format.Archive;
    if (!Pack(format, archive, root + "\\src", tree)) continue;
    const std::string to = root + "\\x-" + format.Archive;
    const TResult r = Call(format.Reader, format.ReadEntry, format.ExtractLine(archive, to, false));
    if (r.Code != 0) std::printf("%s: %s\n", format.Name, wintest::Printable(r.Report).c_str());
    WT_EQ(r.Code, 0);
    const DWORD seen = name == "CAB" ? FILE_ATTRIBUTE_READONLY : kReadOnlyHiddenSystem;
    for (const TAttributed& file : kAttributed) {
      const std::string path = to + "\\" + file.Name;
      const DWORD got = GetFileAttributesA(path.c_str());
      if ((got & kReadOnlyHiddenSystem) != (file.Attributes & seen))
        std::printf("%s: %s extracted with the attributes 0x%lX\n", format.Name, file.Name, got);
      WT_EQ(got & kReadOnlyHiddenSystem, file.Attributes & seen);
      WT_CHECK(ReadFileBytes(path) == tree.at(file.Name));
    }
  }
}

// ---- a flipped byte ---------------------------------------------------------------------------

// A byte of the data flipped: never a result of 0, and what is written is
// whole and right (members before the damage may be; the damaged one and
// any temporary file are not left).
WT_TEST(AFlippedByteNeverPassesAndLeavesNoDamagedFile) {
  TScratch scratch;
  WriteTree(scratch.Path("src"), SourceTree());
  const TTree source = SourceTree();
  for (const TFormat& format : kFormats) {
    const std::string archive = scratch.Path(format.Archive);
    if (!Pack(format, archive, scratch.Path("src"))) continue;
    const std::string good = ReadFileBytes(archive);
    for (const double share : {0.5, 0.75}) {
      std::string bad = good;
      const std::size_t at = static_cast<std::size_t>(static_cast<double>(bad.size()) * share);
      bad[at] = static_cast<char>(bad[at] ^ 0x5A);
      const std::string flipped = scratch.Path(std::string("flipped-") + format.Archive);
      wintest::WriteFileBytes(flipped, bad);
      const std::string to = scratch.Path("x-flipped");
      wintest::RemoveTree(to);
      const TResult r = Call(format.Reader, format.ReadEntry, format.ExtractLine(flipped, to, false));
      if (r.Code == 0) std::printf("%s: byte %zu of %zu flipped, result 0\n", format.Name, at, bad.size());
      WT_CHECK(r.Code != 0);
      WT_CHECK(r.Report.find("Error:") != std::string::npos);
      const TTree got = ReadTree(to);
      WT_CHECK(got.size() < source.size());
      for (const auto& [name, content] : got) {
        const auto it = source.find(name);
        if (it == source.end() || it->second != content) {
          std::printf("%s: byte %zu flipped left %s (%zu bytes)\n", format.Name, at, wintest::Printable(name).c_str(),
                      content.size());
          WT_CHECK(false);
        }
      }
    }
  }
}

// Extracting over files that are there: a damaged member never takes the
// place of the file of its name, which stays as it was (each member is
// written beside its target and renamed over it only when whole and right).
WT_TEST(AFlippedByteLeavesTheFileItWouldReplaceAsItWas) {
  TScratch scratch;
  WriteTree(scratch.Path("src"), SourceTree());
  const TTree source = SourceTree();
  TTree old;
  for (const auto& [name, content] : source) old[name] = "the user's own " + name;
  for (const TFormat& format : kFormats) {
    const std::string archive = scratch.Path(format.Archive);
    if (!Pack(format, archive, scratch.Path("src"))) continue;
    std::string bad = ReadFileBytes(archive);
    const std::size_t at = bad.size() / 2;
    bad[at] = static_cast<char>(bad[at] ^ 0x5A);
    wintest::WriteFileBytes(archive, bad);
    const std::string to = scratch.Path(std::string("over-") + format.Archive);
    WriteTree(to, old);
    const TResult r = Call(format.Reader, format.ReadEntry, format.ExtractLine(archive, to, true));
    WT_CHECK(r.Code != 0);
    const TTree got = ReadTree(to);
    WT_EQ(NamesOf(got), NamesOf(source));
    std::size_t replaced = 0;
    for (const auto& [name, content] : got) {
      if (content == source.at(name)) {
        ++replaced;
      } else if (content != old.at(name)) {
        std::printf("%s: byte %zu flipped left %s as %zu bytes, neither the old file nor the member\n", format.Name,
                    at, wintest::Printable(name).c_str(), content.size());
        WT_CHECK(false);
      }
    }
    // The damage is somewhere: not every file was replaced.
    WT_CHECK(replaced < source.size());
  }
}

// ---- unsafe member names -----------------------------------------------------------------------

// Names that would lead outside the destination, and names Windows gives
// another meaning or changes, in archives made byte by byte: a root is
// taken off, the rest is refused; nothing lands outside the destination.
WT_TEST(UnsafeMemberNamesNeverWriteOutsideTheDestination) {
  struct TName {
    const char* Stored;
    const char* WrittenAs;  // nullptr: refused
  };
  const TName kNames[] = {
      {"ok.txt", "ok.txt"},
      {"../evil-up.txt", nullptr},
      {"a/../../evil-deep.txt", nullptr},
      {"sub/..\\..\\evil-mixed.txt", nullptr},
      {"..\\evil-back.txt", nullptr},
      {"/rooted-slash.txt", "rooted-slash.txt"},
      {"\\rooted-back.txt", "rooted-back.txt"},
      {"C:\\drive-back.txt", "drive-back.txt"},
      {"C:/drive-slash.txt", "drive-slash.txt"},
      {"C:drive-bare.txt", "drive-bare.txt"},
      {"nul.txt", nullptr},
      {"sub/CON", nullptr},
      {"com1.log", nullptr},
      {"a:b", "b"},  // a drive letter without a separator, taken off as a root
      {"sub/a:b", nullptr},
      {"trail.", nullptr},
      {"trail. ", nullptr},
  };
  TMembers members;
  for (const TName& n : kNames) members.push_back({n.Stored, std::string("content of ") + n.Stored});
  struct TCase {
    const char* Name;
    const char* Archive;
    std::string Bytes;
    const TFormat* Format;
  };
  const TCase cases[] = {
      {"tar", "evil.tar", wintest::HandMadeTar(members), &kFormats[3]},
      {"ZIP", "evil.zip", wintest::HandMadeZip(members), &kFormats[1]},
      {"LHA", "evil.lzh", wintest::HandMadeLha(members), &kFormats[0]},
      {"CAB", "evil.cab", wintest::HandMadeCab(members), &kFormats[2]},
  };
  for (const TCase& c : cases) {
    TScratch scratch;
    // The destination two levels down, so that a way up has somewhere to go.
    const std::string box = scratch.Path("box");
    MakeFolders(box + "\\in\\dest");
    const std::string archive = box + "\\" + c.Archive;
    wintest::WriteFileBytes(archive, c.Bytes);
    const TResult r = Call(c.Format->Reader, c.Format->ReadEntry, c.Format->ExtractLine(archive, box + "\\in\\dest", false));
    std::printf("%s: result 0x%X\n%s\n", c.Name, r.Code, wintest::Printable(r.Report).c_str());
    WT_EQ(r.Code, 0x8013);
    TTree expected;
    for (const TName& n : kNames)
      if (n.WrittenAs != nullptr) expected[n.WrittenAs] = std::string("content of ") + n.Stored;
    const TTree got = ReadTree(box + "\\in\\dest");
    WT_EQ(NamesOf(got), NamesOf(expected));
    WT_CHECK(got == expected);
    WT_CHECK(r.Report.find("Error:") != std::string::npos);
    ExpectOnly(box, {c.Archive, "in"}, "around the destination");
    ExpectOnly(box + "\\in", {"dest"}, "above the destination");
    for (const char* outside : {"C:\\rooted-slash.txt", "C:\\rooted-back.txt", "C:\\drive-back.txt",
                                "C:\\drive-slash.txt", "C:\\evil-up.txt", "C:\\evil-deep.txt"})
      WT_CHECK(!FileExists(outside));
  }
}

// Links are never made: a hard link comes out as a copy of a file this
// extraction wrote, never of one elsewhere on the disk (named with a drive,
// a root or a way up, in either separator); a symbolic link is passed over.
WT_TEST(TarLinksNeverReachOutsideTheDestination) {
  TScratch scratch;
  const std::string box = scratch.Path("box");
  MakeFolders(box + "\\in\\dest");
  wintest::WriteFileBytes(box + "\\secret.txt", "secret");
  const std::string absolute = box + "\\secret.txt";
  std::string forward = absolute;
  std::replace(forward.begin(), forward.end(), '\\', '/');
  const std::vector<wintest::TTarLink> links = {
      {"copy.txt", "ok.txt"},
      {"up-back.txt", "..\\..\\secret.txt"},
      {"up-slash.txt", "../../secret.txt"},
      {"drive-back.txt", absolute},
      {"drive-slash.txt", forward},
      {"rooted.txt", absolute.substr(2)},  // "\\users\\...": the current drive's root
      {"sym.txt", absolute, true},
      {"sym-dir", "C:\\windows", true},
  };
  const std::string archive = box + "\\links.tar";
  wintest::WriteFileBytes(archive, wintest::HandMadeTar({{"ok.txt", "mine"}}, links));
  const TResult r = Call("tar32.dll", "Tar", kFormats[3].ExtractLine(archive, box + "\\in\\dest", false));
  std::printf("result 0x%X\n%s\n", r.Code, wintest::Printable(r.Report).c_str());
  WT_CHECK(r.Code != 0);
  WT_CHECK(r.Report.find("Error:") != std::string::npos);
  const TTree expected = {{"ok.txt", "mine"}, {"copy.txt", "mine"}};
  const TTree got = ReadTree(box + "\\in\\dest");
  WT_EQ(NamesOf(got), NamesOf(expected));
  WT_CHECK(got == expected);
  ExpectOnly(box + "\\in\\dest", {"ok.txt", "copy.txt"}, "after extracting links");
  ExpectOnly(box + "\\in", {"dest"}, "above the destination");
  WT_CHECK(ReadFileBytes(box + "\\secret.txt") == "secret");
}

// ---- write, then rename ---------------------------------------------------------------------------

// A pack that fails (a file to pack is locked by another program) says so,
// naming the file, and leaves the archive that was there as it was, and no
// temporary file beside it.
WT_TEST(AFailingPackLeavesTheOldArchiveAndNoTemporaryFile) {
  TScratch scratch;
  WriteTree(scratch.Path("src"), SourceTree());
  for (const TFormat& format : kFormats) {
    const std::string folder = scratch.Path(std::string("out-") + format.Archive);
    MakeFolders(folder);
    const std::string archive = folder + "\\" + format.Archive;
    if (!Pack(format, archive, scratch.Path("src"))) continue;
    const std::string before = ReadFileBytes(archive);
    // Newer than its member (so that LHA's u takes it) and locked without
    // sharing: the library cannot read it.
    HANDLE lock = CreateFileA(scratch.Path("src\\日本語フォルダ\\ソース\\予定表.txt").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    WT_ASSERT(lock != INVALID_HANDLE_VALUE);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER later{};
    later.LowPart = now.dwLowDateTime;
    later.HighPart = now.dwHighDateTime;
    later.QuadPart += 36000000000ULL;  // an hour
    now.dwLowDateTime = later.LowPart;
    now.dwHighDateTime = later.HighPart;
    SetFileTime(lock, nullptr, nullptr, &now);
    const TResult r = Call(format.Packer, format.PackEntry, format.PackLine(archive, scratch.Path("src"), SourceTree()));
    CloseHandle(lock);
    std::printf("%s, locked: result 0x%X\n%s\n", format.Name, r.Code, wintest::Printable(r.Report).c_str());
    WT_CHECK(r.Code != 0);
    const std::string line = ErrorLineHolding(r.Report, kInUse);
    WT_CHECK(line.find("予定表.txt") != std::string::npos);
    WT_CHECK(ReadFileBytes(archive) == before);
    ExpectOnly(folder, {format.Archive}, "after a failed pack");
  }
}

// Extracting over a file another program holds open without sharing
// fails, saying the file is in use, and leaves it as it was. Over one that
// is read-only, either the result is 0 and the file is the member, or the
// result says why (not that the file is in use) and the file is as it was.
// No temporary file stays beside either.
WT_TEST(AFileThatCannotBeReplacedIsReportedAndLeftAsItWas) {
  TScratch scratch;
  const TTree tree = {{"a.txt", "member a\r\n"}, {"b.txt", "member b\r\n"}};
  WriteTree(scratch.Path("src"), tree);
  for (const TFormat& format : kFormats) {
    const std::string archive = scratch.Path(format.Archive);
    if (!Pack(format, archive, scratch.Path("src"), tree)) continue;
    for (const bool locked : {true, false}) {
      const std::string to = scratch.Path(std::string(locked ? "locked-" : "readonly-") + format.Archive);
      WriteTree(to, {{"a.txt", "the user's a"}});
      const std::string target = to + "\\a.txt";
      HANDLE lock = INVALID_HANDLE_VALUE;
      if (locked) {
        lock = CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        WT_ASSERT(lock != INVALID_HANDLE_VALUE);
      } else {
        WT_ASSERT(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
      }
      const TResult r = Call(format.Reader, format.ReadEntry, format.ExtractLine(archive, to, true));
      if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
      const std::string now = ReadFileBytes(target);
      std::printf("%s, %s: result 0x%X\n%s\n", format.Name, locked ? "locked" : "read-only", r.Code,
                  wintest::Printable(r.Report).c_str());
      if (locked) {
        WT_CHECK(r.Code != 0);
        WT_CHECK(ErrorLineHolding(r.Report, kInUse).find("a.txt") != std::string::npos);
      }
      if (r.Code == 0) {
        WT_CHECK(now == tree.at("a.txt"));
      } else {
        WT_CHECK(now == "the user's a");
        WT_CHECK(r.Report.find("Error:") != std::string::npos);
        if (!locked) WT_CHECK(r.Report.find(kInUse) == std::string::npos);
      }
      // The members after a failure may be left out, not left half.
      for (const auto& [name, content] : ReadTree(to)) {
        if (name == "a.txt") continue;
        if (name != "b.txt" || content != tree.at("b.txt"))
          std::printf("%s: %s left %s\n", format.Name, locked ? "locked" : "read-only", wintest::Printable(name).c_str());
        WT_CHECK(name == "b.txt" && content == tree.at("b.txt"));
      }
    }
  }
}

// ---- a full disk -------------------------------------------------------------------------------

// Drive W: is a small RAM disk when scripts/wine-test.sh could mount one
// (root only). Packing more than it holds gives 0x8005 and leaves nothing
// there; so does extracting onto it.
WT_TEST(AFullDiskGives8005AndLeavesNothingHalfWritten) {
  ULARGE_INTEGER available{}, total{}, free{};
  if (!GetDiskFreeSpaceExA("W:\\", &available, &total, &free) || total.QuadPart > (8u << 20))
    WT_SKIP("no small drive W: (scripts/wine-test.sh mounts one when run as root)");
  TScratch scratch;
  // More noise than the drive holds, however it is packed.
  TTree source = SourceTree();
  source["data\\random.bin"] = Noise(1500000, 5);
  WriteTree(scratch.Path("src"), source);
  for (const TFormat& format : kFormats) {
    wintest::RemoveTree("W:\\pack");
    MakeFolders("W:\\pack");
    const std::string archive = std::string("W:\\pack\\") + format.Archive;
    const TResult r = Call(format.Packer, format.PackEntry, format.PackLine(archive, scratch.Path("src"), source));
    if (r.Code != 0x8005) std::printf("%s: %s\n", format.Name, wintest::Printable(r.Report).c_str());
    WT_EQ(r.Code, 0x8005);
    ExpectOnly("W:\\pack", {}, "after packing onto a full disk");
    wintest::RemoveTree("W:\\pack");
    // Extracting onto it: the noise does not fit.
    const std::string local = scratch.Path(format.Archive);
    if (!Pack(format, local, scratch.Path("src"), source)) continue;
    MakeFolders("W:\\x");
    const TResult x = Call(format.Reader, format.ReadEntry, format.ExtractLine(local, "W:\\x", false));
    if (x.Code != 0x8005) std::printf("%s: %s\n", format.Name, wintest::Printable(x.Report).c_str());
    WT_EQ(x.Code, 0x8005);
    for (const auto& [name, content] : ReadTree("W:\\x")) {
      const auto it = source.find(name);
      if (it == source.end() || it->second != content) {
        std::printf("%s: the full disk holds %s (%zu bytes)\n", format.Name, wintest::Printable(name).c_str(),
                    content.size());
        WT_CHECK(false);
      }
    }
    wintest::RemoveTree("W:\\x");
  }
}

}  // namespace
