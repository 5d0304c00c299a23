#include "tar32/SparseMap.h"

#include <algorithm>

#include "archives/ArchiverDll.h"
#include "command/Failure.h"
#include "os/WinNames.h"
#include "tar32/TarBlocks.h"

namespace tar32 {

namespace {

// A map longer than this (some four million pieces) is not read.
constexpr uint64_t kLargestMap = 64ull << 20;

bool Decimal(const std::string& text, uint64_t& value) {
  if (text.empty() || text.size() > 19) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

}  // namespace

void CheckSparseMap10(const SparseRecords& records, uint64_t dataSize, const std::string& shownName,
                      const std::function<int(uint64_t)>& byteAt) {
  const auto fail = [&](const std::string& why) {
    throw arc::Failure(ARCERR_HEADER_BROKEN,
                       "the archive is damaged: the sparse map of " + arc::Cp932ForReport(shownName) + " " + why);
  };
  uint64_t at = 0;
  const auto number = [&]() {
    std::string digits;
    for (;;) {
      if (at >= dataSize || at >= kLargestMap) fail("runs past the member's data");
      const int c = byteAt(at++);
      if (c < 0) fail("is cut short");
      if (c == '\n') break;
      digits += static_cast<char>(c);
      if (digits.size() > 19) break;
    }
    uint64_t value = 0;
    if (!Decimal(digits, value)) fail("is not a list of numbers");
    return value;
  };
  const uint64_t count = number();
  uint64_t end = 0, data = 0;
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t offset = number();
    const uint64_t length = number();
    if (offset < end) fail("has pieces out of order or overlapping");
    if (offset > UINT64_MAX - length) fail("is not a list of numbers");
    if (length > dataSize - data) fail("gives more data than the member holds");
    end = offset + length;
    data += length;
  }
  const uint64_t mapSize = TarPadded(at);
  if (mapSize > dataSize || data != dataSize - mapSize)
    fail("gives " + std::to_string(data) + " bytes of data where the member holds " +
         std::to_string(dataSize - std::min(mapSize, dataSize)));
  uint64_t realSize = 0;
  if (!Decimal(records.realsize.empty() ? records.size : records.realsize, realSize))
    fail("comes without a readable file size");
  if (end != realSize)
    fail("ends at byte " + std::to_string(end) + " where the file's size is " + std::to_string(realSize));
}

}  // namespace tar32
