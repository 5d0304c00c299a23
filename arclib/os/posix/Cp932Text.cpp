// The POSIX side of os/Cp932Text.h: glibc's iconv.
#include "os/Cp932Text.h"

#include <iconv.h>

namespace arc {

bool Cp932ToUtf8(const std::string& cp932, std::string& utf8) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // iconv takes a non-const input pointer, so it works on a copy.
  std::string in = cp932;
  // Each one- or two-byte code page 932 character becomes at most three UTF-8 bytes, so three
  // times the input bounds the result.
  std::string out(in.size() * 3 + 4, '\0');
  char* ip = in.data();
  size_t inLeft = in.size();
  char* op = out.data();
  size_t outLeft = out.size();
  const bool ok = iconv(cd, &ip, &inLeft, &op, &outLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (ok) utf8.assign(out.data(), out.size() - outLeft);
  return ok;
}

}  // namespace arc
