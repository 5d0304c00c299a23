#include "LhaWriter.h"

#include <algorithm>
#include <vector>

#include "Crc16.h"
#include "Lh5Encoder.h"
#include "LhaHeader.h"
#include "LhaReader.h"

namespace lha {

namespace {

constexpr size_t kChunk = 1 << 16;
// Compressed output ahead of the input it stands for, beyond which a member
// is taken to be incompressible and stored at once.
constexpr size_t kGiveUpExcess = 1 << 18;
// From this expected size on a header carries 64-bit sizes: the margin
// below 4 GiB lets a file that grows a little while it is read still fit.
constexpr uint64_t kSizes64From = 0xF0000000u;

const char* MethodId(Method method) {
  return method == Method::Lh7 ? "-lh7-" : method == Method::Lh6 ? "-lh6-" : "-lh5-";
}

std::unique_ptr<detail::Lh5Encoder> MakeEncoder(Method method) {
  const int dicBits = method == Method::Lh7 ? 16 : method == Method::Lh6 ? 15 : 13;
  return std::make_unique<detail::Lh5Encoder>(detail::Lh5Params{}, dicBits);
}

// Compresses data from its start. Compressed bytes reach `emit` only while
// they are no more than the input they stand for, so that a member stored
// instead overwrites every one of them. *shrunk tells whether the member is
// to be kept compressed (its *packed bytes all emitted) or stored (what
// emit got is to be dropped). Both writing paths use this one loop, so
// that they make the same choice of the same bytes.
template <typename Emit>
Result Compress(detail::Lh5Encoder& encoder, ByteSource& data, uint64_t limit, std::vector<uint8_t>& chunk,
                Emit emit, bool* shrunk, uint64_t* total, uint64_t* packed, uint16_t* crc) {
  encoder.Reset();
  uint64_t read = 0, sent = 0;
  uint16_t c = 0;
  auto drain = [&](uint64_t allowed) {
    std::vector<uint8_t>& bytes = encoder.Out().Bytes();
    const size_t take = static_cast<size_t>(std::min<uint64_t>(bytes.size(), allowed));
    if (take == 0) return true;
    if (!emit(bytes.data(), take)) return false;
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
    sent += take;
    return true;
  };
  *shrunk = false;
  if (!data.Seek(0)) return Result::ReadError;
  for (;;) {
    const std::ptrdiff_t n = data.Read(chunk.data(), chunk.size());
    if (n < 0) return Result::ReadError;
    if (n == 0) break;
    read += static_cast<uint64_t>(n);
    if (read > limit) return Result::TooLarge;
    c = Crc16Update(c, chunk.data(), static_cast<size_t>(n));
    encoder.Write(chunk.data(), static_cast<size_t>(n));
    const uint64_t consumed = encoder.Consumed();
    if (!drain(consumed > sent ? consumed - sent : 0)) return Result::WriteError;
    if (encoder.Out().Bytes().size() > kGiveUpExcess) return Result::Ok;  // stored
  }
  encoder.Finish();
  const uint64_t size = sent + encoder.Out().Bytes().size();
  if (size >= read) return Result::Ok;  // stored
  if (!drain(UINT64_MAX)) return Result::WriteError;
  *shrunk = true;
  *total = read;
  *packed = size;
  *crc = c;
  return Result::Ok;
}

}  // namespace

MemberPacker::MemberPacker(const WriterOptions& options) : options_(options), chunk_(kChunk) {}

MemberPacker::~MemberPacker() = default;

Result MemberPacker::Pack(const MemberInfo& info, std::span<const uint8_t> input, PackedMember* out) {
  out->info = info;
  out->data.clear();
  out->stored = true;
  if (!options_.storeOnly) {
    if (!encoder_) encoder_ = MakeEncoder(options_.method);
    MemorySource source(input);
    bool shrunk = false;
    uint64_t total = 0, packed = 0;
    uint16_t crc = 0;
    const Result r = Compress(
        *encoder_, source, UINT64_MAX, chunk_,
        [out](const uint8_t* p, size_t n) {
          out->data.insert(out->data.end(), p, p + n);
          return true;
        },
        &shrunk, &total, &packed, &crc);
    if (r != Result::Ok) return r;
    if (shrunk) {
      out->stored = false;
      out->originalSize = total;
      out->crc16 = crc;
      return Result::Ok;
    }
  }
  out->data.assign(input.begin(), input.end());
  out->originalSize = input.size();
  out->crc16 = Crc16Update(0, input.data(), input.size());
  return Result::Ok;
}

LhaWriter::LhaWriter(ByteSink& sink, const WriterOptions& options)
    : sink_(sink), options_(options), chunk_(kChunk) {}

LhaWriter::~LhaWriter() = default;

Result LhaWriter::Fail(Result r) {
  broken_ = true;
  return r;
}

bool LhaWriter::Write(const uint8_t* data, size_t size) {
  if (!sink_.Write(data, size)) return false;
  pos_ += size;
  return true;
}

// Copies the source as it is from its start; the CRC and the size come from
// what was actually read.
Result LhaWriter::StoreFrom(ByteSource& data, uint64_t limit, uint64_t* size, uint16_t* crc) {
  if (!data.Seek(0)) return Result::ReadError;
  std::vector<uint8_t>& chunk = chunk_;
  uint64_t total = 0;
  uint16_t c = 0;
  for (;;) {
    const std::ptrdiff_t n = data.Read(chunk.data(), chunk.size());
    if (n < 0) return Result::ReadError;
    if (n == 0) break;
    total += static_cast<uint64_t>(n);
    if (total > limit) return Result::TooLarge;
    c = Crc16Update(c, chunk.data(), static_cast<size_t>(n));
    if (!Write(chunk.data(), static_cast<size_t>(n))) return Result::WriteError;
  }
  *size = total;
  *crc = c;
  return Result::Ok;
}

Result LhaWriter::AddMember(const MemberInfo& info, std::span<const uint8_t> data,
                            AddResult* result) {
  MemorySource source(data);
  return AddMember(info, source, result);
}

Result LhaWriter::Fields(const MemberInfo& info, detail::Level2Fields* f) const {
  if (!detail::SplitPath(info.name, &f->parts)) return Result::BadName;
  if (!info.directory) {
    if (!options_.sizes64 && info.expectedSize > UINT32_MAX) return Result::TooLarge;
    f->sizes64 = options_.sizes64 && info.expectedSize >= kSizes64From;
  }
  f->directory = info.directory;
  f->unixTime = info.unixTime;
  f->dosAttributes = info.directory ? static_cast<uint8_t>(info.dosAttributes | 0x10) : info.dosAttributes;
  f->unixMode = info.unixMode;
  f->osId = options_.osId;
  std::copy_n(info.directory ? "-lhd-" : MethodId(options_.method), 5, f->method);
  return Result::Ok;
}

void LhaWriter::Done(const detail::Level2Fields& f, uint64_t headerOffset, AddResult* result) const {
  if (!result) return;
  result->method.assign(f.method, 5);
  result->originalSize = f.originalSize;
  result->compressedSize = f.compressedSize;
  result->crc16 = f.crc16;
  result->headerOffset = headerOffset;
}

Result LhaWriter::AddMember(const MemberInfo& info, ByteSource& data, AddResult* result) {
  if (broken_ || finished_) return Result::BadState;
  detail::Level2Fields f;
  if (const Result r = Fields(info, &f); r != Result::Ok) return r;
  const uint64_t limit = f.sizes64 ? UINT64_MAX : UINT32_MAX;
  std::vector<uint8_t> header = detail::BuildLevel2Header(f);
  if (header.empty()) return Result::BadName;

  // The header goes first as a placeholder and is rewritten once sizes and
  // CRC are known; its length does not change.
  const uint64_t headerOffset = pos_;
  if (!Write(header.data(), header.size())) return Fail(Result::WriteError);
  const uint64_t dataOffset = pos_;

  bool stored = options_.storeOnly;
  if (!info.directory && !stored) {
    if (!encoder_) encoder_ = MakeEncoder(options_.method);
    bool shrunk = false;
    const Result r = Compress(
        *encoder_, data, limit, chunk_, [this](const uint8_t* p, size_t n) { return Write(p, n); }, &shrunk,
        &f.originalSize, &f.compressedSize, &f.crc16);
    if (r != Result::Ok) return Fail(r);
    stored = !shrunk;
    if (stored && !sink_.Seek(dataOffset)) return Fail(Result::WriteError);
    if (stored) pos_ = dataOffset;
  }
  if (stored && !info.directory) {
    std::copy_n("-lh0-", 5, f.method);
    const Result r = StoreFrom(data, limit, &f.originalSize, &f.crc16);
    if (r != Result::Ok) return Fail(r);
    f.compressedSize = f.originalSize;
  }

  const uint64_t end = pos_;
  header = detail::BuildLevel2Header(f);
  if (!sink_.Seek(headerOffset) || !sink_.Write(header.data(), header.size()) ||
      !sink_.Seek(end)) {
    return Fail(Result::WriteError);
  }
  Done(f, headerOffset, result);
  return Result::Ok;
}

Result LhaWriter::AddPacked(const PackedMember& member, AddResult* result) {
  if (broken_ || finished_) return Result::BadState;
  detail::Level2Fields f;
  if (const Result r = Fields(member.info, &f); r != Result::Ok) return r;
  if (member.info.directory) return Result::BadState;
  if (!f.sizes64 && member.originalSize > UINT32_MAX) return Result::TooLarge;
  if (member.stored) std::copy_n("-lh0-", 5, f.method);
  f.originalSize = member.originalSize;
  f.compressedSize = member.data.size();
  f.crc16 = member.crc16;
  const std::vector<uint8_t> header = detail::BuildLevel2Header(f);
  if (header.empty()) return Result::BadName;
  const uint64_t headerOffset = pos_;
  if (!Write(header.data(), header.size()) || !Write(member.data.data(), member.data.size()))
    return Fail(Result::WriteError);
  Done(f, headerOffset, result);
  return Result::Ok;
}

Result LhaWriter::CopyMember(LhaReader& reader, const MemberHeader& member) {
  if (broken_ || finished_) return Result::BadState;
  const Result r = reader.ReadRaw(member, [this](const uint8_t* p, size_t n) { return Write(p, n); });
  return r == Result::Ok ? r : Fail(r);
}

Result LhaWriter::Finish() {
  if (broken_ || finished_) return Result::BadState;
  const uint8_t endMark = 0;
  if (!Write(&endMark, 1)) return Fail(Result::WriteError);
  finished_ = true;
  return Result::Ok;
}

}  // namespace lha
