// The entries of CAB32.DLL.
#include "archives/ArchiverDll.h"
#include "cab32/CabCommand.h"
#include "command/Entry.h"
#include "command/Exports.h"

// Hands the command line and output buffer to arc::RunCommand, together with the cabinet command
// handler.
VXAPI int WINAPI Cab(HWND, LPCSTR szCmdLine, LPSTR szOutput, DWORD dwSize) {
  return arc::RunCommand(szCmdLine, szOutput, dwSize, cab32::RunCabCommand);
}

ARC_LISTING_ENTRIES(Cab, cab32::ListCab, cab32::CheckCab)
ARC_UNICODE_MODE_ENTRY(Cab)
