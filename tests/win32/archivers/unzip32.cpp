// Recording stand-in for UNZIP32.DLL.
#define LIBRARY_NAME "UNZIP32.DLL"
#include "Recorder.h"

// UnZip logs its command line, makes any archive named there unless VXTEST_ARCRESULT is nonzero,
// and returns that code.
COMMAND_ENTRY(UnZip)
OPEN_ENTRY(UnZipOpenArchive)
CLOSE_ENTRY(UnZipCloseArchive)
FINDFIRST_ENTRY(UnZipFindFirst)
FINDNEXT_ENTRY(UnZipFindNext)
CHECK_ENTRY(UnZipCheckArchive)
SETOWNER_ENTRY(UnZipSetOwnerWindowEx)
KILLOWNER_ENTRY(UnZipKillOwnerWindowEx)
GETOWNER_ENTRY(UnZipGetOwnerWindow)
