/*
 * Binds the CAB back-end to CAB32.DLL through named entries that are resolved in the library when
 * first needed, and builds its own command lines. Extract, Pack and MakeSfx each pick a command
 * ("-x", "-a", "-f") and pass through RunCommand. RunCommand builds the line with CommandLine,
 * stores it in CmdLine and hands it to CallCommand with the caller's window. OwnerWindow, set and
 * cleared by the owner-window calls, changes the switches CommandLine emits. FindNext and the
 * owner-window calls use their entry without loading the library, so they expect an earlier call
 * to have loaded it.
 */
#include "archivers/CAB32.h"

#include "archives/ArchiverLibrary.h"
#include "archives/Exceptions.h"
#include "archives/Utf8Command.h"
#include "platform/win32api.h"

namespace vx {

namespace {

// The text given to the library object for the case where CAB32.DLL cannot be loaded.
const char kMissingMessage[] = "CAB 形式書庫を扱うには CAB32.DLL が 必要です。";

TArchiverLibrary Cab32("CAB32.DLL", kMissingMessage);

TLibraryEntry<TArcCommandProc> Cab(Cab32, "Cab");
TLibraryEntry<TArcOpenArchiveProc> CabOpenArchive(Cab32, "CabOpenArchive");
TLibraryEntry<TArcCloseArchiveProc> CabCloseArchive(Cab32, "CabCloseArchive");
TLibraryEntry<TArcFindFirstProc> CabFindFirst(Cab32, "CabFindFirst");
TLibraryEntry<TArcFindNextProc> CabFindNext(Cab32, "CabFindNext");
TLibraryEntry<TArcCheckArchiveProc> CabCheckArchive(Cab32, "CabCheckArchive");
TLibraryEntry<TArcSetOwnerWindowExProc> CabSetOwnerWindowEx(Cab32, "CabSetOwnerWindowEx");
TLibraryEntry<TArcKillOwnerWindowExProc> CabKillOwnerWindowEx(Cab32, "CabKillOwnerWindowEx");

// The entry after loading the library when it is not loaded yet.
template <typename Proc>
Proc LoadedEntry(TLibraryEntry<Proc>& entry) {
  TCab32::LoadDLL();
  return entry.Get();
}

}  // namespace

TCab32::TCab32() { LoadDLL(); }

void TCab32::LoadDLL() { Cab32.Load(); }

// TryLoad rather than Load, so a missing library yields false instead of raising. Only then is the
// "Cab" entry asked about a UTF-8 switch.
bool TCab32::TakesTrueNames() { return Cab32.TryLoad() && HasUtf8Switch(Cab32.Handle(), "Cab"); }

// The library is freed first, then every entry forgets its address, so the next call looks each
// name up again after a fresh load.
void TCab32::FreeDLL() {
  Cab32.Free();
  Cab.Forget();
  CabOpenArchive.Forget();
  CabCloseArchive.Forget();
  CabFindFirst.Forget();
  CabFindNext.Forget();
  CabCheckArchive.Forget();
  CabSetOwnerWindowEx.Forget();
  CabKillOwnerWindowEx.Forget();
}

HARC TCab32::OpenArchive(HWND hWnd, const std::string& ArchiveName, DWORD Mode) {
  return LoadedEntry(CabOpenArchive)(hWnd, ExpandFileName(ArchiveName).c_str(), Mode);
}

int TCab32::FindFirst(HARC HArc, LPINDIVIDUALINFO SubInfo, const std::string& WildName) {
  return LoadedEntry(CabFindFirst)(HArc, WildName.c_str(), SubInfo);
}

// No load here: FindNext follows FindFirst, which has already gone through LoadedEntry.
int TCab32::FindNext(HARC HArc, LPINDIVIDUALINFO SubInfo) {
  return CabFindNext.Get()(HArc, SubInfo);
}

int TCab32::CloseArchive(HARC HArc) { return LoadedEntry(CabCloseArchive)(HArc); }

std::string TCab32::CommandLine(const std::string& Command, const std::string& ArchiveName,
                                const TArchiverOptions& Options, const std::string& Dir,
                                const TStringList* Files, bool UseResFile) const {
  TCmdOpt cmd;
  // Only c equal to 1 gives "-o". "-r" needs r above 0, "-j" needs x equal to 0 and "-q" needs ji
  // above 0. For example, c = 1, n = 0, r = 0, x = 0, ji = 0 and no owner window give "-o -j".
  if (Options.c == 1) cmd.Add("-o");
  // The library's own progress display is off when asked for, and while
  // progress goes to an owner window.
  if (Options.n > 0 || OwnerWindow != nullptr) cmd.Add("-i");
  if (Options.r > 0) cmd.Add("-r");
  if (Options.x == 0) cmd.Add("-j");
  if (Options.ji > 0) cmd.Add("-q");
  // User options come after the built switches, ahead of the archive, the directory and the file
  // list.
  cmd.Add(Options.UserOptions);
  AddArchiveAndDir(cmd, ArchiveName, Dir);
  AddFileList(cmd, Options, Files, UseResFile);
  // The command is placed in front of everything TCmdOpt gathered.
  return Command + cmd.Text;
}

int TCab32::RunCommand(HWND hWnd, const std::string& Command, const std::string& ArchiveName,
                       const TArchiverOptions& Options, const std::string& Dir,
                       const TStringList* Files, bool UseResFile, std::string& Output) {
  CmdLine = CommandLine(Command, ArchiveName, Options, Dir, Files, UseResFile);
  const TArcCommandProc command = LoadedEntry(Cab);
  return CallCommand(Cab32.Handle(), "Cab", command, hWnd, CmdLine, Output);
}

int TCab32::Extract(HWND hWnd, const std::string& ArchiveName, const TArchiverOptions& Options,
                    const std::string& Dir, const TStringList* Files, bool, std::string& Output) {
  // Only Extract makes the archive name absolute. The UseResFile argument is ignored here, and
  // Options.ResFileUsage decides instead.
  return RunCommand(hWnd, "-x", ExpandFileName(ArchiveName), Options, Dir, Files,
                    Options.ResFileUsage.Contains(ruOnUnpack), Output);
}

int TCab32::Pack(HWND hWnd, const std::string& ArchiveName, const TArchiverOptions& Options,
                 const std::string& BaseDir, const TStringList* Files, bool, std::string& Output) {
  return RunCommand(hWnd, "-a", ArchiveName, Options, BaseDir, Files,
                    Options.ResFileUsage.Contains(ruOnPack), Output);
}

int TCab32::MakeSfx(HWND hWnd, const std::string& ArchiveName, const TArchiverOptions& Options,
                    const std::string& Dir, std::string& Output) {
  // No file list and no response file: the command works on the archive and directory alone.
  return RunCommand(hWnd, "-f", ArchiveName, Options, Dir, nullptr, false, Output);
}

BOOL TCab32::CheckArchive(const std::string& ArchiveName, int Mode, int Flags) {
  return LoadedEntry(CabCheckArchive)(ArchiveName.c_str(), CheckArchiveMode(Mode, Flags));
}

// OwnerWindow is recorded whatever the library returns; CommandLine adds "-i" while it is set.
bool TCab32::SetOwnerWindowEx(HWND hWnd, void* Proc) {
  const BOOL result = CabSetOwnerWindowEx.Get()(hWnd, Proc);
  OwnerWindow = hWnd;
  return result != FALSE;
}

bool TCab32::KillOwnerWindowEx(HWND hWnd) {
  const BOOL result = CabKillOwnerWindowEx.Get()(hWnd);
  OwnerWindow = nullptr;
  return result != FALSE;
}

bool IsCabArchive(const std::string& FileName) {
  try {
    // LoadedEntry raises when the library is missing; catching everything turns that, and any
    // other failure, into false. A handle that did open is closed at once.
    const HARC archive =
        LoadedEntry(CabOpenArchive)(nullptr, ExpandFileName(FileName).c_str(), 0x00800002);
    if (archive != nullptr) LoadedEntry(CabCloseArchive)(archive);
    return archive != nullptr;
  } catch (...) {
    return false;
  }
}

}  // namespace vx
