// Members of method 9 (Deflate64), which libarchive does not decode: their
// data is read from the archive by ourselves, from the local header the
// central directory points to, inflated by Inflate64 and checked against
// the central directory's size and CRC-32.
#pragma once

#include <string>

#include "archive/ArchiveReader.h"
#include "os/Files.h"
#include "zip/CentralMatch.h"
#include "zip/ZipDirectory.h"

namespace zip {

class Deflate64Members {
 public:
  // Opens the archive only when the directory holds such members.
  Deflate64Members(const std::string& posixPath, const CentralDirectory& dir);
  Deflate64Members(const Deflate64Members&) = delete;
  Deflate64Members& operator=(const Deflate64Members&) = delete;

  // Lets the reader read these members through us (a reader that lists the
  // members in the order of their local headers, as libarchive's seekable
  // ZIP reader does).
  void Serve(arc::ArchiveReader& reader);

  // The data of one member into sink; throws Failure naming the member
  // when it is damaged, cut short or fails its CRC.
  void Read(const CentralEntry& entry, const arc::ArchiveReader::DataSink& sink) const;

 private:
  arc::ScopedFd file_;
  uint64_t fileSize_ = 0;
  uint64_t shift_ = 0;  // of the offsets behind a self-extractor stub
  // The members not yet met.
  CentralMatch pending_;
};

}  // namespace zip
