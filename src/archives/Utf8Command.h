// Command lines that hold a name code page 932 cannot (a character of the
// module's text carried as a mark, platform/ForeignChars.h): a library that
// has the family's UTF-8 switch, "<Prefix>SetUnicodeMode", takes the whole
// line in UTF-8 while the switch is on and reports in UTF-8; one without it
// never sees such a line.
#pragma once

#include <string>

#include "archives/ArchiverDll.h"
#include "platform/win32api.h"

namespace vx {

// Whether the loaded library has the UTF-8 switch.
bool HasUtf8Switch(HMODULE Library, const char* Prefix);

// Calls the command entry as the back-ends do, a line with a true name in
// UTF-8 through the switch, which is off again afterwards; the report comes
// back in the module's text. Raises EArchiver, before the library runs, for
// such a line when the library lacks the switch.
int CallCommand(HMODULE Library, const char* Prefix, TArcCommandProc Command, HWND hWnd,
                const std::string& CmdLine, std::string& Output);

// True while a command runs with the switch on: the names the library
// reports (progress) are UTF-8 then.
bool CommandInUtf8();
// A name the library reported, in the module's text.
std::string ReportedName(const std::string& Name);

}  // namespace vx
