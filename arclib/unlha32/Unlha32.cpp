// The entries of UNLHA32.DLL.
#include "archives/ArchiverDll.h"
#include "command/Entry.h"
#include "command/Exports.h"
#include "command/Listing.h"
#include "unlha32/LhaCommand.h"

// The window handle is not used; the command line and output buffer go to arc::RunCommand with
// RunLhaCommand as the handler.
VXAPI int WINAPI Unlha(HWND, LPCSTR szCmdLine, LPSTR szOutput, DWORD dwSize) {
  return arc::RunCommand(szCmdLine, szOutput, dwSize, unlha32::RunLhaCommand);
}

// Listing reads every member header through ListLha; checking decodes every member that is not a
// directory through CheckLha.
ARC_LISTING_ENTRIES(Unlha, unlha32::ListLha, unlha32::CheckLha)

ARC_SIZE_EX_ENTRIES(Unlha)
