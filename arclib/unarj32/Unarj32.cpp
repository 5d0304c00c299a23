// The entries of UNARJ32J.DLL (reading only).
#include "archives/ArchiverDll.h"
#include "command/Entry.h"
#include "command/Exports.h"
#include "unarj32/ArjCommand.h"

// Passes the command line, output buffer and its size to arc::RunCommand with RunArjCommand as the
// handler; the window handle goes unused.
VXAPI int WINAPI Unarj(HWND, LPCSTR szCmdLine, LPSTR szOutput, DWORD dwSize) {
  return arc::RunCommand(szCmdLine, szOutput, dwSize, unarj32::RunArjCommand);
}

ARC_LISTING_ENTRIES(Unarj, unarj32::ListArj, unarj32::CheckArj)
