// The entries of tar32.dll.
#include "archives/ArchiverDll.h"
#include "command/Entry.h"
#include "command/Exports.h"
#include "os/WinNames.h"
#include "tar32/TarCommand.h"

VXAPI int WINAPI Tar(HWND, LPCSTR szCmdLine, LPSTR szOutput, DWORD dwSize) {
  // tar32::RunTarCommand packs for "c", extracts for "x", and lists for any other command.
  return arc::RunCommand(szCmdLine, szOutput, dwSize, tar32::RunTarCommand);
}

ARC_LISTING_ENTRIES(Tar, tar32::ListTar, tar32::CheckTar)
ARC_SIZE_EX_ENTRIES(Tar)
ARC_UNICODE_MODE_ENTRY(Tar)

VXAPI int WINAPI TarGetArchiveType(LPCSTR szFileName) {
  return arc::Guarded(0, [&] {
    std::string posix;
    // A null name, or one with no POSIX path, answers 0.
    if (szFileName == nullptr || !arc::PosixPathOf(szFileName, posix)) return 0;
    return tar32::TarArchiveType(posix);
  });
}
