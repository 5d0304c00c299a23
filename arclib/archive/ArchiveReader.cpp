/*
 * Reads an archive through a libarchive handle fed from one of three places: part of a file from
 * an offset on, through this class's own read, skip and seek callbacks; a list of volume files; or
 * a caller's pull source. Next must be called for each member before ReadData, which streams that
 * member's blocks, turns gaps between block offsets into holes and checks the length against the
 * recorded size. libarchive's error text decides which Failure code is thrown. An exception thrown
 * by a pull source is caught in the callbacks, kept in sourceFailure_, and rethrown in place of
 * libarchive's report. The free functions build on this to list members, read with an optional
 * CRC-32 check, and verify every member.
 */
#include "archive/ArchiveReader.h"

#include <zlib.h>

#include <cerrno>
#include <utility>

#include "archives/ArchiverDll.h"
#include "command/Failure.h"
#include "os/TempFile.h"
#include "os/WinNames.h"

namespace arc {

namespace {

// The compressions libarchive decodes itself. A decoder whose library is
// not linked in would fall back to a program of that name found on the
// PATH; a library loaded into a mail client starts no programs, so such
// data is refused with libarchive's reason instead.
void SupportFilters(struct archive* a) {
  archive_read_support_filter_gzip(a);
  archive_read_support_filter_bzip2(a);
  archive_read_support_filter_compress(a);
  archive_read_support_filter_uu(a);
  archive_read_support_filter_rpm(a);
  // xz, lzma and lzip all decode through liblzma, so the three are enabled together or not at all.
  if (archive_liblzma_version() != nullptr) {
    archive_read_support_filter_xz(a);
    archive_read_support_filter_lzma(a);
    archive_read_support_filter_lzip(a);
  }
  if (archive_libzstd_version() != nullptr) archive_read_support_filter_zstd(a);
  if (archive_liblz4_version() != nullptr) archive_read_support_filter_lz4(a);
}

// Zip, Cab, Rar, Lha and PlainTar get no filters, so compressed input of those kinds fails to
// open. Zip uses the seekable reader; of the callback-based constructors, only the path
// constructor installs a seek callback.
void SupportFormat(struct archive* a, ReadFormat format) {
  switch (format) {
    case ReadFormat::Any:
      SupportFilters(a);
      archive_read_support_format_all(a);
      break;
    case ReadFormat::Zip:
      archive_read_support_format_zip_seekable(a);
      break;
    case ReadFormat::Cab:
      archive_read_support_format_cab(a);
      break;
    case ReadFormat::Tar:
      SupportFilters(a);
      archive_read_support_format_tar(a);
      archive_read_support_format_gnutar(a);
      break;
    case ReadFormat::Rar:
      archive_read_support_format_rar(a);
      archive_read_support_format_rar5(a);
      break;
    case ReadFormat::Lha:
      archive_read_support_format_lha(a);
      // LHA headers keep names in the archive's own code page; this makes libarchive read them as
      // CP932.
      archive_read_set_options(a, "lha:hdrcharset=CP932");
      break;
    case ReadFormat::PlainTar:
      archive_read_support_format_tar(a);
      archive_read_support_format_gnutar(a);
      break;
    case ReadFormat::Decompressed:
      SupportFilters(a);
      archive_read_support_format_raw(a);
      break;
    case ReadFormat::Raw:
      SupportFilters(a);
      archive_read_support_format_tar(a);
      archive_read_support_format_gnutar(a);
      archive_read_support_format_raw(a);
      break;
  }
}

// Leaving out the first letter of "ncrypt" and "assphrase" matches both capitalised and lower-case
// messages. Every other reason counts as the wrong format.
Failure OpenFailure(const std::string& why) {
  if (why.find("ncrypt") != std::string::npos || why.find("assphrase") != std::string::npos)
    return Failure(ARCERR_PASSWORD, "the archive is encrypted (no passphrase is taken): " + why);
  return Failure(ARCERR_NOT_ARC_FILE, "not an archive of this kind (" + why + ")");
}

}  // namespace

// base_ is where the archive starts within the file. All positions the callbacks keep are counted
// from it.
ArchiveReader::ArchiveReader(const std::string& posixPath, ReadFormat format, uint64_t offset) : base_(offset) {
  fd_.Reset(OpenForReading(posixPath));
  if (!fd_.IsOpen()) throw Failure(ARCERR_ARC_FILE_OPEN, "cannot open the archive " + Cp932ForReport(posixPath));
  FileStatus st;
  if (!StatusOf(fd_.Get(), st) || !st.IsRegular()) {
    fd_.Reset();
    throw Failure(ARCERR_ARC_FILE_OPEN, "not a file: " + Cp932ForReport(posixPath));
  }
  // An offset past the end leaves size_ at 0, so the first read reports end of data. For example,
  // a 10,000-byte file with offset 4,096 gives size_ 5,904.
  size_ = st.size > base_ ? st.size - base_ : 0;
  // One buffer is reused by every file read, since libarchive only needs a block to stay valid
  // until it asks for the next one.
  buffer_.resize(1 << 16);
  archive_ = archive_read_new();
  if (archive_ == nullptr) {
    fd_.Reset();
    throw Failure(ARCERR_ENOUGH_MEMORY, "out of memory");
  }
  SupportFormat(archive_, format);
  archive_read_set_read_callback(archive_, ReadCallback);
  archive_read_set_skip_callback(archive_, SkipCallback);
  archive_read_set_seek_callback(archive_, SeekCallback);
  // The static callbacks reach this object through this pointer, so the reader must keep one
  // address while archive_ is open.
  archive_read_set_callback_data(archive_, this);
  // Opening reads the first bytes to pick a format and filter, so a wrong or unreadable file fails
  // here rather than in Next.
  if (archive_read_open1(archive_) != ARCHIVE_OK) {
    // The message is copied before archive_read_free releases the handle that owns it.
    const std::string why = archive_error_string(archive_) ? archive_error_string(archive_) : "unknown format";
    // A throwing constructor does not run the destructor, so the handle is freed here by hand.
    archive_read_free(archive_);
    archive_ = nullptr;
    fd_.Reset();
    throw OpenFailure(why);
  }
}

ArchiveReader::ArchiveReader(const std::vector<std::string>& volumes, ReadFormat format) {
  for (const std::string& v : volumes) {
    FileStatus st;
    if (!StatusOf(v, st) || !st.IsRegular())
      throw Failure(ARCERR_ARC_FILE_OPEN, "cannot open the archive " + Cp932ForReport(v));
  }
  // An empty list passes the check above unharmed and is refused here.
  if (volumes.empty()) throw Failure(ARCERR_ARC_FILE_OPEN, "no archive given");
  archive_ = archive_read_new();
  if (archive_ == nullptr) throw Failure(ARCERR_ENOUGH_MEMORY, "out of memory");
  SupportFormat(archive_, format);
  // For volumes, fd_, size_ and this class's callbacks are not used.
  if (OpenArchiveFiles(archive_, volumes, 1 << 16) != ARCHIVE_OK) {
    const std::string why = archive_error_string(archive_) ? archive_error_string(archive_) : "unknown format";
    archive_read_free(archive_);
    archive_ = nullptr;
    throw OpenFailure(why);
  }
}

ArchiveReader::ArchiveReader(PullSource source, ReadFormat format, SkipSource skip)
    : source_(std::move(source)), skip_(std::move(skip)) {
  archive_ = archive_read_new();
  if (archive_ == nullptr) throw Failure(ARCERR_ENOUGH_MEMORY, "out of memory");
  SupportFormat(archive_, format);
  archive_read_set_read_callback(archive_, ReadCallback);
  // Without a skip function, libarchive reads through any data it passes over.
  if (skip_) archive_read_set_skip_callback(archive_, SkipCallback);
  archive_read_set_callback_data(archive_, this);
  if (archive_read_open1(archive_) != ARCHIVE_OK) {
    const std::string why = archive_error_string(archive_) ? archive_error_string(archive_) : "unknown format";
    archive_read_free(archive_);
    archive_ = nullptr;
    // A stored source exception is rethrown first, because libarchive's message would only report
    // the -1 the callback returned.
    RethrowFromSource();
    throw OpenFailure(why);
  }
}

void ArchiveReader::RethrowFromSource() {
  // The exchange clears the stored exception, so a later failure is not blamed on it.
  if (sourceFailure_) std::rethrow_exception(std::exchange(sourceFailure_, nullptr));
}

ArchiveReader::~ArchiveReader() {
  if (archive_ != nullptr) archive_read_free(archive_);
}

// Returns the byte count put in *buffer, 0 at the end and -1 on an error. File reads are
// positional, so they do not depend on fd_'s file offset.
la_ssize_t ArchiveReader::ReadCallback(struct archive*, void* self, const void** buffer) {
  auto* r = static_cast<ArchiveReader*>(self);
  if (r->source_) {
    // No exception may pass through libarchive: it is kept for the caller.
    try {
      return r->source_(buffer);
    } catch (...) {
      r->sourceFailure_ = std::current_exception();
      return -1;
    }
  }
  *buffer = r->buffer_.data();
  if (r->position_ >= r->size_) return 0;
  // Never asks for more than is left. For example, with size_ 5,904 and position_ 4,096, it wants
  // 1,808 bytes rather than the full buffer.
  const size_t want = static_cast<size_t>(std::min<uint64_t>(r->buffer_.size(), r->size_ - r->position_));
  const int64_t n = ReadAt(r->fd_.Get(), r->buffer_.data(), want, r->base_ + r->position_);
  if (n < 0) return -1;
  // A short read just returns fewer bytes; position_ advances by what arrived.
  r->position_ += static_cast<uint64_t>(n);
  return static_cast<la_ssize_t>(n);
}

la_int64_t ArchiveReader::SkipCallback(struct archive*, void* self, la_int64_t request) {
  auto* r = static_cast<ArchiveReader*>(self);
  if (r->source_) {
    try {
      return r->skip_ ? r->skip_(request) : 0;
    } catch (...) {
      r->sourceFailure_ = std::current_exception();
      return ARCHIVE_FATAL;
    }
  }
  // The min keeps the unsigned subtraction from wrapping when a seek has put position_ past size_.
  const uint64_t left = r->size_ - std::min(r->position_, r->size_);
  // Skipping a file only moves position_. For example, a request of 100 with 40 bytes left returns
  // 40.
  const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(request), left);
  r->position_ += n;
  return static_cast<la_int64_t>(n);
}

la_int64_t ArchiveReader::SeekCallback(struct archive*, void* self, la_int64_t offset, int whence) {
  auto* r = static_cast<ArchiveReader*>(self);
  int64_t target = offset;
  if (whence == SEEK_CUR) target += static_cast<int64_t>(r->position_);
  if (whence == SEEK_END) target += static_cast<int64_t>(r->size_);
  // Any target from 0 up is accepted, even past size_; the read callback then reports end of data.
  if (target < 0) return ARCHIVE_FATAL;
  r->position_ = static_cast<uint64_t>(target);
  return target;
}

// A stored source exception takes precedence; otherwise libarchive's message, when there is one,
// is appended in parentheses.
void ArchiveReader::Fail(int code, const std::string& what) {
  RethrowFromSource();
  const char* why = archive_error_string(archive_);
  throw Failure(code, what + (why ? std::string(" (") + why + ")" : std::string()));
}

archive_entry* ArchiveReader::Next() {
  archive_entry* entry = nullptr;
  const int r = archive_read_next_header(archive_, &entry);
  // These are cleared before any throw, so ReadData never serves the previous member after a
  // failed header.
  current_ = nullptr;
  ownCurrent_ = nullptr;
  if (r == ARCHIVE_EOF) return nullptr;
  // Only failed or fatal results throw; a warning still yields the entry.
  if (r < ARCHIVE_WARN) {
    const std::string why = archive_error_string(archive_) ? archive_error_string(archive_) : "";
    // Encrypted headers cannot be read without the passphrase.
    if (why.find("ncrypt") != std::string::npos || why.find("assphrase") != std::string::npos)
      Fail(ARCERR_PASSWORD, "the archive is encrypted (no passphrase is taken)");
    Fail(ARCERR_HEADER_BROKEN, "the archive is damaged");
  }
  currentName_ = NameOf(entry);
  current_ = entry;
  // A format's own decoder is asked about each member. When it answers, ReadData uses that decoder
  // instead of libarchive.
  if (own_) ownCurrent_ = own_(entry);
  return entry;
}

void ArchiveReader::ReadData(const std::function<void(const void*, size_t)>& sink, bool holes) {
  if (ownCurrent_) {
    ownCurrent_(sink);
    return;
  }
  // Holes passed on as data are sent from this shared zero block, at most 64 KiB at a time.
  static const std::vector<char> zeros(1 << 16);
  const auto hole = [&](uint64_t length) {
    if (holes) {
      sink(nullptr, static_cast<size_t>(length));
      return;
    }
    for (; length > 0;) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(length, zeros.size()));
      sink(zeros.data(), n);
      length -= n;
    }
  };
  uint64_t at = 0;
  // A member counts as sparse when its header lists sparse regions, or later when a block arrives
  // past at.
  bool sparse = current_ != nullptr && archive_entry_sparse_count(current_) > 0;
  for (;;) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    const int r = archive_read_data_block(archive_, &block, &size, &offset);
    if (r == ARCHIVE_EOF) break;
    // The message is matched in order: unsupported method, then encryption, then CRC or checksum.
    // Anything else counts as a damaged header.
    if (r < ARCHIVE_OK) {
      const std::string why = archive_error_string(archive_) ? archive_error_string(archive_) : "";
      // libarchive's word for a method it does not decode (and not for
      // other damage it calls unsupported, such as a block header).
      if ((why.find("nsupported") != std::string::npos &&
           (why.find("ompression") != std::string::npos || why.find("method") != std::string::npos)) ||
          why.find("is not supported") != std::string::npos)
        Fail(ARCERR_METHOD, "unsupported method in " + Cp932ForReport(currentName_));
      if (why.find("assphrase") != std::string::npos || why.find("ncrypt") != std::string::npos)
        Fail(ARCERR_PASSWORD, Cp932ForReport(currentName_) + " is encrypted (no passphrase is taken)");
      const bool crc = why.find("CRC") != std::string::npos || why.find("hecksum") != std::string::npos;
      Fail(crc ? ARCERR_FILE_CRC : ARCERR_HEADER_BROKEN, "damaged data in " + Cp932ForReport(currentName_));
    }
    // A sparse member comes in pieces at their offsets; the gaps are holes.
    if (offset >= 0 && static_cast<uint64_t>(offset) > at) {
      sparse = true;
      hole(static_cast<uint64_t>(offset) - at);
      at = static_cast<uint64_t>(offset);
    }
    if (size > 0) sink(block, size);
    at += size;
  }
  // Without a recorded size nothing can be checked, so whatever arrived stands.
  if (current_ == nullptr || !archive_entry_size_is_set(current_)) return;
  const uint64_t expected = static_cast<uint64_t>(archive_entry_size(current_));
  // Only a sparse member is padded. For example, with expected 20,000 and at 16,384, 3,616 more
  // hole bytes are sent.
  if (sparse && at < expected) {  // a sparse member ending in a hole
    hole(expected - at);
    at = expected;
  }
  // libarchive hands over what it has: a member whose data ends early
  // (a volume not there, a cut archive) must not pass as complete.
  if (at != expected)
    throw CutShort(Cp932ForReport(currentName_) + " is cut short (" + std::to_string(at) +
                                            " of " + std::to_string(expected) + " bytes)");
}

std::string ArchiveReader::NameOf(archive_entry* entry) { return EntryPathUtf8(entry); }

int ArchiveReader::FilterCode() { return archive_filter_code(archive_, 0); }
int ArchiveReader::FormatCode() { return archive_format(archive_); }

std::vector<EntryInfo> ListMembers(ArchiveReader& reader, const std::string& method) {
  std::vector<EntryInfo> out;
  // Reads headers only; no member data is decoded.
  while (archive_entry* entry = reader.Next()) {
    EntryInfo e;
    e.name = Cp932ForReport(ArchiveReader::NameOf(entry));
    e.directory = archive_entry_filetype(entry) == AE_IFDIR;
    // A member with no recorded size is listed as 0 bytes, and packed repeats original.
    e.original = archive_entry_size_is_set(entry) ? static_cast<uint64_t>(archive_entry_size(entry)) : 0;
    e.packed = e.original;
    e.mtime = archive_entry_mtime(entry);
    e.attributes = e.directory ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    // A member whose owner write bit is clear is listed read-only.
    if ((archive_entry_perm(entry) & 0200) == 0) e.attributes |= FILE_ATTRIBUTE_READONLY;
    e.method = method;
    out.push_back(e);
  }
  return out;
}

void ReadChecked(ArchiveReader& reader, size_t index, const std::string& name, const CrcLookup& crcs,
                 const std::function<void(const void*, size_t)>& sink, bool holes) {
  uint32_t expected = 0;
  // With no lookup, or no CRC for this index, data goes straight through and holes may reach sink
  // as null.
  if (!crcs || !crcs(index, expected)) {
    reader.ReadData(sink, holes);
    return;
  }
  uLong crc = crc32(0, nullptr, 0);
  // Holes are not asked for here, so they arrive as zero bytes that crc32 can include.
  reader.ReadData([&](const void* block, size_t size) {
    crc = crc32(crc, static_cast<const Bytef*>(block), static_cast<uInt>(size));
    sink(block, size);
  });
  if (crc != expected) throw Failure(ARCERR_FILE_CRC, "CRC error in " + Cp932ForReport(name));
}

void RefuseUnreadable(archive_entry* entry) {
  const std::string name = Cp932ForReport(ArchiveReader::NameOf(entry));
  if (archive_entry_is_data_encrypted(entry) || archive_entry_is_metadata_encrypted(entry))
    throw Failure(ARCERR_PASSWORD, name + " is encrypted (no passphrase is taken)");
  // A tar hard link has no kind of its own: it is the file it names.
  if (archive_entry_filetype(entry) == 0 && archive_entry_hardlink(entry) == nullptr)
    throw Failure(ARCERR_HEADER_BROKEN, "the archive is damaged: the header of " + name + " gives no kind of file");
}

void CheckAllMembers(ArchiveReader& reader, const CrcLookup& crcs) {
  // i counts every member, including the folders and links that are passed over, so it stays in
  // the reader's order that CrcLookup expects.
  for (size_t i = 0; archive_entry* entry = reader.Next(); ++i) {
    RefuseUnreadable(entry);
    // Folders and links carry no data to check.
    if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry) != nullptr) continue;
    // The data is read only to be checked. Holes come as null unless a CRC forces zero bytes.
    ReadChecked(reader, i, ArchiveReader::NameOf(entry), crcs, [](const void*, size_t) {}, true);
  }
}

bool CheckMembers(ArchiveReader& reader, const CrcLookup& crcs) {
  try {
    CheckAllMembers(reader, crcs);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace arc
