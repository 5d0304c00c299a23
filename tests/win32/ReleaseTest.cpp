// The release package installed as its readme tells a user to install it
// (scripts/wine-release.sh unpacks it and lays it out): this program stands
// in for the mail client in the client's folder, VxArc.dll is in the
// plug-in folder below it, and the archiver libraries and their stubs from
// the package's archivers folder lie beside the program, where the system
// finds them first. Every case attaches through the real dialog with
// nothing of the build tree: five formats with files dropped one by one
// and as a whole folder, and the self-extracting LHA and ZIP programs,
// which are then run as the recipient runs them, with -y into a folder and
// through their window. The attachments land in <install>\wine-attachments
// for scripts/check-wine-attachments.py.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>

#include "ChildProgram.h"
#include "RealAttach.h"
#include "TestEnv.h"
#include "UiDriver.h"
#include "WinTest.h"

using namespace wintest;

namespace {

TInstallation Installed() { return {ProgramFolder() + "plugins\\VxArc.dll"}; }

// Starts Program as the shell starts a double-clicked one (no standard
// handles, nothing inherited), calls Drive with its process id while it
// runs, and waits for its end; its exit code, or 3 when it did not end in
// time (it is then stopped).
DWORD DoubleClick(const std::string& Program, const std::function<void(DWORD)>& Drive) {
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::string command = "\"" + Program + "\"";
  const std::string folder = Program.substr(0, Program.find_last_of('\\'));
  WT_ASSERT(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi));
  DWORD code = 3;
  try {
    Drive(pi.dwProcessId);
  } catch (...) {
    TerminateProcess(pi.hProcess, 3);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    throw;
  }
  if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0) {
    GetExitCodeProcess(pi.hProcess, &code);
  } else {
    std::printf("%s did not end within 60 s after its last box: stopped\n", Program.c_str());
    TerminateProcess(pi.hProcess, 3);
    WaitForSingleObject(pi.hProcess, 10000);
  }
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return code;
}

// The attached self-extracting program, received into a folder of its own
// and double-clicked: its window unpacks beside it on 解凍, says how many
// files it wrote (the folder is not opened) and ends with 0; the folder
// then holds the program and exactly the files that were attached.
void RunThroughItsWindow(const char* Case) {
  TScratch scratch;
  const std::string folder = scratch.MakeFolder("受信");
  const std::string program = folder + "\\見積.exe";
  WriteFileBytes(program, ReadFileBytes(AttachmentFolder() + "\\" + Case + ".exe"));
  const DWORD code = DoubleClick(program, [](DWORD Process) {
    const HWND window = WaitWindowOf(Process, "見積.exe - 自己解凍", 60000);
    const HWND unpack = FindChild(window, "解凍", "Button");
    WT_ASSERT(unpack != nullptr);
    WT_ASSERT(WaitFor([&] { return IsWindowEnabled(unpack) != FALSE; }, 60000));
    PostClick(unpack);
    const HWND done = WaitWindowOf(Process, "見積.exe", 60000);
    const HWND no = FindChild(done, "いいえ(&N)", "Button");
    WT_ASSERT(no != nullptr);
    PostClick(no);
  });
  WT_EQ(code, 0ul);
  TFileTree got = FilesUnder(folder);
  got.erase("見積.exe");
  const TFileTree expected = ExpectedFiles(TMode::DroppedFiles);
  WT_EQ(NamesOf(got), NamesOf(expected));
  WT_CHECK(got == expected);
}

}  // namespace

WT_TEST(InstalledLhaDroppedFiles) { AttachWithRealLibrary("InstalledLhaDroppedFiles", kLha, TMode::DroppedFiles, false, Installed()); }
WT_TEST(InstalledZipDroppedFiles) { AttachWithRealLibrary("InstalledZipDroppedFiles", kZip, TMode::DroppedFiles, false, Installed()); }
WT_TEST(InstalledCabDroppedFiles) { AttachWithRealLibrary("InstalledCabDroppedFiles", kCab, TMode::DroppedFiles, false, Installed()); }
WT_TEST(InstalledTgzDroppedFiles) { AttachWithRealLibrary("InstalledTgzDroppedFiles", kTgz, TMode::DroppedFiles, false, Installed()); }
WT_TEST(InstalledBz2DroppedFiles) { AttachWithRealLibrary("InstalledBz2DroppedFiles", kBz2, TMode::DroppedFiles, false, Installed()); }
WT_TEST(InstalledLhaWholeFolder) { AttachWithRealLibrary("InstalledLhaWholeFolder", kLha, TMode::WholeFolder, false, Installed()); }
WT_TEST(InstalledZipWholeFolder) { AttachWithRealLibrary("InstalledZipWholeFolder", kZip, TMode::WholeFolder, false, Installed()); }
WT_TEST(InstalledCabWholeFolder) { AttachWithRealLibrary("InstalledCabWholeFolder", kCab, TMode::WholeFolder, false, Installed()); }
WT_TEST(InstalledTgzWholeFolder) { AttachWithRealLibrary("InstalledTgzWholeFolder", kTgz, TMode::WholeFolder, false, Installed()); }
WT_TEST(InstalledBz2WholeFolder) { AttachWithRealLibrary("InstalledBz2WholeFolder", kBz2, TMode::WholeFolder, false, Installed()); }

WT_TEST(InstalledLhaSelfExtracting) {
  AttachWithRealLibrary("InstalledLhaSelfExtracting", kLha, TMode::DroppedFiles, true, Installed());
  RunThroughItsWindow("InstalledLhaSelfExtracting");
}
WT_TEST(InstalledZipSelfExtracting) {
  AttachWithRealLibrary("InstalledZipSelfExtracting", kZip, TMode::DroppedFiles, true, Installed());
  RunThroughItsWindow("InstalledZipSelfExtracting");
}
