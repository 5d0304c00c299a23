// The entries of UNRAR32.DLL (reading only).
#include "archives/ArchiverDll.h"
#include "command/Entry.h"
#include "command/Exports.h"
#include "unrar32/RarCommand.h"

// The window handle is not used; the command goes to arc::RunCommand with RunRarCommand as the
// handler.
VXAPI int WINAPI Unrar(HWND, LPCSTR szCmdLine, LPSTR szOutput, DWORD dwSize) {
  return arc::RunCommand(szCmdLine, szOutput, dwSize, unrar32::RunRarCommand);
}

// Listing reads headers through ListRar; checking runs every member through CheckRar.
ARC_LISTING_ENTRIES(Unrar, unrar32::ListRar, unrar32::CheckRar)
ARC_SIZE_EX_ENTRIES(Unrar)
