// The family's records and entries as a caller of this build's word size
// sees them (in the i686 tree: a 32-bit program, as the mail client is):
// the per-entry record of FindFirst filled at its offsets and not a byte
// past its end, the 64-bit size entries of a member over 4 GiB where the
// record's 32-bit fields cannot hold it, and the progress record a library
// sends with "wm_arcextract", whose non-zero answer cancels the command.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "TestEnv.h"
#include "WinTest.h"

namespace {

using wintest::TScratch;

// The per-entry record (INDIVIDUALINFO): DWORD and WORD fields only, so its
// layout is the same for 32-bit and 64-bit callers.
namespace individual {
constexpr std::size_t kOriginalSize = 0, kCompressedSize = 4, kFileName = 26, kAttribute = 542, kMode = 550;
constexpr std::size_t kSize = 560;
}  // namespace individual

// The progress record (EXTRACTINGINFOEX) sent with "wm_arcextract".
namespace extracting {
constexpr std::size_t kFileSize = 0, kWriteSize = 4, kSourceFileName = 8, kDestFileName = 524;
constexpr std::size_t kSize = 1076;
}  // namespace extracting

constexpr unsigned char kUntouched = 0xCC;

DWORD DwordAt(const std::vector<unsigned char>& Record, std::size_t Offset) {
  DWORD value;
  std::memcpy(&value, Record.data() + Offset, sizeof value);
  return value;
}

std::string TextAt(const std::vector<unsigned char>& Record, std::size_t Offset, std::size_t Size) {
  const char* start = reinterpret_cast<const char*>(Record.data() + Offset);
  return std::string(start, strnlen(start, Size));
}

template <typename T>
T Entry(const char* Library, const std::string& Name) {
  HMODULE module = LoadLibraryA((wintest::BinFolder() + "\\" + Library).c_str());
  if (module == nullptr) std::printf("cannot load %s (error %lu)\n", Library, GetLastError());
  WT_ASSERT(module != nullptr);
  const auto entry = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, Name.c_str())));
  if (entry == nullptr) std::printf("%s has no entry %s\n", Library, Name.c_str());
  WT_ASSERT(entry != nullptr);
  return entry;
}

using TCommand = int(WINAPI*)(HWND, LPCSTR, LPSTR, DWORD);
using TOpen = HANDLE(WINAPI*)(HWND, LPCSTR, DWORD);
using TFindFirst = int(WINAPI*)(HANDLE, LPCSTR, void*);
using TFindNext = int(WINAPI*)(HANDLE, void*);
using TClose = int(WINAPI*)(HANDLE);
using TSizeEx = BOOL(WINAPI*)(HANDLE, int64_t*);
using TSetOwner = BOOL(WINAPI*)(HWND, void*);
using TKillOwner = BOOL(WINAPI*)(HWND);

struct TFamily {
  const char* Packer;  // library and its command entry that packs
  const char* PackPrefix;
  const char* OwnerPrefix;  // of the packer's SetOwnerWindowEx and KillOwnerWindowEx
  const char* Reader;  // library and prefix of the entries that list
  const char* ReadPrefix;
  const char* Archive;
  std::string (*PackLine)(const std::string& Archive, const std::string& Folder, const std::string& Name);
};

// The command lines the module's back-ends build (the archive, the base
// folder with its backslash, the name below it).
const TFamily kFamilies[] = {
    {"UNLHA32.DLL", "Unlha", "Unlha", "UNLHA32.DLL", "Unlha", "a.lzh",
     [](const std::string& A, const std::string& F, const std::string& N) {
       return "u -+ -x1 -gw3  \"" + A + "\" \"" + F + "\\\" \"" + N + "\" ";
     }},
    {"ZIP32J.DLL", "Zip", "UnZip", "UNZIP32.DLL", "UnZip", "a.zip",
     [](const std::string& A, const std::string& F, const std::string& N) {
       return " -D  \"" + A + "\" \"" + F + "\\\" \"" + N + "\" ";
     }},
    {"CAB32.DLL", "Cab", "Cab", "CAB32.DLL", "Cab", "a.cab",
     [](const std::string& A, const std::string& F, const std::string& N) {
       return "-a  \"" + A + "\" \"" + F + "\\\" \"" + N + "\" ";
     }},
    {"tar32.dll", "Tar", "Tar", "tar32.dll", "Tar", "a.tgz",
     [](const std::string& A, const std::string& F, const std::string& N) {
       return "c --use-directory=1 -z  -f \"" + A + "\" -o \"" + F + "\\\" \"" + N + "\" ";
     }},
};

int Pack(const TFamily& Family, const std::string& Archive, const std::string& Folder, const std::string& Name,
         HWND Owner = nullptr) {
  std::string report(65536, '\0');
  const int code = Entry<TCommand>(Family.Packer, Family.PackPrefix)(
      Owner, Family.PackLine(Archive, Folder, Name).c_str(), report.data(), static_cast<DWORD>(report.size()));
  if (code != 0 && Owner == nullptr) std::printf("%s: %d\n%s\n", Family.Packer, code, report.c_str());
  return code;
}

}  // namespace

// Every listing library fills the record at the family's offsets (a name
// with a trail byte of 0x5C among them) and writes nothing past it; after
// the one member FindNext says there is no more.
WT_TEST(TheEntryRecordIsFilledAtItsOffsetsAndNotPastItsEnd) {
  const std::string name = "表計算.txt";
  const std::string content(12345, 'x');
  for (const TFamily& family : kFamilies) {
    std::printf("  %s\n", family.Reader);
    TScratch scratch;
    scratch.MakeFolder("src");
    scratch.MakeFile("src\\" + name, content);
    const std::string archive = scratch.Path(family.Archive);
    WT_ASSERT(Pack(family, archive, scratch.Path("src"), name) == 0);

    const std::string prefix = family.ReadPrefix;
    HANDLE arc = Entry<TOpen>(family.Reader, prefix + "OpenArchive")(nullptr, archive.c_str(), 0);
    WT_ASSERT(arc != nullptr);
    std::vector<unsigned char> record(individual::kSize + 64, kUntouched);
    WT_EQ(Entry<TFindFirst>(family.Reader, prefix + "FindFirst")(arc, "*", record.data()), 0);
    WT_EQ(DwordAt(record, individual::kOriginalSize), static_cast<DWORD>(content.size()));
    WT_CHECK(DwordAt(record, individual::kCompressedSize) != 0);
    const std::string stored = TextAt(record, individual::kFileName, 513);
    WT_CHECK(stored.size() >= name.size() && stored.compare(stored.size() - name.size(), name.size(), name) == 0);
    WT_CHECK(TextAt(record, individual::kAttribute, 8).size() < 8);
    WT_CHECK(TextAt(record, individual::kMode, 8).size() < 8);
    for (std::size_t at = individual::kSize; at < record.size(); ++at) WT_EQ(static_cast<int>(record[at]), kUntouched);
    WT_EQ(Entry<TFindNext>(family.Reader, prefix + "FindNext")(arc, record.data()), -1);
    Entry<TClose>(family.Reader, prefix + "CloseArchive")(arc);
  }
}

namespace {

// A tar whose one member claims Size bytes: its header, then a hole where
// the data would be, then the two zero blocks of the end. It costs no disk
// where the file system has sparse files.
void WriteSparseTar(const std::string& Path, const std::string& Name, uint64_t Size) {
  char header[512] = {};
  std::snprintf(header, 100, "%s", Name.c_str());
  std::snprintf(header + 100, 8, "0000644");
  std::snprintf(header + 108, 8, "0000000");
  std::snprintf(header + 116, 8, "0000000");
  std::snprintf(header + 124, 12, "%011llo", static_cast<unsigned long long>(Size));
  std::snprintf(header + 136, 12, "%011o", 1700000000u);
  header[156] = '0';
  std::memcpy(header + 257, "ustar\0" "00", 8);
  std::memset(header + 148, ' ', 8);
  unsigned sum = 0;
  for (unsigned char c : header) sum += c;
  std::snprintf(header + 148, 8, "%06o", sum);
  HANDLE file = CreateFileA(Path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  WT_ASSERT(file != INVALID_HANDLE_VALUE);
  DWORD written = 0;
  bool ok = WriteFile(file, header, sizeof header, &written, nullptr) && written == sizeof header;
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(512 + (Size + 511) / 512 * 512);
  ok = ok && SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
  const std::string zeros(1024, '\0');
  ok = ok && WriteFile(file, zeros.data(), 1024, &written, nullptr) && written == 1024;
  CloseHandle(file);
  WT_ASSERT(ok);
}

}  // namespace

// A member of 5 GiB and a little: the record's 32-bit field says it cannot
// hold the size, the 64-bit entry gives it whole.
WT_TEST(SizesPastFourGiBComeWholeFromTheSizeEntries) {
  TScratch scratch;
  const std::string archive = scratch.Path("huge.tar");
  const uint64_t size = (uint64_t{5} << 30) + 123;
  WriteSparseTar(archive, "huge.bin", size);
  HANDLE arc = Entry<TOpen>("tar32.dll", "TarOpenArchive")(nullptr, archive.c_str(), 0);
  WT_ASSERT(arc != nullptr);
  std::vector<unsigned char> record(individual::kSize, kUntouched);
  WT_EQ(Entry<TFindFirst>("tar32.dll", "TarFindFirst")(arc, "*", record.data()), 0);
  WT_EQ(TextAt(record, individual::kFileName, 513), std::string("huge.bin"));
  WT_EQ(DwordAt(record, individual::kOriginalSize), 0xFFFFFFFFul);
  int64_t original = 0;
  WT_CHECK(Entry<TSizeEx>("tar32.dll", "TarGetOriginalSizeEx")(arc, &original));
  WT_EQ(static_cast<uint64_t>(original), size);
  Entry<TClose>("tar32.dll", "TarCloseArchive")(arc);
}

namespace {

struct TProgressSeen {
  UINT Message = 0;
  int Begins = 0, Steps = 0;
  DWORD FileSize = 0, WriteSize = 0;
  std::string Source, Dest;
  bool RecordEndUntouched = true;
};
TProgressSeen* seen = nullptr;

LRESULT CALLBACK ProgressWindowProc(HWND Window, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (seen == nullptr || Msg != seen->Message) return DefWindowProcA(Window, Msg, wParam, lParam);
  // The record as the library lays it out, read through bytes: a copy of
  // its first kSize bytes.
  std::vector<unsigned char> record(extracting::kSize);
  std::memcpy(record.data(), reinterpret_cast<const void*>(lParam), record.size());
  if (wParam == 0) {  // ARCEXTRACT_BEGIN
    ++seen->Begins;
    seen->FileSize = DwordAt(record, extracting::kFileSize);
    seen->Source = TextAt(record, extracting::kSourceFileName, 513);
    seen->Dest = TextAt(record, extracting::kDestFileName, 513);
  } else if (wParam == 1) {  // ARCEXTRACT_INPROCESS: the first one cancels
    ++seen->Steps;
    seen->WriteSize = DwordAt(record, extracting::kWriteSize);
    return 1;
  }
  return 0;
}

}  // namespace

// Progress goes to the owner window with the record in lParam; answering
// 1 stops the library, which says so with its cancel code and leaves no
// archive behind.
WT_TEST(TheProgressRecordArrivesAndANonZeroAnswerCancels) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = ProgressWindowProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "VxRecordsProgress";
  RegisterClassA(&wc);
  const std::string name = "大きな表.txt";
  std::string content;
  for (uint32_t x = 1; content.size() < (8u << 20);) {
    x = x * 1103515245u + 12345u;
    content += std::to_string(x) + (x % 7 == 0 ? "\r\n" : " ");
  }
  for (const TFamily& family : kFamilies) {
    std::printf("  %s\n", family.Packer);
    TScratch scratch;
    scratch.MakeFolder("src");
    scratch.MakeFile("src\\" + name, content);
    const std::string archive = scratch.Path(family.Archive);
    HWND window = CreateWindowA("VxRecordsProgress", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    WT_ASSERT(window != nullptr);
    TProgressSeen progress;
    progress.Message = RegisterWindowMessageA("wm_arcextract");
    seen = &progress;
    const std::string prefix = family.OwnerPrefix;
    WT_CHECK(Entry<TSetOwner>(family.Packer, prefix + "SetOwnerWindowEx")(window, nullptr));
    const int code = Pack(family, archive, scratch.Path("src"), name, window);
    Entry<TKillOwner>(family.Packer, prefix + "KillOwnerWindowEx")(window);
    seen = nullptr;
    DestroyWindow(window);
    WT_EQ(code, 0x8020);
    WT_EQ(progress.Begins, 1);
    WT_EQ(progress.Steps, 1);
    WT_EQ(progress.FileSize, static_cast<DWORD>(content.size()));
    WT_CHECK(progress.WriteSize > 0 && progress.WriteSize <= content.size());
    WT_CHECK(progress.Source.find("大きな表.txt") != std::string::npos ||
             progress.Dest.find("大きな表.txt") != std::string::npos);
    WT_CHECK(!wintest::FileExists(archive));
  }
}
