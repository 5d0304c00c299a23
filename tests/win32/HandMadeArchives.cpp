/*
 * Builds archive images in memory for tar (ustar), ZIP with stored members, LHA level 0 and a
 * cabinet. Put16 and Put32 append little-endian integers, the CRC helpers supply each format's
 * checksum, and the fixed DOS time and date stamp every ZIP, LHA and cabinet record. Each builder
 * walks the members in order and returns the whole archive as one string, with member names
 * written unchanged.
 */
#include "HandMadeArchives.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace wintest {

namespace {

// Appends the low 16 bits of v, low byte first; higher bits are dropped.
void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Reflected CRC-32 as ZIP uses it, one bit at a time: 0u - (crc & 1) is all ones when the low bit
// is set, so the polynomial is XORed in without a branch. Empty data gives 0.
uint32_t Crc32(const std::string& data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// LHA's CRC-16 (polynomial 0x8005, reflected, starting at 0).
uint16_t Crc16(const std::string& data) {
  uint16_t crc = 0;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = static_cast<uint16_t>((crc >> 1) ^ (0xA001u & (0u - (crc & 1u))));
  }
  return crc;
}

// DOS time packs hour << 11 | minute << 5 | seconds / 2; DOS date packs (year - 1980) << 9 | month
// << 5 | day.
constexpr uint32_t kDosTime = (12u << 11) | (0u << 5);             // 12:00:00
constexpr uint32_t kDosDate = ((2024u - 1980u) << 9) | (5u << 5) | 1u;  // 2024-05-01

// Fills size - 1 zero-padded octal digits plus a NUL, e.g. size 8 and 0644 give "0000644".
void Octal(char* field, std::size_t size, uint64_t value) {
  std::snprintf(field, size, "%0*llo", static_cast<int>(size - 1), static_cast<unsigned long long>(value));
}

void PutTarHeader(std::string& out, const std::string& Name, uint64_t Size, char Type, const std::string& Target) {
  char header[512] = {};
  // Names past 100 bytes are cut, and a 100-byte name gets no terminator.
  std::memcpy(header, Name.data(), Name.size() < 100 ? Name.size() : 100);
  Octal(header + 100, 8, 0644);
  Octal(header + 108, 8, 0);
  Octal(header + 116, 8, 0);
  Octal(header + 124, 12, Size);
  Octal(header + 136, 12, 1714564800);
  header[156] = Type;
  std::memcpy(header + 157, Target.data(), Target.size() < 100 ? Target.size() : 100);
  std::memcpy(header + 257, "ustar", 6);
  std::memcpy(header + 263, "00", 2);
  // The checksum is summed with its own field as eight spaces, then written as six octal digits
  // and a NUL, leaving the eighth byte a space.
  std::memset(header + 148, ' ', 8);
  unsigned sum = 0;
  for (unsigned char c : header) sum += c;
  std::snprintf(header + 148, 8, "%06o", sum);
  out.append(header, sizeof header);
}

}  // namespace

std::string HandMadeTar(const TMembers& Members, const std::vector<TTarLink>& Links) {
  std::string out;
  for (const auto& [name, content] : Members) {
    PutTarHeader(out, name, content.size(), '0', "");
    out += content;
    // Pads content to the next 512-byte block: 5 bytes get 507 zeros, while 512 bytes get none
    // because of the outer % 512.
    out.append((512 - content.size() % 512) % 512, '\0');
  }
  // Links carry size 0 and no data blocks, so they come after every file's data.
  for (const TTarLink& link : Links) PutTarHeader(out, link.Name, 0, link.Symbolic ? '2' : '1', link.Target);
  // Two zero blocks end the archive.
  out.append(1024, '\0');
  return out;
}

std::string HandMadeZip(const TMembers& Members) {
  std::string out, central;
  for (const auto& [name, content] : Members) {
    // This local header's offset, which the central entry records; the 32-bit cast limits it to 4
    // GiB.
    const uint32_t offset = static_cast<uint32_t>(out.size());
    const uint32_t crc = Crc32(content);
    Put32(out, 0x04034b50);
    Put16(out, 20);
    Put16(out, 0);  // flags: names in the system's code page
    Put16(out, 0);  // stored
    Put16(out, kDosTime);
    Put16(out, kDosDate);
    Put32(out, crc);
    Put32(out, static_cast<uint32_t>(content.size()));
    Put32(out, static_cast<uint32_t>(content.size()));
    Put16(out, static_cast<uint32_t>(name.size()));
    Put16(out, 0);
    out += name;
    out += content;
    Put32(central, 0x02014b50);
    Put16(central, 20);  // made by MS-DOS
    Put16(central, 20);
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, kDosTime);
    Put16(central, kDosDate);
    Put32(central, crc);
    Put32(central, static_cast<uint32_t>(content.size()));
    Put32(central, static_cast<uint32_t>(content.size()));
    Put16(central, static_cast<uint32_t>(name.size()));
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put32(central, 0x20);
    Put32(central, offset);
    central += name;
  }
  // The central directory goes after all local entries, then the end record holds zero disk
  // numbers, the entry counts, the directory's size and offset, and no comment.
  const uint32_t centralAt = static_cast<uint32_t>(out.size());
  out += central;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(Members.size()));
  Put16(out, static_cast<uint32_t>(Members.size()));
  Put32(out, static_cast<uint32_t>(central.size()));
  Put32(out, centralAt);
  Put16(out, 0);
  return out;
}

std::string HandMadeLha(const TMembers& Members) {
  std::string out;
  for (const auto& [name, content] : Members) {
    std::string h;  // from the method on; size and checksum go before it
    h += "-lh0-";
    Put32(h, static_cast<uint32_t>(content.size()));
    Put32(h, static_cast<uint32_t>(content.size()));
    Put16(h, kDosTime);
    Put16(h, kDosDate);
    h += '\x20';  // attribute: archive
    h += '\0';    // header level 0
    h += static_cast<char>(name.size());
    h += name;
    Put16(h, Crc16(content));
    // The header checksum is the low byte of the sum over h only, not the two leading bytes.
    unsigned sum = 0;
    for (unsigned char c : h) sum += c;
    // The size byte counts h alone, so a name over roughly 230 bytes no longer fits one byte.
    out += static_cast<char>(h.size());
    out += static_cast<char>(sum & 0xFF);
    out += h;
    out += content;
  }
  // A zero header size ends the archive.
  out += '\0';
  return out;
}

// MS-CAB: the header, one folder of stored data (no checksum) in a single
// data block, and a file record for each member.
std::string HandMadeCab(const TMembers& Members) {
  std::string files, data;
  for (const auto& [name, content] : Members) {
    Put32(files, static_cast<uint32_t>(content.size()));
    // Taken before this content is appended, so each offset counts from the start of the folder's
    // data.
    Put32(files, static_cast<uint32_t>(data.size()));  // offset in the folder
    Put16(files, 0);                                    // folder 0
    Put16(files, kDosDate);
    Put16(files, kDosTime);
    Put16(files, 0x20);  // archive; names in the system's code page
    files += name;
    files += '\0';
    data += content;
  }
  const uint32_t headerSize = 36, folderSize = 8;
  // The layout is a 36-byte header, an 8-byte folder entry, the file records, then the block with
  // its 8-byte header. One 3-byte member "a" gives 18 bytes of records, blockAt 62 and a cabinet
  // of 73 bytes.
  const uint32_t blockAt = headerSize + folderSize + static_cast<uint32_t>(files.size());
  std::string out = "MSCF";
  Put32(out, 0);
  Put32(out, blockAt + 8 + static_cast<uint32_t>(data.size()));  // the cabinet's size
  Put32(out, 0);
  Put32(out, headerSize + folderSize);  // where the file records start
  Put32(out, 0);
  out += '\x03';  // version 1.3
  out += '\x01';
  Put16(out, 1);  // folders
  Put16(out, static_cast<uint32_t>(Members.size()));
  Put16(out, 0);  // flags
  Put16(out, 0);  // set
  Put16(out, 0);  // index in the set
  Put32(out, blockAt);
  Put16(out, 1);  // data blocks
  Put16(out, 0);  // stored
  out += files;
  Put32(out, 0);  // no checksum
  // Stored data makes both sizes equal, held in 16 bits for all members together.
  Put16(out, static_cast<uint32_t>(data.size()));
  Put16(out, static_cast<uint32_t>(data.size()));
  out += data;
  return out;
}

}  // namespace wintest
