/*
 * Steps through library strings one character at a time, using code page 932 lead bytes or, while
 * the shared UTF-8 flag is set, UTF-8 lead bytes. Separator replacement, splitting, upper-casing
 * and cutting touch only single-byte characters, so no multibyte character is altered or split.
 * One relaxed atomic flag serves the whole library.
 */
#include "text/Cp932.h"

#include <atomic>

namespace arc {

namespace {

std::atomic<bool>& Utf8Flag() {
  // A function-local static gives one flag, initialised on first use.
  static std::atomic<bool> flag{false};
  return flag;
}

// Calls fn(offset, length) for each character.
template <typename Fn>
void ForEachChar(const std::string& text, Fn fn) {
  for (size_t i = 0; i < text.size();) {
    const size_t n = CharLength(text, i);
    fn(i, n);
    i += n;
  }
}

std::string ReplaceSeparators(const std::string& text, char from, char to) {
  std::string out = text;
  ForEachChar(text, [&](size_t i, size_t n) {
    // The n == 1 test leaves a 0x5C trail byte of a double-byte character untouched.
    if (n == 1 && out[i] == from) out[i] = to;
  });
  return out;
}

}  // namespace

bool Utf8Strings() { return Utf8Flag().load(std::memory_order_relaxed); }
void SetUtf8Strings(bool on) { Utf8Flag().store(on, std::memory_order_relaxed); }

size_t CharLength(const std::string& text, size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  size_t n = 1;
  if (Utf8Strings())
    n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  else if (IsLeadByte(c))
    n = 2;
  // A length running past the end counts as 1, so "A\x82" gives 1 at offset 1 and a lone trailing
  // lead byte stands alone.
  return i + n <= text.size() ? n : 1;
}

bool EndsWithSeparator(const std::string& text) {
  bool last = false;
  ForEachChar(text, [&](size_t i, size_t n) { last = n == 1 && (text[i] == '\\' || text[i] == '/'); });
  return last;
}

std::vector<std::string> SplitPath(const std::string& text) {
  std::vector<std::string> parts(1);
  // Empty text gives one empty part, and a leading, trailing or doubled separator gives an empty
  // part.
  ForEachChar(text, [&](size_t i, size_t n) {
    if (n == 1 && (text[i] == '\\' || text[i] == '/'))
      parts.emplace_back();
    else
      parts.back().append(text, i, n);
  });
  return parts;
}

std::string WithSlashes(const std::string& text) { return ReplaceSeparators(text, '\\', '/'); }
std::string WithBackslashes(const std::string& text) { return ReplaceSeparators(text, '/', '\\'); }

std::string UpperAscii(const std::string& text) {
  std::string out = text;
  ForEachChar(text, [&](size_t i, size_t n) {
    if (n == 1 && out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
  });
  return out;
}

size_t SafeCut(const std::string& text, size_t limit) {
  size_t cut = 0;
  ForEachChar(text, [&](size_t i, size_t n) {
    // For "a" and a two-byte character with limit 2, that character ends at 3, so cut stays 1.
    if (i + n <= limit) cut = i + n;
  });
  return cut;
}

}  // namespace arc
