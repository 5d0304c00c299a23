#include "cab32/CabSet.h"

#include <algorithm>
#include <set>
#include <utility>

#include "archives/ArchiverDll.h"
#include "command/Failure.h"
#include "os/Files.h"
#include "os/WinNames.h"
#include "text/Cp932.h"

namespace cab32 {

namespace {

using arc::Failure;

constexpr uint16_t kPrevCabinet = 1, kNextCabinet = 2, kReservePresent = 4;
// A member's folder number that says it goes on from or into another cabinet.
constexpr uint16_t kFromPrev = 0xFFFD, kToNext = 0xFFFE, kPrevAndNext = 0xFFFF;
constexpr size_t kMostCabinets = 4096;

uint16_t Le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
uint32_t Le32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(Le16(b, at)) | static_cast<uint32_t>(Le16(b, at + 2)) << 16;
}
void Put16(std::string& b, size_t at, uint32_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// The cabinet checksum: 32-bit little-endian words XORed, the last few
// bytes folded as one word (first byte highest).
uint32_t Fold(const std::string& b, uint32_t seed) {
  uint32_t sum = seed;
  size_t at = 0;
  for (; at + 4 <= b.size(); at += 4) sum ^= Le32(b, at);
  uint32_t rest = 0;
  for (; at < b.size(); ++at) rest = rest << 8 | static_cast<uint8_t>(b[at]);
  return sum ^ rest;
}

std::string FileNamePart(const std::string& path) { return path.substr(path.rfind('/') + 1); }

struct Block {
  uint64_t at = 0;  // of its header
  uint16_t packed = 0, original = 0;
  uint32_t sum = 0;
};

struct Folder {
  std::string entry;  // as the cabinet has it, reserved bytes included
  std::vector<Block> blocks;
};

struct Member {
  std::string entry;  // as the cabinet has it, name included
  std::string name;   // UTF-8
  uint16_t folder = 0;
};

struct Cabinet {
  std::string path;
  std::shared_ptr<arc::ScopedFd> fd;
  uint64_t size = 0;
  uint16_t flags = 0, setId = 0;
  unsigned folderReserve = 0, dataReserve = 0;
  std::string prev, next;  // the names of the cabinets beside it
  std::vector<Folder> folders;
  std::vector<Member> members;

  std::string Shown() const { return arc::Cp932ForReport(FileNamePart(path)); }
  [[noreturn]] void Damaged(const std::string& why) const {
    throw Failure(ARCERR_HEADER_BROKEN, "the archive is damaged: the cabinet " + Shown() + " " + why);
  }
  std::string Bytes(uint64_t at, uint64_t n) const {
    if (at > size || n > size - at) Damaged("is cut short");
    std::string b(static_cast<size_t>(n), '\0');
    if (arc::ReadAt(fd->Get(), b.data(), b.size(), at) != static_cast<int64_t>(n))
      throw Failure(ARCERR_CANNOT_READ, "cannot read the cabinet " + Shown());
    return b;
  }
  // A name ending in NUL at `at`, without the NUL.
  std::string Name(uint64_t at) const {
    const std::string b = Bytes(at, std::min<uint64_t>(257, size - std::min(at, size)));
    const size_t end = b.find('\0');
    if (end == std::string::npos) Damaged("holds a name that does not end");
    return b.substr(0, end);
  }
};

// The header, folders, members and data blocks of one cabinet; throws
// ARCERR_NOT_ARC_FILE when it is no cabinet.
Cabinet ReadCabinet(const std::string& path) {
  Cabinet c;
  c.path = path;
  c.fd = std::make_shared<arc::ScopedFd>(arc::OpenForReading(path));
  arc::FileStatus st;
  if (!c.fd->IsOpen() || !arc::StatusOf(c.fd->Get(), st) || !st.IsRegular())
    throw Failure(ARCERR_ARC_FILE_OPEN, "cannot open the cabinet " + c.Shown());
  c.size = st.size;
  if (c.size < 36 || c.Bytes(0, 4) != "MSCF") throw Failure(ARCERR_NOT_ARC_FILE, c.Shown() + " is no cabinet");
  const std::string h = c.Bytes(0, 36);
  const uint32_t filesAt = Le32(h, 16);
  const unsigned folderCount = Le16(h, 26), memberCount = Le16(h, 28);
  c.flags = Le16(h, 30);
  c.setId = Le16(h, 32);
  uint64_t at = 36;
  if (c.flags & kReservePresent) {
    const std::string r = c.Bytes(at, 4);
    c.folderReserve = static_cast<uint8_t>(r[2]);
    c.dataReserve = static_cast<uint8_t>(r[3]);
    at += 4 + Le16(r, 0);
  }
  for (uint16_t bit : {kPrevCabinet, kNextCabinet}) {
    if ((c.flags & bit) == 0) continue;
    std::string& name = bit == kPrevCabinet ? c.prev : c.next;
    name = c.Name(at);
    at += name.size() + 1;
    at += c.Name(at).size() + 1;  // the disk's label
  }
  uint64_t blocks = 0;
  for (unsigned i = 0; i < folderCount; ++i) {
    Folder f;
    f.entry = c.Bytes(at, 8 + c.folderReserve);
    at += f.entry.size();
    uint64_t block = Le32(f.entry, 0);
    // Folders may claim the same bytes; no more blocks than fit the file are read.
    blocks += Le16(f.entry, 4);
    if (blocks * 8 > c.size) c.Damaged("claims more data blocks than it has room for");
    for (unsigned n = Le16(f.entry, 4); n > 0; --n) {
      const std::string b = c.Bytes(block, 8);
      f.blocks.push_back(Block{block, Le16(b, 4), Le16(b, 6), Le32(b, 0)});
      block += 8 + c.dataReserve + f.blocks.back().packed;
    }
    if (block > c.size) c.Damaged("is cut short");
    c.folders.push_back(std::move(f));
  }
  at = filesAt;
  for (unsigned i = 0; i < memberCount; ++i) {
    Member m;
    const std::string raw = c.Name(at + 16);
    m.entry = c.Bytes(at, 16 + raw.size() + 1);
    at += m.entry.size();
    m.folder = Le16(m.entry, 8);
    // Attribute 0x80: the name is UTF-8; else it is in the system's code page.
    if ((Le16(m.entry, 14) & 0x80) != 0 || !arc::ToUtf8(raw, m.name)) m.name = raw;
    c.members.push_back(std::move(m));
  }
  return c;
}

// The file of a cabinet that `from` names as its neighbour, in the same
// folder (the name's case may differ); empty when it is not there.
std::string Beside(const Cabinet& from, const std::string& raw) {
  const std::string name = arc::GuessNameToUtf8(raw);
  std::string reason;
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos ||
      !arc::IsPlainNamePart(name, reason))
    return std::string();
  const size_t slash = from.path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : from.path.substr(0, slash + 1);
  arc::FileStatus st;
  if (arc::StatusOf(dir + name, st) && st.IsRegular()) return dir + name;
  std::vector<std::string> names;
  if (!arc::ListDirectory(dir.empty() ? std::string(".") : dir, names)) return std::string();
  for (const std::string& n : names)
    if (arc::UpperAscii(n) == arc::UpperAscii(name) && arc::StatusOf(dir + n, st) && st.IsRegular()) return dir + n;
  return std::string();
}

bool Has(const Cabinet& c, uint16_t a, uint16_t b) {
  return std::any_of(c.members.begin(), c.members.end(), [&](const Member& m) { return m.folder == a || m.folder == b; });
}

// Whether the first folder of `c` goes on with the last folder of `prev`.
bool Continues(const Cabinet& prev, const Cabinet& c) {
  if (prev.folders.empty() || c.folders.empty()) return false;
  const auto& blocks = prev.folders.back().blocks;
  return (!blocks.empty() && blocks.back().original == 0) || Has(prev, kToNext, kPrevAndNext) ||
         Has(c, kFromPrev, kPrevAndNext);
}

// The set from its first cabinet on, as far as the cabinets are there.
struct Chain {
  std::vector<Cabinet> cabinets;
  std::string missingBefore, missingAfter;  // names of cabinets not there
};

Chain FindChain(Cabinet given) {
  Chain chain;
  std::set<std::string> seen{given.path};
  Cabinet first = std::move(given);
  while (first.flags & kPrevCabinet) {
    const std::string prev = Beside(first, first.prev);
    if (prev.empty()) {
      chain.missingBefore = arc::GuessNameToUtf8(first.prev);
      break;
    }
    if (!seen.insert(prev).second || seen.size() > kMostCabinets) first.Damaged("names cabinets before it in a loop");
    first = ReadCabinet(prev);
  }
  seen = {first.path};
  chain.cabinets.push_back(std::move(first));
  while (chain.cabinets.back().flags & kNextCabinet) {
    const Cabinet& last = chain.cabinets.back();
    const std::string next = Beside(last, last.next);
    if (next.empty()) {
      chain.missingAfter = arc::GuessNameToUtf8(last.next);
      break;
    }
    if (!seen.insert(next).second || seen.size() > kMostCabinets) last.Damaged("names cabinets after it in a loop");
    Cabinet c = ReadCabinet(next);
    if ((c.flags & kPrevCabinet) == 0 || c.setId != chain.cabinets.front().setId)
      c.Damaged("is not the next cabinet of the set of " + chain.cabinets.front().Shown());
    if (c.folderReserve != chain.cabinets.front().folderReserve || c.dataReserve != chain.cabinets.front().dataReserve)
      c.Damaged("reserves other space than the cabinets before it");
    chain.cabinets.push_back(std::move(c));
  }
  return chain;
}

// The joined cabinet's bytes: pieces in memory or of the cabinets' files.
struct Piece {
  std::string bytes;
  std::shared_ptr<arc::ScopedFd> fd;  // when from a file
  uint64_t at = 0, length = 0;
  uint64_t Length() const { return fd ? length : bytes.size(); }
};

struct OutFolder {
  std::string entry;
  std::vector<Piece> blocks;
  bool openHalf = false;  // its last block is the first half of a split one
  Block half;
  const Cabinet* halfCabinet = nullptr;
};

// A block's data (reserved bytes first); whether its checksum fits (or it
// has none) and whether the sum counts the reserved bytes.
std::string BlockData(const Cabinet& c, const Block& b, bool& sumFits, bool& sumCountsReserve) {
  const std::string data = c.Bytes(b.at + 8, c.dataReserve + b.packed);
  std::string sizes(4, '\0');
  Put16(sizes, 0, b.packed);
  Put16(sizes, 2, b.original);
  const uint32_t dataSum = Fold(data.substr(c.dataReserve), 0);
  sumCountsReserve = c.dataReserve > 0 && Fold(sizes + data.substr(0, c.dataReserve), dataSum) == b.sum;
  sumFits = b.sum == 0 || Fold(sizes, dataSum) == b.sum || sumCountsReserve;
  return data;
}

// The two halves of a block split over two cabinets as one block. When a
// half's checksum does not fit, neither does the joined block's, so that
// reading the member it belongs to fails as for any damaged block.
Piece JoinHalves(const Cabinet& a, const Block& first, const Cabinet& b, const Block& second) {
  bool fitsA = false, fitsB = false, reserveA = false, reserveB = false;
  const std::string dataA = BlockData(a, first, fitsA, reserveA);
  const std::string dataB = BlockData(b, second, fitsB, reserveB);
  const uint32_t packed = static_cast<uint32_t>(first.packed) + second.packed;
  if (packed > 0xFFFF) b.Damaged("continues a data block beyond the largest size");
  std::string sizes(4, '\0');
  Put16(sizes, 0, packed);
  Put16(sizes, 2, second.original);
  const std::string reserve = dataA.substr(0, a.dataReserve);
  const std::string data = dataA.substr(a.dataReserve) + dataB.substr(b.dataReserve);
  uint32_t sum = Fold(reserveA ? sizes + reserve : sizes, Fold(data, 0));
  if (first.sum == 0 && second.sum == 0) sum = 0;  // no checksums in the set
  else if (!fitsA || !fitsB) sum = sum + 1 == 0 ? 2 : sum + 1;
  Piece p;
  p.bytes = std::string(4, '\0') + sizes + reserve + data;
  Put32(p.bytes, 0, sum);
  return p;
}

// A cabinet read from pieces, passed to libarchive in order.
class JoinedSource {
 public:
  explicit JoinedSource(std::vector<Piece> pieces) : pieces_(std::move(pieces)), buffer_(1 << 16) {}
  long Read(const void** out) {
    for (; index_ < pieces_.size(); ++index_, offset_ = 0) {
      const Piece& p = pieces_[index_];
      const uint64_t left = p.Length() - offset_;
      if (left == 0) continue;
      if (!p.fd) {
        *out = p.bytes.data() + offset_;
        const size_t n = static_cast<size_t>(std::min<uint64_t>(left, 1 << 20));
        offset_ += n;
        return static_cast<long>(n);
      }
      const size_t want = static_cast<size_t>(std::min<uint64_t>(left, buffer_.size()));
      if (arc::ReadAt(p.fd->Get(), buffer_.data(), want, p.at + offset_) != static_cast<int64_t>(want))
        throw Failure(ARCERR_CANNOT_READ, "cannot read a cabinet of the set");
      offset_ += want;
      *out = buffer_.data();
      return static_cast<long>(want);
    }
    return 0;
  }
  int64_t Skip(int64_t request) {
    int64_t done = 0;
    for (; index_ < pieces_.size() && done < request; ++index_, offset_ = 0) {
      const uint64_t left = pieces_[index_].Length() - offset_;
      const uint64_t n = std::min<uint64_t>(left, static_cast<uint64_t>(request - done));
      done += static_cast<int64_t>(n);
      if (n < left) {
        offset_ += n;
        break;
      }
    }
    return done;
  }

 private:
  std::vector<Piece> pieces_;
  size_t index_ = 0;
  uint64_t offset_ = 0;
  std::vector<char> buffer_;
};

std::unique_ptr<arc::ArchiveReader> JoinSet(const Chain& chain, std::vector<CutMember>& cut) {
  const Cabinet& front = chain.cabinets.front();
  // Members that go on into a cabinet not there, known by their sizes,
  // places and names (the same in each cabinet that lists them).
  const auto key = [](const Member& m) { return m.entry.substr(0, 8) + m.entry.substr(16); };
  std::set<std::string> goOn;
  if (!chain.missingAfter.empty())
    for (const Member& m : chain.cabinets.back().members)
      if (m.folder == kToNext || m.folder == kPrevAndNext) goOn.insert(key(m));
  std::vector<OutFolder> folders;
  std::vector<std::string> members;
  for (size_t k = 0; k < chain.cabinets.size(); ++k) {
    const Cabinet& c = chain.cabinets[k];
    const bool continues = k > 0 && Continues(chain.cabinets[k - 1], c);
    if (continues) {
      // Both cabinets list the members going on from one into the other alike.
      const Cabinet& prev = chain.cabinets[k - 1];
      std::multiset<std::string> leaving, arriving;
      for (const Member& m : prev.members)
        if (m.folder == kToNext || m.folder == kPrevAndNext) leaving.insert(key(m));
      for (const Member& m : c.members)
        if (m.folder == kFromPrev || m.folder == kPrevAndNext) arriving.insert(key(m));
      if (leaving != arriving) c.Damaged("does not list the members going on from " + prev.Shown() + " as that cabinet does");
      if (Le16(c.folders.front().entry, 6) != Le16(folders.back().entry, 6))
        c.Damaged("goes on with the folder of " + prev.Shown() + " in another compression");
    }
    std::vector<size_t> placed(c.folders.size());
    for (size_t f = 0; f < c.folders.size(); ++f) {
      if (f > 0 || !continues) folders.push_back(OutFolder{c.folders[f].entry, {}, false, {}, nullptr});
      OutFolder& out = folders.back();
      placed[f] = folders.size() - 1;
      for (const Block& b : c.folders[f].blocks) {
        if (out.openHalf) {
          out.blocks.back() = JoinHalves(*out.halfCabinet, out.half, c, b);
          out.openHalf = false;
        } else {
          Piece p;
          p.fd = c.fd;
          p.at = b.at;
          p.length = 8 + c.dataReserve + b.packed;
          out.blocks.push_back(std::move(p));
        }
        if (b.original == 0) {
          out.openHalf = true;
          out.half = b;
          out.halfCabinet = &c;
        }
      }
    }
    for (const Member& m : c.members) {
      if (m.folder == kFromPrev || m.folder == kPrevAndNext) {
        // Taken where it starts; in the first cabinet there, it starts in one not there.
        if (k == 0) {
          if (chain.missingBefore.empty()) c.Damaged("has a member from a cabinet before it, but names none");
          cut.push_back(CutMember{m.name, chain.missingBefore, Le32(m.entry, 0)});
        }
        continue;
      }
      if (goOn.count(key(m)) != 0) {
        cut.push_back(CutMember{m.name, chain.missingAfter, Le32(m.entry, 0)});
        continue;
      }
      const size_t f = m.folder == kToNext ? c.folders.size() - 1 : m.folder;
      if (f >= c.folders.size()) c.Damaged("has a member in a folder it does not hold");
      std::string entry = m.entry;
      Put16(entry, 8, static_cast<uint32_t>(placed[f]));
      members.push_back(std::move(entry));
    }
  }
  // The first half of a block whose second half is in a cabinet not there.
  if (!folders.empty() && folders.back().openHalf) folders.back().blocks.pop_back();
  // libarchive takes no cabinet without members: nothing of the set is there whole.
  if (members.empty() && !cut.empty()) throw Failure(ARCERR_HEADER_BROKEN, CutReason(cut.front()));
  if (folders.size() > kFromPrev || members.size() > 0xFFFF)
    throw Failure(ARCERR_NOT_SUPPORT, "the cabinet set of " + front.Shown() + " holds too many folders or files to join");

  const bool reserve = (front.flags & kReservePresent) != 0;
  std::string head(36 + (reserve ? 4 : 0), '\0');
  uint64_t at = head.size();
  for (const OutFolder& f : folders) at += f.entry.size();
  const uint64_t filesAt = at;
  for (const std::string& m : members) at += m.size();
  std::vector<Piece> pieces(1);
  std::string tables;
  for (OutFolder& f : folders) {
    if (f.blocks.size() > 0xFFFF)
      throw Failure(ARCERR_NOT_SUPPORT, "the cabinet set of " + front.Shown() + " holds a folder too large to join");
    Put32(f.entry, 0, static_cast<uint32_t>(at));
    Put16(f.entry, 4, static_cast<uint32_t>(f.blocks.size()));
    tables += f.entry;
    for (Piece& p : f.blocks) {
      at += p.Length();
      pieces.push_back(std::move(p));
    }
    if (at > 0xFFFFFFFFu)
      throw Failure(ARCERR_NOT_SUPPORT, "the cabinet set of " + front.Shown() + " is over 4 GiB joined, which is not read");
  }
  for (const std::string& m : members) tables += m;
  head.replace(0, 4, "MSCF");
  Put32(head, 8, static_cast<uint32_t>(at));
  Put32(head, 16, static_cast<uint32_t>(filesAt));
  head[24] = 3;  // the format's version, 1.3
  head[25] = 1;
  Put16(head, 26, static_cast<uint32_t>(folders.size()));
  Put16(head, 28, static_cast<uint32_t>(members.size()));
  Put16(head, 30, reserve ? kReservePresent : 0);
  Put16(head, 32, front.setId);
  if (reserve) {
    head[38] = static_cast<char>(front.folderReserve);
    head[39] = static_cast<char>(front.dataReserve);
  }
  pieces[0].bytes = head + tables;
  auto source = std::make_shared<JoinedSource>(std::move(pieces));
  return std::make_unique<arc::ArchiveReader>([source](const void** out) { return source->Read(out); },
                                              arc::ReadFormat::Cab,
                                              [source](int64_t request) { return source->Skip(request); });
}

}  // namespace

bool IsOfSet(const std::string& path) {
  arc::ScopedFd fd(arc::OpenForReading(path));
  std::string h(36, '\0');
  if (!fd.IsOpen() || arc::ReadAt(fd.Get(), h.data(), h.size(), 0) != 36 || h.compare(0, 4, "MSCF") != 0) return false;
  return (Le16(h, 30) & (kPrevCabinet | kNextCabinet)) != 0;
}

std::string CutReason(const CutMember& m) {
  return arc::Cp932ForReport(m.name) + " lies partly in the cabinet " + arc::Cp932ForReport(m.missing) +
         " of the set, which is not there";
}

std::unique_ptr<arc::ArchiveReader> OpenCabinet(const std::string& posixPath, std::vector<CutMember>& cut) {
  if (!IsOfSet(posixPath)) return std::make_unique<arc::ArchiveReader>(posixPath, arc::ReadFormat::Cab);
  return JoinSet(FindChain(ReadCabinet(posixPath)), cut);
}

}  // namespace cab32
