#include "RealAttach.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "ChildProgram.h"
#include "PluginSession.h"
#include "UiDriver.h"
#include "WinTest.h"

namespace wintest {

namespace {

// Names in code page 932; 表, ソ and 能 end in the byte 0x5C, the path
// separator, so a name split or converted byte by byte breaks on them.
const char kRoot[] = "表と資料";

struct TMember {
  std::string Path;  // below the root, backslashes
  std::string Content;
};

std::string Repeated(const std::string& Line, int Times) {
  std::string text;
  for (int i = 0; i < Times; ++i) text += std::to_string(i) + " " + Line;
  return text;
}

// Bytes no packer can shrink, every byte value among them.
std::string Noise(std::size_t Size) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  std::uint32_t state = 2463534242u;
  while (bytes.size() < Size) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    bytes += static_cast<char>(state & 0xFF);
  }
  return bytes;
}

const std::vector<TMember>& Members() {
  static const std::vector<TMember> members = {
      {"表計算.csv", "品名,数量\r\n表,1\r\nソファ,2\r\n"},
      {"readme.txt", Repeated("圧縮して添付のテストです。\r\n", 3)},
      {"資料\\ソース\\能力.txt", Repeated("能力表のソース、十分に長い行で圧縮が効くように。\r\n", 2000)},
      {"表\\データ.bin", Noise(200000)},
      {"表\\空.txt", ""},
  };
  return members;
}

std::string BaseName(const std::string& Path) {
  // The last backslash that is not the trail byte of a double-byte character.
  std::size_t start = 0;
  for (std::size_t i = 0; i < Path.size(); ++i) {
    if (IsDBCSLeadByteEx(932, static_cast<BYTE>(Path[i])) && i + 1 < Path.size()) {
      ++i;
    } else if (Path[i] == '\\') {
      start = i + 1;
    }
  }
  return Path.substr(start);
}

std::string Slashed(const std::string& Path) {
  std::string out = Path;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (IsDBCSLeadByteEx(932, static_cast<BYTE>(out[i])) && i + 1 < out.size()) ++i;
    else if (out[i] == '\\') out[i] = '/';
  }
  return out;
}

// The tree below kRoot in the scratch; its full path.
std::string MakeTree(TScratch& Scratch) {
  const std::string root = Scratch.MakeFolder(kRoot);
  for (const char* folder : {"資料", "資料\\ソース", "表"}) Scratch.MakeFolder(std::string(kRoot) + "\\" + folder);
  for (const TMember& m : Members()) Scratch.MakeFile(std::string(kRoot) + "\\" + m.Path, m.Content);
  return root;
}

std::string Hex(const std::string& Bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(Bytes.size() * 2);
  for (unsigned char c : Bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace

const TFormat kLha{"Lha", ".lzh", "application/x-lha"};
const TFormat kZip{"Zip", ".zip", "application/zip"};
const TFormat kCab{"Cab", ".cab", "application/x-compressed"};
const TFormat kTgz{"tar+gzip", ".tgz", "application/x-compressed"};
const TFormat kBz2{"tar+bzip2", ".bz2", "application/x-compressed"};

// The names of the temporary folder (what the module or a library leaves
// there shows up as a difference).
std::vector<std::string> TempNames() {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((TempFolder() + "*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do names.push_back(data.cFileName);
  while (FindNextFileA(find, &data));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

TFileTree ExpectedFiles(TMode Mode) {
  TFileTree expected;
  for (const TMember& m : Members()) expected[Mode == TMode::WholeFolder ? m.Path : BaseName(m.Path)] = m.Content;
  return expected;
}

// The members list: "format <extension>" (the kind of archive inside), then
// one line "member <name> <content>" per member, both in hexadecimal, the
// name in code page 932 with forward slashes.
void AttachWithRealLibrary(const char* Case, const TFormat& Format, TMode Mode, bool SelfExtracting,
                           const TInstallation& Where) {
  const std::string saved = AttachmentFolder() + "\\" + Case + (SelfExtracting ? ".exe" : Format.Extension);
  const std::string list = AttachmentFolder() + "\\" + Case + ".members";
  DeleteFileA(saved.c_str());
  DeleteFileA(list.c_str());

  TScratch scratch;
  if (Where.Module.empty()) UseRealArchivers(scratch);
  const std::string root = MakeTree(scratch);
  const std::string module = Where.Module.empty() ? CopyPlugin(scratch) : Where.Module;
  // Each case starts from the settings of a new installation.
  DeleteFileA(IniOf(module).c_str());
  const std::string name =
      (Mode == TMode::WholeFolder ? std::string(kRoot) : "表計算") + (SelfExtracting ? ".exe" : Format.Extension);
  const std::string archive = TempFolder() + name;
  DeleteFileA(archive.c_str());
  const std::vector<std::string> tempBefore = TempNames();

  TSession session(module);
  session.Choose([&] {
    const HWND dialog = WaitWindow(kZipCaption);
    Click(FindChild(dialog, Format.Button, "Button"));
    if (SelfExtracting) Click(FindChild(dialog, "自己解凍(&S)", "Button"));
    if (Mode == TMode::WholeFolder) {
      DropFiles(dialog, {root});
      AnswerBox("確認", "はい(&Y)");
    } else {
      std::vector<std::string> files;
      for (const TMember& m : Members()) files.push_back(root + "\\" + m.Path);
      DropFiles(dialog, files);
      TDriver::Settle();
      WT_EQ(Text(FindChildOfClass(dialog, "Edit")), name);
      PostClick(FindChild(dialog, "添付(&T)", "Button"));
    }
    // Packing ends with the dialog destroyed, or with an error box (from
    // the dialog or the command) that is read, answered and told.
    WT_CHECK(WaitFor([&] { return !IsWindow(dialog) || FindTopWindow("エラー") != nullptr; }, 90000));
    if (FindTopWindow("エラー") != nullptr) {
      const TBox error = AnswerBox("エラー", "OK");
      Fail(__FILE__, __LINE__, "the module reported an error: " + Show(error.Text));
      TDriver::Settle();
      if (IsWindow(dialog) && IsWindowVisible(dialog)) Click(FindChild(dialog, "キャンセル (&C)", "Button"));
    }
  });
  const auto& attached = session.Compose.Attachments();
  WT_ASSERT(attached.size() == 1);
  WT_EQ(attached[0].Path, archive);
  WT_EQ(attached[0].MimeType, std::string(Format.MimeType));
  WT_CHECK(!attached[0].Data.empty());
  WT_CHECK(!FileExists(archive));
  WT_EQ(TempNames(), tempBefore);

  wintest::WriteFileBytes(saved, attached[0].Data);
  std::string members = std::string("format ") + Format.Extension + "\n";
  for (const TMember& m : Members())
    members += "member " + Hex(Slashed(Mode == TMode::WholeFolder ? m.Path : BaseName(m.Path))) + " " + Hex(m.Content) + "\n";
  wintest::WriteFileBytes(list, members);

  // A self-extracting attachment, run as the recipient's script would run
  // it, gives back every member and nothing else.
  if (SelfExtracting) {
    const std::string program = scratch.Path("received.exe"), dest = scratch.Path("受け取り");
    wintest::WriteFileBytes(program, attached[0].Data);
    const TChildRun run = RunToEnd("\"" + program + "\" -y \"" + dest + "\"", scratch.Path("run.log"), 60000);
    WT_CHECK(run.Finished);
    WT_EQ(run.ExitCode, 0ul);
    const TFileTree expected = ExpectedFiles(Mode);
    const TFileTree got = FilesUnder(dest);
    WT_EQ(NamesOf(got), NamesOf(expected));
    WT_CHECK(got == expected);
  }
}

}  // namespace wintest
