// The Deflate64 decoder on any bytes: it ends (output bounded by its
// limit), and whatever it decodes it decodes alike when the input comes a
// byte at a time, as when it comes whole.
#include <cstdlib>
#include <string>

#include "zip/Inflate64.h"

namespace {

bool Decode(const uint8_t* data, size_t size, size_t piece, std::string& out) {
  size_t at = 0;
  try {
    zip::Inflate64(
        [&](const unsigned char** next) {
          *next = data + at;
          const size_t n = std::min(piece, size - at);
          at += n;
          return n;
        },
        [&](const unsigned char* p, size_t n) { out.append(reinterpret_cast<const char*>(p), n); }, 1 << 20);
    return true;
  } catch (const zip::Inflate64Error&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string whole, bytewise;
  const bool a = Decode(data, size, size, whole);
  const bool b = Decode(data, size, 1, bytewise);
  if (a != b || (a && whole != bytewise)) std::abort();
  return 0;
}
