// Deflate64 (ZIP method 9, "enhanced deflate"), decoded from PKWARE's
// application note: the deflate block format with a 64 KiB window, length
// code 285 meaning 3 plus 16 extra bits (lengths up to 65538) instead of
// 258, and distance codes 30 and 31 (bases 32769 and 49153, 14 extra bits).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace zip {

// Compressed bytes in pieces: points *data at the next piece and answers
// its length, 0 at the end of the data.
using Inflate64Source = std::function<size_t(const unsigned char** data)>;
using Inflate64Sink = std::function<void(const unsigned char* data, size_t size)>;

// Damaged or cut-short data; what() says which.
class Inflate64Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Decodes one stream up to the end of its final block, handing the output
// to sink in pieces, and answers its length. Throws Inflate64Error for
// damaged data, for data that ends before the final block, and as soon as
// the output would pass `limit` bytes.
uint64_t Inflate64(const Inflate64Source& source, const Inflate64Sink& sink, uint64_t limit);

}  // namespace zip
