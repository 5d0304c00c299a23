/*
 * Helpers the Windows test cases share, all resolved from the build folder that holds the test
 * programs. TScratch owns a temporary folder per case. UseArchivers or UseRealArchivers copy
 * libraries into that folder and point library lookup at it. ArchiverCalls then parses the log the
 * recording libraries write to the file the environment variable names.
 */
#include "TestEnv.h"

#include <windows.h>

#include "WinTest.h"

namespace wintest {

namespace {

// Drops the last character, then keeps everything up to and including the last remaining
// backslash: "C:\b\tests\" gives "C:\b\".
std::string BuildFolder() {
  // Test programs live in <build>/tests.
  std::string folder = ProgramFolder();
  folder.pop_back();
  return folder.substr(0, folder.find_last_of('\\') + 1);
}


// Empty when the variable is unset; UseArchivers sets it to the scratch's archivers.log.
std::string LogPath() {
  char value[MAX_PATH] = {};
  GetEnvironmentVariableA("VXTEST_ARCLOG", value, MAX_PATH);
  return value;
}

}  // namespace

// Depth first, so each folder is already empty when RemoveDirectoryA reaches it. A folder that
// does not exist makes both calls fail quietly.
void RemoveTree(const std::string& Folder) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((Folder + "\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = data.cFileName;
      if (name == "." || name == "..") continue;
      const std::string path = Folder + "\\" + name;
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        RemoveTree(path);
      } else {
        // Clears read-only, without which DeleteFileA refuses the file.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(find, &data));
    FindClose(find);
  }
  RemoveDirectoryA(Folder.c_str());
}

void WriteFileBytes(const std::string& Path, const std::string& Bytes) {
  HANDLE file = CreateFileA(Path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  WT_ASSERT(file != INVALID_HANDLE_VALUE);
  DWORD written = 0;
  const BOOL ok = WriteFile(file, Bytes.data(), static_cast<DWORD>(Bytes.size()), &written, nullptr);
  // Closed before the assert, so a failed write does not leave the handle open.
  CloseHandle(file);
  WT_ASSERT(ok && written == Bytes.size());
}

TScratch::TScratch() {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  // Named only by the process id, so every TScratch in this process uses the same root; clearing
  // it first removes whatever an earlier one left.
  FRoot = std::string(temp) + "vxwintest-" + std::to_string(GetCurrentProcessId());
  RemoveTree(FRoot);
  CreateDirectoryA(FRoot.c_str(), nullptr);
}

TScratch::~TScratch() {
  // Leaves the folder first, because Windows will not remove a directory that is the current one.
  SetCurrentDirectoryA(BinFolder().c_str());
  RemoveTree(FRoot);
}

std::string TScratch::Path(const std::string& Name) const { return Name.empty() ? FRoot : FRoot + "\\" + Name; }

std::string TScratch::MakeFile(const std::string& Name, const std::string& Content) {
  const std::string path = Path(Name);
  // The parent must exist: MakeFile("sfx\\a.txt") needs sfx made beforehand, or the assert fails.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  WT_ASSERT(file != INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, Content.data(), static_cast<DWORD>(Content.size()), &written, nullptr);
  CloseHandle(file);
  return path;
}

std::string TScratch::MakeFolder(const std::string& Name) {
  const std::string path = Path(Name);
  CreateDirectoryA(path.c_str(), nullptr);
  return path;
}

void UseArchivers(const TScratch& Scratch, const std::vector<std::string>& Files) {
  const std::string folder = Scratch.Path("archivers");
  // Both UseArchivers and UseRealArchivers use the same archivers folder; an existing folder is
  // reused.
  CreateDirectoryA(folder.c_str(), nullptr);
  for (const std::string& file : Files)
    WT_ASSERT(CopyFileA((BuildFolder() + "testlibs\\" + file).c_str(), (folder + "\\" + file).c_str(), FALSE));
  WT_ASSERT(SetDllDirectoryA(folder.c_str()));
  // Later ArchiverCalls read this log.
  SetEnvironmentVariableA("VXTEST_ARCLOG", Scratch.Path("archivers.log").c_str());
}

std::string RealArchiverFolder(const TScratch& Scratch) { return Scratch.Path("archivers"); }

void UseRealArchivers(const TScratch& Scratch) {
  const std::string folder = RealArchiverFolder(Scratch);
  CreateDirectoryA(folder.c_str(), nullptr);
  for (const char* file : {"UNLHA32.DLL", "ZIP32J.DLL", "UNZIP32.DLL", "CAB32.DLL", "tar32.dll"}) {
    const std::string built = BinFolder() + "\\" + file;
    // A missing library skips the whole case, naming the file.
    if (!FileExists(built)) WT_SKIP(built + " is not built");
    WT_ASSERT(CopyFileA(built.c_str(), (folder + "\\" + file).c_str(), FALSE));
  }
  // The self-extractor stubs this build has.
  for (const char* stub : {"lhasfx.dat", "cabsfx.dat", "sfx32gui.dat"}) {
    const std::string built = BinFolder() + "\\" + stub;
    // Stubs are optional: only those present are copied.
    if (FileExists(built)) WT_ASSERT(CopyFileA(built.c_str(), (folder + "\\" + stub).c_str(), FALSE));
  }
  WT_ASSERT(SetDllDirectoryA(folder.c_str()));
  // 32768 characters is the largest value an environment variable can hold.
  char path[32768] = {};
  GetEnvironmentVariableA("PATH", path, sizeof path);
  // Prepending puts the copies first on the search path.
  SetEnvironmentVariableA("PATH", (folder + ";" + path).c_str());
}

std::vector<TArchiverCall> ArchiverCalls() {
  std::vector<TArchiverCall> calls;
  const std::string log = ReadFileBytes(LogPath());
  std::size_t pos = 0;
  // Lines end in CRLF. Each is Library, Entry and Text, then an optional Window, separated by
  // tabs. "ZIP32J.DLL\tZip\t-a x\tvisible" gives Window "visible"; without the third tab Window is
  // empty. A line with fewer than two tabs is skipped.
  while (pos < log.size()) {
    std::size_t end = log.find("\r\n", pos);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(pos, end - pos);
    pos = end + 2;
    const std::size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) continue;
    const std::size_t tab3 = line.find('\t', tab2 + 1);
    const std::string text = line.substr(tab2 + 1, tab3 == std::string::npos ? std::string::npos : tab3 - tab2 - 1);
    const std::string window = tab3 == std::string::npos ? std::string() : line.substr(tab3 + 1);
    calls.push_back({line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1), text, window});
  }
  return calls;
}

std::vector<TArchiverCall> ArchiverCallsOf(const std::string& Entry) {
  std::vector<TArchiverCall> calls;
  for (const TArchiverCall& call : ArchiverCalls())
    if (call.Entry == Entry) calls.push_back(call);
  return calls;
}

std::string ReadFileBytes(const std::string& Path) {
  // Sharing write and delete lets the file be read while another handle still holds it open, as
  // the log may be.
  HANDLE file = CreateFileA(Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  std::string content(GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &read, nullptr);
  CloseHandle(file);
  // Trimmed to what was actually read.
  content.resize(read);
  return content;
}

bool FileExists(const std::string& Path) { return GetFileAttributesA(Path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string BinFolder() { return BuildFolder() + "bin"; }

std::string ScreenshotFolder() {
  const std::string folder = BuildFolder() + "screenshots";
  // Created on every call; a folder that already exists is kept.
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

std::string AttachmentFolder() {
  const std::string folder = BuildFolder() + "wine-attachments";
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

}  // namespace wintest
