/*
 * Reads a ZIP archive's end records and central directory straight from the file, for listings,
 * for refusing methods that cannot be decoded, and for repairing the offsets of a
 * stub-plus-archive program. ReadFrom finds the end record by scanning back from the file's end
 * and switches to the ZIP64 end record when a locator precedes it. It places the directory by
 * where it ends rather than where the records say it starts, so a prepended stub shows as the
 * difference between start and statedOffset. AdjustOffsets also takes the raw directory and end
 * record, patches their offsets and rewrites the file through a temporary file.
 */
#include "zip/ZipDirectory.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "archives/ArchiverDll.h"
#include "command/Failure.h"
#include "os/Files.h"
#include "os/TempFile.h"
#include "os/WinNames.h"
#include "zip/ZipFields.h"

namespace zip {

namespace {

using arc::Failure;

constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
// A 32-bit field holding all ones has its real value in the ZIP64 extra field.
constexpr uint32_t kAll32 = 0xFFFFFFFFu;

void Put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The DOS date packs years since 1980 in bits 9 to 15, the month in bits 5 to 8 and the day in
// bits 0 to 4. The time packs hours, minutes and halved seconds the same way. tm_year counts from
// 1900, hence the 80. mktime reads the result as local time and decides daylight saving itself.
time_t FromDos(uint16_t date, uint16_t time) {
  struct tm tm {};
  tm.tm_year = ((date >> 9) & 0x7F) + 80;
  tm.tm_mon = ((date >> 5) & 0x0F) - 1;
  tm.tm_mday = date & 0x1F;
  tm.tm_hour = (time >> 11) & 0x1F;
  tm.tm_min = (time >> 5) & 0x3F;
  tm.tm_sec = (time & 0x1F) * 2;
  tm.tm_isdst = -1;
  return mktime(&tm);
}

// Short names for listings; any other method is shown as "M" plus its number, so 93 becomes "M93".
std::string MethodName(uint16_t method) {
  switch (method) {
    case 0:
      return "Stored";
    case 8:
      return "Deflate";
    case 9:
      return "Defl64";
    case 12:
      return "BZip2";
    case 14:
      return "LZMA";
    default:
      return "M" + std::to_string(method);
  }
}

CentralDirectory ReadFrom(int fd, uint64_t fileSize, std::vector<unsigned char>* raw) {
  // The end record is 22 fixed bytes plus a comment of at most 65535 bytes, so it lies within the
  // file's last 22 + 65535 bytes. Smaller files are read whole, and files under 22 bytes are
  // refused.
  const uint64_t tailSize = std::min<uint64_t>(fileSize, 22 + 65535);
  std::vector<unsigned char> tail(tailSize);
  if (tailSize < 22 || !ReadFully(fd, fileSize - tailSize, tail.data(), tail.size()))
    throw Failure(ARCERR_NOT_ARC_FILE, "not a ZIP archive");
  size_t at = std::string::npos;
  // Scans backwards from the last offset where 22 bytes fit. The first signature whose comment
  // length (at offset 20) keeps the record within the tail is taken.
  for (size_t i = tail.size() - 22 + 1; i-- > 0;) {
    if (U32(&tail[i]) == kEndSignature && i + 22 + U16(&tail[i + 20]) <= tail.size()) {
      at = i;
      break;
    }
  }
  if (at == std::string::npos) throw Failure(ARCERR_NOT_ARC_FILE, "not a ZIP archive");
  CentralDirectory dir;
  // The end record holds the entry count at +10, the directory's size at +12 and its stated offset
  // at +16.
  dir.endRecord = fileSize - tailSize + at;
  const unsigned char* end = &tail[at];
  dir.size = U32(end + 12);
  dir.statedOffset = U32(end + 16);
  uint64_t count = U16(end + 10);
  uint64_t directoryEnd = dir.endRecord;  // the central directory ends where the end records begin
  // The ZIP64 locator is the 20 bytes just before the end record; its field at +8 gives the ZIP64
  // end record's position.
  if (at >= 20 && U32(&tail[at - 20]) == kZip64LocatorSignature) {
    // ZIP64: the true count, size and offset are in the ZIP64 end record,
    // found where the locator says or (behind a stub) just before it.
    const uint64_t locator = dir.endRecord - 20;
    unsigned char z[56];
    uint64_t record = U64(&tail[at - 20 + 8]);
    // The stated position is tried first. If it overlaps the locator, cannot be read or lacks the
    // signature, the record is looked for just before the locator, 56 bytes being a ZIP64 end
    // record without extensible data.
    if (record + 56 > locator || !ReadFully(fd, record, z, sizeof z) || U32(z) != kZip64EndSignature) {
      record = locator >= 56 ? locator - 56 : 0;
      if (locator < 56 || !ReadFully(fd, record, z, sizeof z) || U32(z) != kZip64EndSignature)
        throw Failure(ARCERR_HEADER_BROKEN, "the ZIP64 end record is damaged");
    }
    dir.zip64 = true;
    // The ZIP64 end record holds the count at +32, the size at +40 and the offset at +48; the
    // directory then ends where this record begins.
    count = U64(z + 32);
    dir.size = U64(z + 40);
    dir.statedOffset = U64(z + 48);
    directoryEnd = record;
  }
  if (dir.size > directoryEnd) throw Failure(ARCERR_HEADER_BROKEN, "the central directory is damaged");
  // A 500-byte directory ending at 10500 starts at 10000 even if the end record says 6000; that
  // difference of 4000 is the shift AdjustOffsets repairs.
  dir.start = directoryEnd - dir.size;
  std::vector<unsigned char> cd(dir.size);
  if (!cd.empty() && !ReadFully(fd, dir.start, cd.data(), cd.size()))
    throw Failure(ARCERR_HEADER_BROKEN, "the central directory is damaged");
  // Runs only when entries are expected but no central header opens the directory. It looks at the
  // local header at file offset 0; in any other case the loop below reports damage.
  if (count > 0 && (cd.size() < 4 || U32(cd.data()) != kCentralSignature)) {
    // Strong encryption can hide the central directory; the local headers
    // then say so (flag bit 13, their values masked).
    unsigned char local[8];
    if (ReadFully(fd, 0, local, sizeof local) && U32(local) == kLocalSignature && (U16(local + 6) & 0x2000) != 0)
      throw Failure(ARCERR_PASSWORD, "the archive's central directory is encrypted (no passphrase is taken)");
  }
  size_t p = 0;
  for (uint64_t i = 0; i < count; ++i) {
    // A central header has 46 fixed bytes, checked before any field is read.
    if (p + 46 > cd.size() || U32(&cd[p]) != kCentralSignature)
      throw Failure(ARCERR_HEADER_BROKEN, "the central directory is damaged");
    const unsigned char* h = &cd[p];
    CentralEntry e;
    e.madeBy = U16(h + 4);
    e.flags = U16(h + 8);
    e.method = U16(h + 10);
    e.dosTime = U16(h + 12);
    e.dosDate = U16(h + 14);
    e.crc = U32(h + 16);
    e.packed = U32(h + 20);
    e.original = U32(h + 24);
    // These are the lengths of the name, the extra field and the comment; the check below keeps
    // all three within the directory.
    const size_t n = U16(h + 28), m = U16(h + 30), k = U16(h + 32);
    e.externalAttributes = U32(h + 38);
    e.localOffset = U32(h + 42);
    if (p + 46 + n + m + k > cd.size()) throw Failure(ARCERR_HEADER_BROKEN, "the central directory is damaged");
    e.name.assign(reinterpret_cast<const char*>(h + 46), n);
    e.utf8 = (e.flags & 0x0800) != 0;
    // The ZIP64 extra field holds, in this order, each value whose 32-bit
    // field is all ones.
    for (size_t x = 0; x + 4 <= m;) {
      const unsigned char* f = h + 46 + n + x;
      const size_t len = U16(f + 2);
      // A truncated extra field ends the scan quietly and leaves the 32-bit values as read.
      if (x + 4 + len > m) break;
      if (U16(f) == 0x0001) {
        size_t q = 4;
        // Values are taken in the order original, packed, local offset, and only for fields
        // holding all ones. If only packed is all ones, the field's first 8 bytes are packed.
        for (uint64_t* v : {&e.original, &e.packed, &e.localOffset}) {
          if (*v != kAll32) continue;
          if (q + 8 > 4 + len) throw Failure(ARCERR_HEADER_BROKEN, "the central directory is damaged");
          *v = U64(f + q);
          q += 8;
        }
      }
      x += 4 + len;
    }
    dir.entries.push_back(e);
    p += 46 + n + m + k;
  }
  // raw gets the directory followed by the end record and comment through the file's end, leaving
  // out any ZIP64 records. So without ZIP64 the end record begins at raw offset dir.size.
  if (raw != nullptr) {
    raw->assign(cd.begin(), cd.end());
    raw->insert(raw->end(), tail.begin() + static_cast<long>(at), tail.end());
  }
  return dir;
}

CentralDirectory ReadPath(const std::string& posixPath, std::vector<unsigned char>* raw) {
  // ScopedFd closes the file on return, including when ReadFrom throws.
  const arc::ScopedFd f(arc::OpenForReading(posixPath));
  arc::FileStatus st;
  if (!f.IsOpen() || !arc::StatusOf(f.Get(), st))
    throw Failure(ARCERR_ARC_FILE_OPEN, "cannot open the archive " + arc::Cp932ForReport(posixPath));
  return ReadFrom(f.Get(), st.size, raw);
}

}  // namespace

// Any method not listed answers empty, which RefuseUnreadableMethods takes as decodable.
std::string UnreadableMethod(uint16_t method) {
  switch (method) {
    case 1: return "Shrink";
    case 2: case 3: case 4: case 5: return "Reduce";
    case 6: return "Implode";
    case 7: return "Tokenize";
    case 10: return "PKWARE DCL Implode";
    case 18: return "IBM TERSE";
    case 19: return "IBM LZ77";
    case 96: return "JPEG";
    case 97: return "WavPack";
    default: return {};
  }
}

// selected sees UTF-8 names; names stored without the flag are converted by guessing their
// encoding. The first unreadable selected entry in directory order throws, so later ones go
// unreported.
void RefuseUnreadableMethods(const CentralDirectory& dir, const std::function<bool(const std::string&)>& selected) {
  for (const CentralEntry& c : dir.entries) {
    const std::string method = UnreadableMethod(c.method);
    if (method.empty()) continue;
    const std::string utf8 = c.utf8 ? c.name : arc::GuessNameToUtf8(c.name);
    if (!selected(utf8)) continue;
    throw Failure(ARCERR_METHOD, arc::Cp932ForReport(utf8) + ": unsupported method " + method + " (" +
                                     std::to_string(c.method) + ")");
  }
}

CentralDirectory ReadCentralDirectory(const std::string& posixPath) { return ReadPath(posixPath, nullptr); }

std::vector<arc::EntryInfo> ListZip(const std::string& posixPath) {
  std::vector<arc::EntryInfo> out;
  for (const CentralEntry& c : ReadCentralDirectory(posixPath).entries) {
    arc::EntryInfo e;
    // Names that are flagged or valid as UTF-8 are converted to CP932 for the report; others keep
    // their stored bytes.
    e.name = c.utf8 || arc::IsUtf8(c.name) ? arc::Cp932ForReport(c.name) : c.name;
    e.original = c.original;
    e.packed = c.packed;
    e.crc = c.crc;
    e.mtime = FromDos(c.dosDate, c.dosTime);
    e.method = MethodName(c.method);
    // The high byte of madeBy is the host system. Host 3 is handled as Unix, with the mode in the
    // high 16 bits of the external attributes.
    e.osType = c.madeBy >> 8;
    if (e.osType == 3) {
      const uint32_t mode = c.externalAttributes >> 16;
      e.directory = (mode & 0170000) == 0040000;  // the Unix file type: a directory
      // Only the owner-write bit is mapped: without 0200 the member is read-only.
      e.attributes = (mode & 0200) ? 0 : FILE_ATTRIBUTE_READONLY;
    } else {
      // For any other host, the low byte is taken as Windows attributes directly.
      e.attributes = c.externalAttributes & 0xFF;
    }
    // A trailing slash marks a directory whatever the host.
    if (!c.name.empty() && c.name.back() == '/') e.directory = true;
    if (e.directory) e.attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else e.attributes |= FILE_ATTRIBUTE_ARCHIVE;
    out.push_back(e);
  }
  return out;
}

void AdjustOffsets(const std::string& posixPath, const std::string& shownName, arc::Report& report) {
  std::vector<unsigned char> tail;  // central directory followed by the end record
  const CentralDirectory dir = ReadPath(posixPath, &tail);
  // Only 32-bit offsets are patched, so ZIP64 archives are refused before anything is written.
  if (dir.zip64) throw Failure(ARCERR_NOT_SUPPORT, "the offsets of a ZIP64 archive are not adjusted");
  if (dir.start < dir.statedOffset) throw Failure(ARCERR_HEADER_BROKEN, "the archive's offsets are damaged");
  // Worked example: a real start of 41960 with a stated offset of 1000 gives a shift of 40960, so
  // a member at 0 moves to 40960.
  const uint64_t shift = dir.start - dir.statedOffset;
  if (shift == 0) {
    report.Line("Offsets of " + shownName + " need no adjustment");
    return;
  }
  size_t p = 0;
  for (size_t i = 0; i < dir.entries.size(); ++i) {
    const uint64_t moved = uint64_t{dir.entries[i].localOffset} + shift;
    // The moved offset must stay below 0xFFFFFFFF, since that value in the field would point
    // readers to a ZIP64 extra field.
    if (moved >= 0xFFFFFFFFu) throw Failure(ARCERR_NOT_SUPPORT, "the program is too large for ZIP offsets");
    // Offset 42 of a central header is the local header's offset. The walk steps by the same
    // lengths ReadFrom used, so p stays on each entry in turn.
    Put32(&tail[p + 42], static_cast<uint32_t>(moved));
    p += 46 + U16(&tail[p + 28]) + U16(&tail[p + 30]) + U16(&tail[p + 32]);
  }
  // The end record begins at raw offset dir.size; its offset field at +16 gets the real start.
  Put32(&tail[dir.size + 16], static_cast<uint32_t>(dir.start));
  // The program up to the central directory, then the repaired tail.
  arc::ScopedFd in(arc::OpenForReading(posixPath));
  arc::FileStatus st;
  arc::TempFile out;
  // The rewritten file keeps the old permission bits and gains execute permission for all.
  if (!in.IsOpen() || !arc::StatusOf(in.Get(), st) || !out.Open(posixPath, (st.permissions & 0777) | 0111))
    throw Failure(ARCERR_CANNOT_WRITE, "cannot rewrite " + shownName);
  std::vector<char> buffer(1 << 16);
  // The stub and members before the directory are copied unchanged in 64 KiB pieces; the patched
  // tail then replaces everything from the directory to the file's end.
  for (uint64_t done = 0; done < dir.start;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size(), dir.start - done));
    if (!ReadFully(in.Get(), done, buffer.data(), n)) throw Failure(ARCERR_CANNOT_READ, "cannot read " + shownName);
    if (!arc::WriteAll(out.Fd(), buffer.data(), n)) throw Failure(arc::WriteErrorCode(errno), "cannot write " + shownName);
    done += n;
  }
  if (!arc::WriteAll(out.Fd(), tail.data(), tail.size())) throw Failure(arc::WriteErrorCode(errno), "cannot write " + shownName);
  // Windows renames nothing over a file that is still open.
  in.Reset();
  if (!out.Commit()) throw Failure(arc::WriteErrorCode(errno), "cannot write " + shownName);
  report.Line("Adjusted the offsets of " + shownName + " by " + std::to_string(shift) + " bytes");
}

}  // namespace zip
