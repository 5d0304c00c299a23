// Code page 932 text services and the conversions to and from UTF-8.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/ForeignChars.h"

#include "platform/posix/Internal.h"
#include "platform/posix/vxposix.h"

namespace {

// Lets the plain conversions below skip iconv when no byte is 0x80 or above; an empty string
// counts as ASCII and is passed through as is.
bool IsAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// One conversion descriptor per direction and thread, opened on first use:
// opening one costs far more than a short conversion.
class Converter {
 public:
  // iconv_open gives (iconv_t)-1 on failure, which ok() tests, so a failed descriptor is never
  // converted with or closed.
  Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }

  // False on any byte sequence that has no counterpart.
  bool Run(const std::string& in, std::string& out) {
    if (!ok()) return false;
    // The descriptor is reused across calls on its thread, so any shift state left by an earlier
    // call is cleared first.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    // There is one iconv call with no retry on a full buffer, so this buffer of four bytes per
    // input byte plus four must hold the whole result; for example, 3 input bytes get a 16-byte
    // buffer.
    std::string result(in.size() * 4 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = result.data();
    size_t dstLeft = result.size();
    const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    // Any error, or input left unconverted, fails the whole conversion and leaves out untouched.
    if (rc == static_cast<size_t>(-1) || srcLeft != 0) return false;
    // Trims the buffer to the bytes actually written.
    result.resize(result.size() - dstLeft);
    out = std::move(result);
    return true;
  }

 private:
  iconv_t cd;
};

inline unsigned char Fold(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

}  // namespace

namespace vxposix {

namespace {

// ASCII is the same in both and needs no conversion.
bool PlainCp932ToUtf8(const std::string& in, std::string& out) {
  if (IsAscii(in)) {
    out = in;
    return true;
  }
  // Each thread gets its own descriptor, opened on its first non-ASCII call; if opening fails,
  // every later call on that thread returns false.
  thread_local Converter converter("UTF-8", "CP932");
  return converter.Run(in, out);
}

bool PlainUtf8ToCp932(const std::string& in, std::string& out) {
  if (IsAscii(in)) {
    out = in;
    return true;
  }
  thread_local Converter converter("CP932", "UTF-8");
  return converter.Run(in, out);
}

}  // namespace

// A mark (platform/ForeignChars.h) becomes its character again.
bool Cp932ToUtf8(const std::string& in, std::string& out) {
  if (!vxtext::HoldsForeign(in)) return PlainCp932ToUtf8(in, out);
  std::string result;
  size_t i = 0;
  while (i < in.size()) {
    char32_t c;
    // A well-formed mark at i is decoded back to its character, appended as UTF-8, and
    // kForeignLength bytes are skipped.
    if (vxtext::ReadForeign(in, i, c)) {
      if (!vxtext::AppendUtf8(result, c)) return false;
      i += vxtext::kForeignLength;
      continue;
    }
    // A mark byte that ReadForeign did not accept is a broken mark, and the whole input is
    // refused.
    if (in[i] == vxtext::kForeignMark) return false;
    // The plain run reaches up to the next mark or, when find gives npos, to the end, and is
    // converted in one call.
    const size_t end = std::min(in.find(vxtext::kForeignMark, i), in.size());
    std::string run;
    if (!PlainCp932ToUtf8(in.substr(i, end - i), run)) return false;
    result += run;
    i = end;
  }
  out = std::move(result);
  return true;
}

// A character without an exact code page 932 form becomes a mark, never a
// look-alike; false only for bytes that are no UTF-8.
bool Utf8ToCp932(const std::string& in, std::string& out) {
  std::string whole, back;
  // The whole-string result is kept only if it holds no mark byte and converts back to exactly the
  // input; otherwise a character may have gone to a look-alike, or the output could be read back
  // as a mark.
  if (PlainUtf8ToCp932(in, whole) && whole.find(vxtext::kForeignMark) == std::string::npos &&
      PlainCp932ToUtf8(whole, back) && back == in) {
    out = std::move(whole);
    return true;
  }
  // Slow path: each UTF-8 character passes the same round-trip test on its own, and one that fails
  // becomes a mark.
  std::string result;
  for (size_t i = 0; i < in.size();) {
    char32_t c;
    const size_t n = vxtext::ReadUtf8(in, i, c);
    // ReadUtf8 gives 0 for bytes that are not UTF-8, which is the only way this function returns
    // false.
    if (n == 0) return false;
    std::string one, back;
    if (PlainUtf8ToCp932(in.substr(i, n), one) && one.find(vxtext::kForeignMark) == std::string::npos &&
        PlainCp932ToUtf8(one, back) && back == in.substr(i, n))
      result += one;
    else
      vxtext::AppendForeign(result, c);
    i += n;
  }
  out = std::move(result);
  return true;
}

namespace detail {

// Only single-byte ASCII letters fold; the result is the difference of the first differing bytes,
// so "abc" against "ABD" gives 'C' - 'D' = -1.
int CompareNoCase(const char* a, const char* b) {
  auto pa = reinterpret_cast<const unsigned char*>(a);
  auto pb = reinterpret_cast<const unsigned char*>(b);
  for (;;) {
    const unsigned char ca = *pa, cb = *pb;
    // When either string ends, the terminators are compared, so a prefix sorts before the longer
    // string.
    if (ca == 0 || cb == 0) return static_cast<int>(ca) - static_cast<int>(cb);
    if (IsLead(ca) && pa[1] != 0) {
      // A double-byte character compares as its two bytes, unfolded.
      if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
      if (pa[1] != pb[1]) return static_cast<int>(pa[1]) - static_cast<int>(pb[1]);
      pa += 2;
      pb += 2;
      continue;
    }
    const unsigned char fa = Fold(ca), fb = Fold(cb);
    if (fa != fb) return static_cast<int>(fa) - static_cast<int>(fb);
    ++pa;
    ++pb;
  }
}

// Walks by character, so a 0x5C trail byte of a double-byte character is not taken for a
// backslash; last ends on the start of the final character.
bool EndsWithSeparator(const std::string& path) {
  size_t last = std::string::npos;
  for (size_t i = 0; i < path.size(); i += (IsLead(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) ? 2 : 1)
    last = i;
  return last != std::string::npos && (path[last] == '\\' || path[last] == '/');
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CompareNoCase(a.c_str(), b.c_str()) == 0;
}

}  // namespace detail
}  // namespace vxposix

using vxposix::detail::IsLead;

VXAPI BOOL WINAPI IsDBCSLeadByte(BYTE TestChar) { return IsLead(TestChar) ? TRUE : FALSE; }

VXAPI LPSTR WINAPI CharNextA(LPCSTR lpsz) {
  if (lpsz == nullptr || *lpsz == '\0') return const_cast<LPSTR>(lpsz);
  if (IsLead(static_cast<unsigned char>(*lpsz)) && lpsz[1] != '\0') return const_cast<LPSTR>(lpsz + 2);
  return const_cast<LPSTR>(lpsz + 1);
}

// Lead and trail bytes cannot be told apart walking backwards, so this walks forward from the
// start. The next == p test stops at the terminator.
VXAPI LPSTR WINAPI CharPrevA(LPCSTR lpszStart, LPCSTR lpszCurrent) {
  if (lpszStart == nullptr || lpszCurrent <= lpszStart) return const_cast<LPSTR>(lpszStart);
  LPCSTR p = lpszStart;
  for (;;) {
    LPCSTR next = CharNextA(p);
    if (next >= lpszCurrent || next == p) return const_cast<LPSTR>(p);
    p = next;
  }
}

// Null strings compare as empty, and the result is clamped to -1, 0 or 1.
VXAPI int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2) {
  const int r = vxposix::detail::CompareNoCase(lpString1 ? lpString1 : "", lpString2 ? lpString2 : "");
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}
