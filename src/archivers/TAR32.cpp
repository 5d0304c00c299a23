/*
 * Drives tar32.dll for three classes: TTar32, and TTgz32 and TBZ232 derived from it. They share
 * one library and one set of lazily resolved entries. Extract and Pack go through RunCommand,
 * which builds the line with CommandLine, stores it in CmdLine and calls the Tar entry through
 * CallCommand. CommandLine uses dynamic_cast on this to add the gzip or bzip2 switch for the
 * subclass. It also reads the OwnerWindow that SetOwnerWindowEx and KillOwnerWindowEx keep.
 * MakeSfx never calls the library; it joins a stub file to the archive.
 */
#include "archivers/TAR32.h"

#include "archives/ArchiverLibrary.h"
#include "archives/Exceptions.h"
#include "archives/Utf8Command.h"
#include "archives/Paths.h"
#include "archivers/SfxFiles.h"
#include "platform/win32api.h"

namespace vx {

namespace {

const char kMissingMessage[] = "tar/tgz/taz/bz2 形式書庫を扱うには tar32.dll が 必要です。";
const char kBz2SfxMessage[] = "BZ2 形式書庫は自己解凍形式にできません。";
const char kStubMessage[] = "tar/tgz 書庫からの自己解凍書庫の作成には kmtarsef.exe が必要です。";

TArchiverLibrary Tar32("tar32.dll", kMissingMessage);

TLibraryEntry<TArcCommandProc> Tar(Tar32, "Tar");
TLibraryEntry<TArcOpenArchiveProc> TarOpenArchive(Tar32, "TarOpenArchive");
TLibraryEntry<TArcCloseArchiveProc> TarCloseArchive(Tar32, "TarCloseArchive");
TLibraryEntry<TArcFindFirstProc> TarFindFirst(Tar32, "TarFindFirst");
TLibraryEntry<TArcFindNextProc> TarFindNext(Tar32, "TarFindNext");
TLibraryEntry<TArcCheckArchiveProc> TarCheckArchive(Tar32, "TarCheckArchive");
TLibraryEntry<TArcSetOwnerWindowExProc> TarSetOwnerWindowEx(Tar32, "TarSetOwnerWindowEx");
TLibraryEntry<TArcKillOwnerWindowExProc> TarKillOwnerWindowEx(Tar32, "TarKillOwnerWindowEx");
TLibraryEntry<TTarGetArchiveTypeProc> TarGetArchiveType(Tar32, "TarGetArchiveType");

// The entry after loading the library when it is not loaded yet.
template <typename Proc>
Proc LoadedEntry(TLibraryEntry<Proc>& entry) {
  TTar32::LoadDLL();
  return entry.Get();
}

}  // namespace

TTar32::TTar32() { LoadDLL(); }

void TTar32::LoadDLL() { Tar32.Load(); }

// Yields false when the library does not load. Otherwise HasUtf8Switch decides it from the Tar
// entry.
bool TTar32::TakesTrueNames() { return Tar32.TryLoad() && HasUtf8Switch(Tar32.Handle(), "Tar"); }

void TTar32::FreeDLL() {
  Tar32.Free();
  Tar.Forget();
  TarOpenArchive.Forget();
  TarCloseArchive.Forget();
  TarFindFirst.Forget();
  TarFindNext.Forget();
  TarCheckArchive.Forget();
  TarSetOwnerWindowEx.Forget();
  TarKillOwnerWindowEx.Forget();
  TarGetArchiveType.Forget();
}

HARC TTar32::OpenArchive(HWND hWnd, const std::string& ArchiveName, DWORD Mode) {
  return LoadedEntry(TarOpenArchive)(hWnd, ExpandFileName(ArchiveName).c_str(), Mode);
}

int TTar32::FindFirst(HARC HArc, LPINDIVIDUALINFO SubInfo, const std::string& WildName) {
  return LoadedEntry(TarFindFirst)(HArc, WildName.c_str(), SubInfo);
}

// Does not load the library; it relies on the earlier OpenArchive or FindFirst having done so.
int TTar32::FindNext(HARC HArc, LPINDIVIDUALINFO SubInfo) {
  return TarFindNext.Get()(HArc, SubInfo);
}

int TTar32::CloseArchive(HARC HArc) { return LoadedEntry(TarCloseArchive)(HArc); }

std::string TTar32::CommandLine(const std::string& Command, const std::string& ArchiveName,
                                const TArchiverOptions& Options, const std::string& Dir,
                                const TStringList* Files, bool UseResFile) const {
  TCmdOpt cmd;
  cmd.SeparateValue = true;
  // A positive a adds -AH and zero adds -I. A negative a adds neither switch.
  if (Options.a > 0) cmd.Add("-AH");
  if (Options.a == 0) cmd.Add("-I");
  // With an owner window the progress goes there; the library's own dialog
  // is switched off only without one.
  if (OwnerWindow == nullptr && Options.n > 0) cmd.Add("--display-dialog=0");
  if (Options.o > 0) cmd.Add("-g");
  // Both values are always passed as integers, whatever their sign.
  cmd.AddInt("-check-all-path=", Options.p);
  cmd.AddInt("-use-directory=", Options.x);
  // For a TTgz32 with jm 6, the switch is built from "z" and 6; a jm of 0 or below gives plain -z.
  // A TBZ232 does the same with "B". A plain TTar32 gets no compression switch.
  if (dynamic_cast<const TTgz32*>(this) != nullptr) {
    if (Options.jm >= 1)
      cmd.AddInt("z", Options.jm);
    else
      cmd.Add("-z");
  }
  if (dynamic_cast<const TBZ232*>(this) != nullptr) {
    if (Options.jm >= 1)
      cmd.AddInt("B", Options.jm);
    else
      cmd.Add("-B");
  }
  cmd.Add(Options.UserOptions);
  // An empty archive name leaves out the f switch entirely.
  if (!ArchiveName.empty()) cmd.AddName("f", ArchiveName);
  cmd.AddDir("o", Dir);
  AddFileList(cmd, Options, Files, UseResFile);
  return Command + cmd.Text;
}

int TTar32::RunCommand(HWND hWnd, const std::string& Command, const std::string& ArchiveName,
                       const TArchiverOptions& Options, const std::string& Dir,
                       const TStringList* Files, bool UseResFile, std::string& Output) {
  // CmdLine is set before the call, so it still holds the line if loading or the command raises.
  CmdLine = CommandLine(Command, ArchiveName, Options, Dir, Files, UseResFile);
  const TArcCommandProc command = LoadedEntry(Tar);
  const int result = CallCommand(Tar32.Handle(), "Tar", command, hWnd, CmdLine, Output);
  // The library's dialogs may have taken the focus from the caller's window.
  if (hWnd != nullptr) SetForegroundWindow(hWnd);
  return result;
}

int TTar32::Extract(HWND hWnd, const std::string& ArchiveName, const TArchiverOptions& Options,
                    const std::string& Dir, const TStringList* Files, bool, std::string& Output) {
  // The extract command is "x" and the pack command in Pack is "c". Each takes its response-file
  // choice from its own ResFileUsage flag.
  return RunCommand(hWnd, "x", ArchiveName, Options, Dir, Files,
                    Options.ResFileUsage.Contains(ruOnUnpack), Output);
}

int TTar32::Pack(HWND hWnd, const std::string& ArchiveName, const TArchiverOptions& Options,
                 const std::string& BaseDir, const TStringList* Files, bool, std::string& Output) {
  return RunCommand(hWnd, "c", ArchiveName, Options, BaseDir, Files,
                    Options.ResFileUsage.Contains(ruOnPack), Output);
}

int TTar32::MakeSfx(HWND, const std::string& ArchiveName, const TArchiverOptions&,
                    const std::string& Dir, std::string&) {
  // bzip2 archives are refused before any stub is searched for.
  if (dynamic_cast<const TBZ232*>(this) != nullptr) throw EArchiver(kBz2SfxMessage);
  const std::string stub = SearchStub("kmtarsef.exe");
  if (stub.empty()) throw EArchiver(kStubMessage);
  // For the archive C:\a\b.tgz and Dir D:\out, the program becomes D:\out\b.EXE. With an empty Dir
  // it stays C:\a\b.EXE.
  std::string program = ChangeFileExt(ArchiveName, ".EXE");
  if (!Dir.empty()) program = JoinPath(Dir, ExtractFileName(program));
  JoinStubAndArchive(stub, ArchiveName, program);
  // Always returns 0 once joining succeeds; hWnd, Options and Output are not used.
  return 0;
}

BOOL TTar32::CheckArchive(const std::string& ArchiveName, int Mode, int Flags) {
  return LoadedEntry(TarCheckArchive)(ArchiveName.c_str(), CheckArchiveMode(Mode, Flags));
}

bool TTar32::SetOwnerWindowEx(HWND hWnd, void* Proc) {
  const BOOL result = TarSetOwnerWindowEx.Get()(hWnd, Proc);
  // OwnerWindow is updated regardless of the library's answer, and CommandLine reads it for the
  // dialog switch.
  OwnerWindow = hWnd;
  return result != FALSE;
}

bool TTar32::KillOwnerWindowEx(HWND hWnd) {
  const BOOL result = TarKillOwnerWindowEx.Get()(hWnd);
  OwnerWindow = nullptr;
  return result != FALSE;
}

// The library's code 1 maps to atTar, 2 to 5 map to atTgz and 6 and 7 map to atBZ2. Any failure to
// load the library or find the entry is caught as atNone.
TArchiverType DetectTarArchiveType(const std::string& FileName) {
  try {
    switch (LoadedEntry(TarGetArchiveType)(FileName.c_str())) {
      case 1:
        return atTar;
      case 2:
      case 3:
      case 4:
      case 5:
        return atTgz;
      case 6:
      case 7:
        return atBZ2;
      default:
        return atNone;
    }
  } catch (...) {
    return atNone;
  }
}

}  // namespace vx
