// The Win32 side of os/Cp932Text.h: through UTF-16, with Windows' tables.
#include "os/Cp932Text.h"

#include "os/win32/Wide.h"

namespace arc {

bool Cp932ToUtf8(const std::string& cp932, std::string& utf8) {
  std::wstring wide;
  return win32::Cp932ToWide(cp932, wide) && win32::WideToUtf8(wide, utf8);
}

}  // namespace arc
