/*
 * Decodes Deflate64 ZIP members itself, beside the reader. The constructor opens the file and
 * measures any stub shift only when some central record uses method 9. Serve then installs a hook
 * that matches each entry to its record and supplies the data of Deflate64 ones. Read locates the
 * local header, bounds the packed data by the file size, inflates it with Inflate64 into the sink,
 * and checks length and CRC-32.
 */
#include "zip/Deflate64Members.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "archives/ArchiverDll.h"
#include "command/Failure.h"
#include "os/WinNames.h"
#include "zip/ZipFields.h"
#include "zip/Inflate64.h"

namespace zip {

namespace {

using arc::Failure;

constexpr uint16_t kDeflate64 = 9;
constexpr uint32_t kLocalSignature = 0x04034b50;
// The fixed part of a local header; the name and extra field follow it.
constexpr size_t kLocalHeaderSize = 30;

}  // namespace

Deflate64Members::Deflate64Members(const std::string& posixPath, const CentralDirectory& dir) : pending_(dir) {
  const bool any = std::any_of(dir.entries.begin(), dir.entries.end(),
                               [](const CentralEntry& e) { return e.method == kDeflate64; });
  // With no Deflate64 member the file stays closed and Serve installs nothing.
  if (!any) return;
  // E.g. a directory found at 5000 but stating 4000 gives a shift of 1000; a stated offset at or
  // past the real one gives 0.
  shift_ = dir.start > dir.statedOffset ? dir.start - dir.statedOffset : 0;
  file_.Reset(arc::OpenForReading(posixPath));
  arc::FileStatus st;
  if (!file_.IsOpen() || !arc::StatusOf(file_.Get(), st))
    throw Failure(ARCERR_ARC_FILE_OPEN, "cannot open the archive " + arc::Cp932ForReport(posixPath));
  fileSize_ = st.size;
}

void Deflate64Members::Serve(arc::ArchiveReader& reader) {
  if (!file_.IsOpen()) return;
  reader.SetOwnData([this](archive_entry* entry) -> std::function<void(const arc::ArchiveReader::DataSink&)> {
    // Every entry the hook sees uses up its record, Deflate64 or not, so later entries of the same
    // name stay paired.
    const CentralEntry* e = pending_.Next(entry);
    if (e == nullptr) return {};
    // Anything that does not fit is left to libarchive, which refuses the
    // method rather than guess.
    if (e->method != kDeflate64) return {};
    // An entry whose known size differs from the record's original size is left to the reader.
    if (archive_entry_size_is_set(entry) && static_cast<uint64_t>(archive_entry_size(entry)) != e->original) return {};
    // Captures this, so the object must outlive the reader's use of the hook.
    return [this, e](const arc::ArchiveReader::DataSink& sink) { Read(*e, sink); };
  });
}

void Deflate64Members::Read(const CentralEntry& entry, const arc::ArchiveReader::DataSink& sink) const {
  const std::string shown = arc::Cp932ForReport(entry.utf8 ? entry.name : arc::GuessNameToUtf8(entry.name));
  // Bit 0 of the general-purpose flags marks encryption.
  if ((entry.flags & 1) != 0) throw Failure(ARCERR_PASSWORD, shown + " is encrypted (no passphrase is taken)");
  // The local header where the directory says, or there moved by the stub
  // a self-extracting program put in front.
  unsigned char local[kLocalHeaderSize];
  uint64_t header = entry.localOffset + shift_;
  // The shifted place is tried first. The stated offset is retried only when a shift exists, since
  // otherwise it is the same place.
  if (!ReadFully(file_.Get(), header, local, sizeof local) || U32(local) != kLocalSignature) {
    header = entry.localOffset;
    if (shift_ == 0 || !ReadFully(file_.Get(), header, local, sizeof local) || U32(local) != kLocalSignature)
      throw Failure(ARCERR_HEADER_BROKEN, "the archive is damaged: the local header of " + shown + " is missing");
  }
  // E.g. header 1000, name length 8, extra length 24: data starts at 1000 + 30 + 8 + 24 = 1062.
  const uint64_t start = header + kLocalHeaderSize + U16(local + 26) + U16(local + 28);
  // Compared as fileSize_ - start so that a huge packed size cannot overflow the sum.
  if (start > fileSize_ || fileSize_ - start < entry.packed)
    throw arc::CutShort(shown + " is cut short (the archive ends inside its data)");
  std::vector<unsigned char> buffer(1 << 16);
  uint64_t at = start;
  const uint64_t end = start + entry.packed;
  const Inflate64Source source = [&](const unsigned char** data) -> size_t {
    // At most 64 KiB per call; returns 0 once the packed bytes are used up.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size(), end - at));
    if (n > 0 && !ReadFully(file_.Get(), at, buffer.data(), n))
      throw Failure(ARCERR_CANNOT_READ, "cannot read the data of " + shown);
    at += n;
    *data = buffer.data();
    return n;
  };
  uLong crc = crc32(0, nullptr, 0);
  uint64_t length = 0;
  try {
    length = Inflate64(
        source,
        [&](const unsigned char* data, size_t size) {
          // The CRC covers the decoded bytes before each chunk reaches the sink.
          crc = crc32(crc, data, static_cast<uInt>(size));
          sink(data, size);
        },
        entry.original);
  } catch (const Inflate64Error& e) {
    // Only Inflate64Error is rewritten; failures from the source or sink pass out unchanged.
    throw Failure(ARCERR_HEADER_BROKEN, "damaged data in " + shown + " (" + e.what() + ")");
  }
  // The length is checked before the CRC, so a short result reports both byte counts.
  if (length != entry.original)
    throw Failure(ARCERR_HEADER_BROKEN, "damaged data in " + shown + " (it decodes to " + std::to_string(length) +
                                            " of " + std::to_string(entry.original) + " bytes)");
  if (crc != entry.crc) throw Failure(ARCERR_FILE_CRC, "CRC error in " + shown);
}

}  // namespace zip
