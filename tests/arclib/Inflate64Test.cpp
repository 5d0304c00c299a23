// The Deflate64 decoder on streams written bit by bit, for what 7-Zip's
// encoder does not emit: length code 285 with its 16 extra bits, matches
// 65536 bytes back, and the ways a stream can be damaged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zip/Inflate64.h"

namespace {

// Bits least significant first; Huffman codes most significant bit first.
class Bits {
 public:
  // Writes `count` bits of value, least significant first, as deflate packs header fields and
  // extra bits.
  void Put(uint32_t value, unsigned count) {
    for (unsigned i = 0; i < count; ++i) Bit((value >> i) & 1);
  }
  // Huffman codes go most significant bit first, so Code(0b110, 3) writes 1, 1, 0.
  void Code(uint32_t code, unsigned length) {
    for (unsigned i = length; i-- > 0;) Bit((code >> i) & 1);
  }
  // Codes of the fixed Huffman block.
  void Literal(unsigned symbol) {
    // The fixed table: literals 0–143 take 8 bits from 0x30, 144–255 take 9 bits from 0x190,
    // 256–279 take 7 bits from 0, and 280–287 take 8 bits from 0xC0. For example, 'a' (97) gives
    // 0x91, and 285 gives 0xC5.
    if (symbol < 144) Code(0x30 + symbol, 8);
    else if (symbol < 256) Code(0x190 + symbol - 144, 9);
    else if (symbol < 280) Code(symbol - 256, 7);
    else Code(0xC0 + symbol - 280, 8);
  }
  void Distance(unsigned code) { Code(code, 5); }
  // Pads with zero bits to the byte boundary that a stored block's length needs.
  void Align() {
    while (used_ != 0) Bit(0);
  }
  void Byte(unsigned char b) { Put(b, 8); }
  const std::string& Data() const { return bytes_; }

 private:
  // A new byte is started whenever the previous one is full, and each bit is ORed in at position
  // used_.
  void Bit(unsigned b) {
    if (used_ == 0) bytes_.push_back(0);
    bytes_.back() = static_cast<char>(bytes_.back() | (b << used_));
    used_ = (used_ + 1) % 8;
  }
  std::string bytes_;
  unsigned used_ = 0;
};

// The header bits are followed by LEN and its one's complement NLEN. Data longer than 65535 bytes
// would be cut by the 16-bit fields.
void Stored(Bits& bits, const std::string& data, bool last) {
  bits.Put(last ? 1 : 0, 1);
  bits.Put(0, 2);
  bits.Align();
  bits.Put(static_cast<uint32_t>(data.size()), 16);
  bits.Put(static_cast<uint32_t>(~data.size()) & 0xFFFF, 16);
  for (char c : data) bits.Byte(static_cast<unsigned char>(c));
}

// Decodes in pieces of `piece` bytes; the error's text when it throws.
std::string Decode(const std::string& stream, std::string& out, uint64_t limit, size_t piece = 7) {
  size_t at = 0;
  out.clear();
  try {
    const uint64_t n = zip::Inflate64(
        [&](const unsigned char** data) {
          *data = reinterpret_cast<const unsigned char*>(stream.data()) + at;
          const size_t k = std::min(piece, stream.size() - at);
          at += k;
          return k;
        },
        [&](const unsigned char* data, size_t size) { out.append(reinterpret_cast<const char*>(data), size); }, limit);
    EXPECT_EQ(n, out.size());
    return "";
  } catch (const zip::Inflate64Error& e) {
    return e.what();
  }
}

std::string Pattern(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
  return s;
}

// Deflate64's code 285 gives length 3 plus 16 extra bits, from 3 up to 65538. Distance code 0 is
// one back, so the match repeats 'a' `length` times.
TEST(Inflate64, LengthCode285TakesSixteenExtraBits) {
  for (uint32_t length : {3u, 258u, 259u, 65538u}) {
    Bits bits;
    // The block header BFINAL 1 and BTYPE 01 (fixed codes) are written in that order.
    bits.Put(1, 1);  // final, fixed codes
    bits.Put(1, 2);
    bits.Literal('a');
    bits.Literal(285);
    bits.Put(length - 3, 16);
    bits.Distance(0);  // one back
    bits.Literal('b');
    bits.Literal(256);
    std::string out;
    ASSERT_EQ(Decode(bits.Data(), out, 1 << 20), "") << length;
    EXPECT_EQ(out, "a" + std::string(length, 'a') + "b") << length;
  }
}

TEST(Inflate64, DistanceCodes30And31ReachTheWholeWindow) {
  const std::string history = Pattern(70000);
  Bits bits;
  // A stored block holds at most 65535 bytes, so the 70000-byte history goes in as 65535 + 4465.
  Stored(bits, history.substr(0, 65535), false);
  Stored(bits, history.substr(65535), false);
  bits.Put(1, 1);
  bits.Put(1, 2);
  // 65536 back (code 31, all extra bits set), then 32769 back (code 30).
  bits.Literal(284);
  // Code 284 has base 227, and 227 + 31 = 258.
  bits.Put(31, 5);  // length 258
  // Distance code 31 has base 49153, and 49153 + 16383 = 65536. Code 30 with zero extra bits is
  // 32769.
  bits.Distance(31);
  bits.Put(16383, 14);
  // Code 265 has base 11 and one extra bit, here 0.
  bits.Literal(265);
  bits.Put(0, 1);  // length 11
  bits.Distance(30);
  bits.Put(0, 14);
  bits.Literal(256);
  std::string expected = history;
  // The expected output is built byte by byte, the way the decoder copies, so overlapping matches
  // come out the same.
  for (int i = 0; i < 258; ++i) expected += expected[expected.size() - 65536];
  for (int i = 0; i < 11; ++i) expected += expected[expected.size() - 32769];
  // Piece sizes of 1, 7 and 65536 bytes split the input at different points, so bit reads and
  // stored blocks cross input boundaries. The limit is exactly the expected size.
  for (size_t piece : {size_t{1}, size_t{7}, size_t{1} << 16}) {
    std::string out;
    ASSERT_EQ(Decode(bits.Data(), out, expected.size(), piece), "") << piece;
    EXPECT_TRUE(out == expected) << piece;
  }
}

TEST(Inflate64, DamageIsAnError) {
  struct Case {
    const char* name;
    std::string stream;
    uint64_t limit;
    const char* error;
  };
  Bits backBeyond;  // a match before the first byte
  backBeyond.Put(1, 1);
  backBeyond.Put(1, 2);
  backBeyond.Literal('a');
  backBeyond.Literal(257);
  // Distance code 1 is two back, but only one byte has been written.
  backBeyond.Distance(1);  // two back
  backBeyond.Literal(256);
  Bits unknownType;
  unknownType.Put(1, 1);
  unknownType.Put(3, 2);
  Bits badStored;
  badStored.Put(1, 1);
  badStored.Put(0, 2);
  badStored.Align();
  badStored.Put(5, 16);
  // NLEN equals LEN instead of its complement.
  badStored.Put(5, 16);
  Bits notFinal;  // a sound block, then the data ends
  Stored(notFinal, "hello", false);
  Bits symbol286;
  symbol286.Put(1, 1);
  symbol286.Put(1, 2);
  symbol286.Literal(286);
  Bits longer;
  Stored(longer, "hello world", true);
  // HLIT 0, HDIST 0 and HCLEN 15 give 19 code-length codes, each 1 bit long, while only two 1-bit
  // codes can exist.
  Bits overSubscribed;  // dynamic: all 19 code-length codes 1 bit long
  overSubscribed.Put(1, 1);
  overSubscribed.Put(2, 2);
  overSubscribed.Put(0, 5);
  overSubscribed.Put(0, 5);
  overSubscribed.Put(15, 4);
  for (int i = 0; i < 19; ++i) overSubscribed.Put(1, 3);
  std::string cut = longer.Data();
  cut.resize(cut.size() - 3);
  const std::vector<Case> cases = {
      {"back beyond the start", backBeyond.Data(), 100, "reaches back before the start"},
      {"block type 3", unknownType.Data(), 100, "unknown type"},
      {"stored length", badStored.Data(), 100, "stored block's length"},
      {"no final block", notFinal.Data(), 100, "ends before its last block"},
      {"cut inside a stored block", cut, 100, "ends before its last block"},
      {"literal/length 286", symbol286.Data(), 100, "invalid length code"},
      {"more than the limit", longer.Data(), 10, "more data than the recorded size"},
      {"over-subscribed code", overSubscribed.Data(), 100, "over-subscribed"},
      {"nothing at all", "", 100, "ends before its last block"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_NE(Decode(c.stream, out, c.limit).find(c.error), std::string::npos) << c.name;
  }
  std::string out;
  // The size limit itself is allowed: 11 bytes under a limit of 11 succeed, where a limit of 10
  // failed.
  EXPECT_EQ(Decode(longer.Data(), out, 11), "") << "exactly the limit";
  EXPECT_EQ(out, "hello world");
}

}  // namespace
