/*
 * Decodes a Deflate64 stream in three layers: BitInput pulls bits least significant first from the
 * source's pieces, Huffman turns those bits into symbols through one lookup table per code, and
 * Decoder walks the blocks and writes literals and matches into a ring that is handed to the sink
 * in pieces. The ring keeps at least the last 64 KiB of output for matches to reach back into, and
 * the output not yet handed on stays at or below 64 KiB. The recorded size is a hard limit that is
 * checked before any byte is written. A stream cut short shows up as the zero padding that
 * BitInput counts.
 */
#include "zip/Inflate64.h"

#include <algorithm>
#include <array>
#include <vector>

namespace zip {

namespace {

constexpr unsigned kMaxCodeLength = 15;
constexpr size_t kWindow = 1 << 16;          // the farthest a match reaches back
constexpr size_t kRing = 2 * kWindow;        // history plus output not yet handed on
constexpr unsigned kLiteralCodes = 288, kDistanceCodes = 32, kLengthCodes = 19;

// Lengths of codes 257..285 and distances of codes 0..31: base and extra bits.
constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 3};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};
// Codes 30 and 31 with 14 extra bits reach 49153 + 16383 = 65536, exactly kWindow, so no distance
// reaches further back than the ring keeps behind pending output.
constexpr std::array<uint32_t, 32> kDistanceBase = {
    1,    2,    3,    4,    5,    7,     9,     13,    17,    25,    33,    49,    65,    97,    129,   193,
    257,  385,  513,  769,  1025, 1537,  2049,  3073,  4097,  6145,  8193,  12289, 16385, 24577, 32769, 49153};
constexpr std::array<uint8_t, 32> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,  6,
                                                    7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
// The order in which the code-length code's lengths are sent.
constexpr std::array<uint8_t, kLengthCodes> kLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};

// Bits least significant first, from the source's pieces. Past the end of
// the data zeros come in, counted, so that a stream cut short is told.
class BitInput {
 public:
  explicit BitInput(const Inflate64Source& source) : source_(source) {}

  // Answers the next n bits without consuming them. n is at most 16 here, and a refill that starts
  // short leaves at least 48 bits, so one refill is enough.
  uint32_t Peek(unsigned n) {
    if (count_ < n) Refill();
    return static_cast<uint32_t>(bits_ & ((uint64_t{1} << n) - 1));
  }
  void Drop(unsigned n) {
    bits_ >>= n;
    count_ -= n;
  }
  uint32_t Take(unsigned n) {
    const uint32_t v = Peek(n);
    Drop(n);
    return v;
  }
  // Every refill adds whole bytes, so count_ modulo 8 is exactly the unread rest of the byte
  // already begun; dropping it aligns to the next byte, as stored blocks need.
  void ToByteBoundary() { Drop(count_ % 8); }
  // Whether bits were taken from beyond the end of the data.
  bool Overrun() const { return padding_ * 8 > count_; }

 private:
  // The fast path runs only while the current piece holds 8 or more bytes, so it never crosses
  // pieces. n = (63 - count_) / 8 keeps the total within 63 bits so the shift fits; with count_
  // 10, n is 6, adding 48 bits for 58 in all.
  void Refill() {
    if (left_ >= 8) {
      // Whole bytes up to 56 bits at once, little-endian.
      const unsigned n = (63 - count_) / 8;
      uint64_t word = 0;
      for (unsigned i = 0; i < n; ++i) word |= uint64_t{next_[i]} << (8 * i);
      bits_ |= word << count_;
      count_ += 8 * n;
      next_ += n;
      left_ -= n;
      return;
    }
    // The slow path takes one byte at a time across piece boundaries until more than 56 bits are
    // held. Once the source answers 0 it is not asked again, and zero bytes are appended instead
    // and counted, with at most 16 before the stream is refused.
    while (count_ <= 56) {
      uint64_t byte = 0;
      if (left_ == 0 && !atEnd_) {
        left_ = source_(&next_);
        atEnd_ = left_ == 0;
      }
      if (left_ > 0) {
        byte = *next_++;
        --left_;
      } else if (++padding_ > 16) {
        // Far more bits wanted than the data holds.
        throw Inflate64Error("the data ends before its last block");
      }
      bits_ |= byte << count_;
      count_ += 8;
    }
  }

  const Inflate64Source& source_;
  const unsigned char* next_ = nullptr;
  size_t left_ = 0;
  bool atEnd_ = false;
  uint64_t bits_ = 0;
  unsigned count_ = 0;
  unsigned padding_ = 0;
};

// A canonical Huffman code as one table indexed by the next `bits` input
// bits: each entry holds the symbol and its code length (0: no code).
class Huffman {
 public:
  // Counts codes per length, ignoring length 0 (symbols without a code), and sizes the table by
  // the longest length present, with at least 1 bit.
  void Build(const uint8_t* lengths, unsigned symbols) {
    std::array<unsigned, kMaxCodeLength + 1> count{};
    for (unsigned s = 0; s < symbols; ++s) ++count[lengths[s]];
    count[0] = 0;
    bits_ = 1;
    for (unsigned len = 1; len <= kMaxCodeLength; ++len)
      if (count[len] != 0) bits_ = len;
    // More codes of a length than the shorter ones leave room for: no code.
    int room = 1;
    // room is the number of codes of the current length still free, doubling at each length. Three
    // codes of length 1 give 2 - 3 = -1 and are refused; two give 0 and leave nothing for longer
    // lengths.
    for (unsigned len = 1; len <= kMaxCodeLength; ++len) {
      room = room * 2 - static_cast<int>(count[len]);
      if (room < 0) throw Inflate64Error("a Huffman code is over-subscribed");
    }
    std::array<unsigned, kMaxCodeLength + 2> next{};
    // next[len] becomes the first canonical code of each length. For lengths {2,1,3,3}: next[2] =
    // (0+1)<<1 = 2 and next[3] = (2+1)<<1 = 6, so the symbols get the codes 10, 0, 110 and 111.
    for (unsigned len = 1; len <= kMaxCodeLength; ++len) next[len + 1] = (next[len] + count[len]) << 1;
    // An incomplete code leaves entries empty; reaching one is damage.
    table_.assign(size_t{1} << bits_, 0);
    for (unsigned s = 0; s < symbols; ++s) {
      const unsigned len = lengths[s];
      if (len == 0) continue;
      const unsigned code = next[len]++;
      unsigned reversed = 0;
      // Codes are defined most significant bit first but arrive least significant first, so each
      // code is bit-reversed to index the table.
      for (unsigned i = 0; i < len; ++i) reversed |= ((code >> i) & 1u) << (len - 1 - i);
      // Only the low len bits of an index belong to this code; the higher bits are whatever
      // follows. The entry is therefore repeated every 2^len slots, with the symbol above 4 bits
      // that hold the length (at most 15).
      for (size_t at = reversed; at < table_.size(); at += size_t{1} << len) table_[at] = (s << 4) | len;
    }
  }

  // Peeks the table's full width, which near the end may include padding zeros, and drops only the
  // code's own length; callers catch padding through Overrun.
  unsigned Decode(BitInput& in) const {
    const uint32_t entry = table_[in.Peek(bits_)];
    const unsigned len = entry & 0xF;
    if (len == 0) throw Inflate64Error("an invalid Huffman code");
    in.Drop(len);
    return entry >> 4;
  }

 private:
  unsigned bits_ = 1;
  std::vector<uint32_t> table_;
};

class Decoder {
 public:
  Decoder(const Inflate64Source& source, const Inflate64Sink& sink, uint64_t limit)
      : in_(source), sink_(sink), limit_(limit), ring_(kRing) {}

  // Each block opens with a last-block bit and two type bits. Overrun is checked after the header
  // and after each block, so a stream whose padding was read as real bits is refused. Output still
  // pending in the ring reaches the sink only through the final Flush.
  uint64_t Run() {
    for (bool last = false; !last;) {
      last = in_.Take(1) != 0;
      const uint32_t type = in_.Take(2);
      if (in_.Overrun()) throw Inflate64Error("the data ends before its last block");
      switch (type) {
        case 0:
          Stored();
          break;
        case 1:
          Fixed();
          break;
        case 2:
          Dynamic();
          break;
        default:
          throw Inflate64Error("a block of unknown type");
      }
      if (in_.Overrun()) throw Inflate64Error("the data ends before its last block");
    }
    Flush();
    return total_;
  }

 private:
  // The limit is checked before the write, so output stops at exactly limit_ bytes. Flushing as
  // soon as 64 KiB are pending keeps pending output plus 64 KiB of history within the 128 KiB
  // ring.
  void Put(unsigned char byte) {
    if (total_ == limit_) throw Inflate64Error("more data than the recorded size");
    ring_[total_ % kRing] = byte;
    if (++total_ - flushed_ == kWindow) Flush();
  }

  // A match: byte by byte, since it may overlap what it writes.
  void Copy(uint32_t distance, uint32_t length) {
    // limit_ - total_ cannot wrap, because total_ never passes limit_.
    if (length > limit_ - total_) throw Inflate64Error("more data than the recorded size");
    while (length > 0) {
      // As far as neither end wraps round the ring nor the output is due.
      const uint64_t room = std::min<uint64_t>({kRing - total_ % kRing, kRing - (total_ - distance) % kRing,
                                                kWindow - (total_ - flushed_), length});
      unsigned char* to = &ring_[total_ % kRing];
      const unsigned char* from = &ring_[(total_ - distance) % kRing];
      // This is a forward byte copy. When distance is smaller than room, the source overlaps bytes
      // just written, so a distance of 1 repeats one byte across the whole length, as matches
      // require.
      for (uint64_t i = 0; i < room; ++i) to[i] = from[i];
      total_ += room;
      length -= static_cast<uint32_t>(room);
      if (total_ - flushed_ == kWindow) Flush();
    }
  }

  // The pending range may wrap the ring's end, so it goes to the sink in at most two pieces.
  void Flush() {
    while (flushed_ < total_) {
      const size_t at = flushed_ % kRing;
      const size_t n = static_cast<size_t>(std::min<uint64_t>(total_ - flushed_, kRing - at));
      sink_(ring_.data() + at, n);
      flushed_ += n;
    }
  }

  // After alignment come LEN and its one's complement, 16 bits each; a LEN of 5 must be followed
  // by 0xFFFA. The bytes then go through Put one by one, so the limit holds.
  void Stored() {
    in_.ToByteBoundary();
    const uint32_t length = in_.Take(16);
    if ((in_.Take(16) ^ 0xFFFF) != length) throw Inflate64Error("a stored block's length is damaged");
    for (uint32_t i = 0; i < length; ++i) Put(static_cast<unsigned char>(in_.Take(8)));
  }

  void Fixed() {
    // The fixed codes are built at the first fixed block and reused for every later one within
    // this Decoder.
    if (!fixedBuilt_) {
      std::array<uint8_t, kLiteralCodes> lengths{};
      // Literal/length lengths are 8, 9, 7 and 8 by range. All 32 distance codes get length 5,
      // including 30 and 31.
      for (unsigned s = 0; s < kLiteralCodes; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
      fixedLiterals_.Build(lengths.data(), kLiteralCodes);
      std::array<uint8_t, kDistanceCodes> distances;
      distances.fill(5);
      fixedDistances_.Build(distances.data(), kDistanceCodes);
      fixedBuilt_ = true;
    }
    Codes(fixedLiterals_, fixedDistances_);
  }

  void Dynamic() {
    // The header counts are HLIT + 257 (up to 288, checked), HDIST + 1 (at most 32 from 5 bits)
    // and HCLEN + 4 (at most 19).
    const unsigned literals = in_.Take(5) + 257, distances = in_.Take(5) + 1, lengthCodes = in_.Take(4) + 4;
    if (literals > kLiteralCodes) throw Inflate64Error("too many literal/length codes");
    std::array<uint8_t, kLengthCodes> codeLengths{};
    // Code-length lengths that are not sent stay 0, meaning those symbols have no code.
    for (unsigned i = 0; i < lengthCodes; ++i) codeLengths[kLengthOrder[i]] = static_cast<uint8_t>(in_.Take(3));
    Huffman lengthCode;
    lengthCode.Build(codeLengths.data(), kLengthCodes);
    // Literal and distance lengths share one array because a repeat may run from the literal
    // lengths into the distance lengths.
    std::array<uint8_t, kLiteralCodes + kDistanceCodes> lengths{};
    for (unsigned n = 0; n < literals + distances;) {
      const unsigned symbol = lengthCode.Decode(in_);
      if (symbol < 16) {
        lengths[n++] = static_cast<uint8_t>(symbol);
        continue;
      }
      unsigned repeat = 0;
      uint8_t value = 0;
      // Symbol 16 repeats the previous length 3 to 6 times, 17 writes 3 to 10 zeros, and 18, the
      // only other symbol a 19-symbol code yields, writes 11 to 138 zeros.
      if (symbol == 16) {
        if (n == 0) throw Inflate64Error("a repeat of no code length");
        value = lengths[n - 1];
        repeat = 3 + in_.Take(2);
      } else if (symbol == 17) {
        repeat = 3 + in_.Take(3);
      } else {
        repeat = 11 + in_.Take(7);
      }
      // With 290 lengths expected and 285 already set, a repeat of 11 would reach 296 and is
      // refused.
      if (n + repeat > literals + distances) throw Inflate64Error("code lengths run past their count");
      while (repeat-- > 0) lengths[n++] = value;
    }
    Huffman literalCode, distanceCode;
    literalCode.Build(lengths.data(), literals);
    distanceCode.Build(lengths.data() + literals, distances);
    Codes(literalCode, distanceCode);
  }

  // Decodes until symbol 256. A length symbol indexes the tables by l = symbol - 257: symbol 266
  // gives l 9, base 13 and 1 extra bit, so a length of 13 or 14. The distance code has at most 32
  // symbols, so d stays within the tables.
  void Codes(const Huffman& literals, const Huffman& distances) {
    for (;;) {
      const unsigned symbol = literals.Decode(in_);
      if (symbol < 256) {
        Put(static_cast<unsigned char>(symbol));
        continue;
      }
      if (symbol == 256) return;
      if (symbol > 285) throw Inflate64Error("an invalid length code");
      const unsigned l = symbol - 257;
      const uint32_t length = kLengthBase[l] + in_.Take(kLengthExtra[l]);
      const unsigned d = distances.Decode(in_);
      const uint32_t distance = kDistanceBase[d] + in_.Take(kDistanceExtra[d]);
      // A match may reach back at most to the first byte of output.
      if (distance > total_) throw Inflate64Error("a match reaches back before the start");
      if (in_.Overrun()) throw Inflate64Error("the data ends before its last block");
      Copy(distance, length);
    }
  }

  BitInput in_;
  const Inflate64Sink& sink_;
  const uint64_t limit_;
  // Holds twice the window: 64 KiB of history behind up to 64 KiB of pending output.
  std::vector<unsigned char> ring_;
  // total_ counts bytes decoded and flushed_ counts bytes handed to the sink; their difference
  // stays at or below kWindow.
  uint64_t total_ = 0, flushed_ = 0;
  bool fixedBuilt_ = false;
  Huffman fixedLiterals_, fixedDistances_;
};

}  // namespace

// Each call builds a fresh Decoder, so no window or code tables carry over between streams.
uint64_t Inflate64(const Inflate64Source& source, const Inflate64Sink& sink, uint64_t limit) {
  return Decoder(source, sink, limit).Run();
}

}  // namespace zip
