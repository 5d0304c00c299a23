// UTF-8 and code page 932 to and from UTF-16, the form of Windows' own
// file functions: what the Win32 side of the OS room converts through.
#pragma once

#include <string>

namespace arc::win32 {

// False when the text holds a byte sequence invalid in its encoding or a
// character the target cannot hold.
bool Utf8ToWide(const std::string& utf8, std::wstring& wide);
bool WideToUtf8(const std::wstring& wide, std::string& utf8);
bool Cp932ToWide(const std::string& cp932, std::wstring& wide);
bool WideToCp932(const std::wstring& wide, std::string& cp932);

// The path for the wide file functions; an empty string for a name that
// cannot be converted (errno EINVAL is then set).
std::wstring WidePath(const std::string& utf8Path);
// Sets errno from GetLastError() as the C runtime maps it, but for a
// sharing or lock violation (another program holds the file open): EBUSY,
// not EACCES.
void SetErrnoFromLastError();
// After a C runtime file function failed (with _doserrno cleared before
// it): the same EBUSY where the runtime said EACCES for a sharing or lock
// violation.
void TellInUseFromDenied();

}  // namespace arc::win32
