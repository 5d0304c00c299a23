// The module's text is code page 932. A character that code page 932 has
// no exact equivalent for (é, 𠮷, 한, 😀 ...) is carried in it as a mark:
// the byte 0xFD, which is never part of a code page 932 character, and the
// character's code point as six upper-case hexadecimal digits. The text of
// a file name then stays one byte string that every rule of the core can
// split, join and compare, and the system's edges (file calls, views, the
// libraries' UTF-8 command lines) turn the mark back into the character,
// so that the name still names that file and no other.
#pragma once

#include <cstddef>
#include <string>

namespace vxtext {

constexpr char kForeignMark = '\xFD';
constexpr std::size_t kForeignLength = 7;

// Whether the text holds a character that code page 932 lacks.
inline bool HoldsForeign(const std::string& Text) { return Text.find(kForeignMark) != std::string::npos; }

inline void AppendForeign(std::string& Text, char32_t CodePoint) {
  static const char kDigits[] = "0123456789ABCDEF";
  Text += kForeignMark;
  for (int shift = 20; shift >= 0; shift -= 4) Text += kDigits[(CodePoint >> shift) & 0xF];
}

// The code point of the mark at Text[At]; false when no whole mark is there.
inline bool ReadForeign(const std::string& Text, std::size_t At, char32_t& CodePoint) {
  if (At + kForeignLength > Text.size() || Text[At] != kForeignMark) return false;
  char32_t value = 0;
  for (std::size_t i = At + 1; i < At + kForeignLength; ++i) {
    const char c = Text[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    value = value << 4 | static_cast<char32_t>(digit);
  }
  if (value > 0x10FFFF) return false;
  CodePoint = value;
  return true;
}

// UTF-8 of one code point; false for a surrogate, which UTF-8 cannot hold.
inline bool AppendUtf8(std::string& Out, char32_t C) {
  if (C >= 0xD800 && C <= 0xDFFF) return false;
  if (C < 0x80) {
    Out += static_cast<char>(C);
  } else if (C < 0x800) {
    Out += static_cast<char>(0xC0 | (C >> 6));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  } else if (C < 0x10000) {
    Out += static_cast<char>(0xE0 | (C >> 12));
    Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (C >> 18));
    Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  }
  return true;
}

// The length of the UTF-8 sequence at Text[At] and its code point; 0 when
// the bytes there are no well-formed sequence.
inline std::size_t ReadUtf8(const std::string& Text, std::size_t At, char32_t& C) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(Text[i]); };
  const unsigned char c = b(At);
  std::size_t n;
  char32_t value;
  if (c < 0x80) {
    C = c;
    return 1;
  } else if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    value = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    value = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    value = c & 0x07;
  } else {
    return 0;
  }
  if (At + n > Text.size()) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((b(At + i) & 0xC0) != 0x80) return 0;
    value = value << 6 | (b(At + i) & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are no characters.
  if ((n == 3 && value < 0x800) || (n == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
      (value >= 0xD800 && value <= 0xDFFF))
    return 0;
  C = value;
  return n;
}

}  // namespace vxtext
