/*
 * Writes an archive through a libarchive handle whose one write callback sends output either
 * straight to a temporary file, or into an output stage that writes its own stream to that same
 * file. Add streams a file from disk as one member, Copy takes a reader's current member, and
 * Commit closes the archive and puts the file in place. Once a step fails, discarding_ makes the
 * callback accept and drop all further output, so libarchive can end a member without touching the
 * file. An exception from the stage is kept and rethrown instead of libarchive's report.
 */
#include "archive/ArchiveWriter.h"

#include <cerrno>
#include <cstring>

#include "archives/ArchiverDll.h"
#include "archive/ArchiveReader.h"
#include "command/Failure.h"
#include "os/Files.h"
#include "os/WinNames.h"

namespace arc {

ArchiveWriter::ArchiveWriter(const std::string& archivePosix, const std::string& shownName,
                             const std::function<void(struct archive*)>& configure,
                             std::unique_ptr<OutputStage> stage)
    : target_(archivePosix), shown_(shownName), stage_(std::move(stage)) {
  if (!file_.Open(archivePosix, 0666))
    throw Failure(ARCERR_TMP_OPEN, "cannot create a file beside " + shownName + ": " + ErrorText(errno));
  if (stage_)
    stage_->SetSink([this](const void* data, size_t size) {
      if (!WriteAll(file_.Fd(), data, size))
        throw WriteFailure(shown_);
    });
  buffer_.resize(1 << 18);
  archive_ = archive_write_new();
  if (archive_ == nullptr) throw Failure(ARCERR_ENOUGH_MEMORY, "out of memory");
  configure(archive_);
  // The output ends at its last byte instead of being padded to a full block.
  archive_write_set_bytes_in_last_block(archive_, 1);
  // Only a write callback is given; there are no open or close callbacks.
  Check(archive_write_open2(archive_, this, nullptr, WriteCallback, nullptr, nullptr), "cannot write " + shown_);
}

ArchiveWriter::~ArchiveWriter() {
  discarding_ = true;
  if (archive_ != nullptr) archive_write_free(archive_);
}

la_ssize_t ArchiveWriter::WriteCallback(struct archive* a, void* self, const void* data, size_t size) {
  auto* w = static_cast<ArchiveWriter*>(self);
  // Claiming every byte lets libarchive finish without error while nothing reaches the file.
  if (w->discarding_) return static_cast<la_ssize_t>(size);
  if (w->stage_) {
    try {
      w->stage_->Write(static_cast<const uint8_t*>(data), size);
    } catch (...) {
      // Exceptions must not cross libarchive: kept for Fail.
      w->stageFailure_ = std::current_exception();
      archive_set_error(a, EIO, "the output stage failed");
      return -1;
    }
    return static_cast<la_ssize_t>(size);
  }
  if (!WriteAll(w->file_.Fd(), data, size)) {
    archive_set_error(a, errno, "%s", ErrorText(errno));
    return -1;
  }
  return static_cast<la_ssize_t>(size);
}

void ArchiveWriter::RethrowStageFailure() {
  if (stageFailure_) {
    discarding_ = true;
    std::rethrow_exception(stageFailure_);
  }
}

void ArchiveWriter::Fail(const std::string& what) {
  RethrowStageFailure();
  const int error = archive_errno(archive_);
  const char* why = archive_error_string(archive_);
  // An errno from libarchive is mapped to a write error code; without one, the general
  // ARCERR_CANNOT_WRITE is used.
  throw Failure(error != 0 ? WriteErrorCode(error) : ARCERR_CANNOT_WRITE,
                what + (why ? std::string(": ") + why : std::string()));
}

void ArchiveWriter::Check(int result, const std::string& what) {
  // Warnings pass; only failed or fatal results throw.
  if (result < ARCHIVE_WARN) Fail(what);
}

uint64_t ArchiveWriter::Add(const SourceItem& item, Progress& progress) {
  ScopedFd in;
  if (!item.directory) {
    in.Reset(OpenForReading(item.posixPath));
    if (!in.IsOpen())
      throw Failure(ARCERR_FILE_OPEN, "cannot read the file " + item.shownName + ": " + ErrorText(errno));
  }
  archive_entry* entry = archive_entry_new();
  if (entry == nullptr) throw Failure(ARCERR_ENOUGH_MEMORY, "out of memory");
  struct EntryFree {
    archive_entry* e;
    ~EntryFree() { archive_entry_free(e); }
  } freeEntry{entry};
  archive_entry_set_filetype(entry, item.directory ? AE_IFDIR : AE_IFREG);
  archive_entry_set_perm(entry, item.status.permissions & 07777);
  archive_entry_set_size(entry, static_cast<la_int64_t>(item.status.size));
  archive_entry_set_mtime(entry, item.status.mtime, 0);
  archive_entry_set_uid(entry, 0);
  archive_entry_set_gid(entry, 0);
  SetEntryPathUtf8(entry, item.directory ? item.name + "/" : item.name);
  // The size is set from the status above, then zeroed for a directory.
  if (item.directory) archive_entry_set_size(entry, 0);
  uint64_t done = 0;
  try {
    Check(archive_write_header(archive_, entry), "cannot write " + shown_);
    if (!item.directory) {
      const uint64_t expected = item.status.size;
      // No more than the size written in the header is read, so a file that grew is cut at that
      // size.
      while (done < expected) {
        const int64_t n =
            ReadSome(in.Get(), buffer_.data(), static_cast<size_t>(std::min<uint64_t>(buffer_.size(), expected - done)));
        if (n < 0) throw Failure(ARCERR_CANNOT_READ, "cannot read the file " + item.shownName + ": " + ErrorText(errno));
        if (n == 0) break;  // the file shrank: the archive pads the member
        if (archive_write_data(archive_, buffer_.data(), static_cast<size_t>(n)) < 0) Fail("cannot write " + shown_);
        done += static_cast<uint64_t>(n);
        progress.Step(done);
      }
    }
  } catch (...) {
    // The archive is given up; ending the member into the void releases
    // its compressor, which libarchive's ZIP writer keeps otherwise.
    discarding_ = true;
    archive_write_finish_entry(archive_);
    throw;
  }
  // Reached only when every step succeeded.
  FinishEntry();
  return done;
}

void ArchiveWriter::Copy(archive_entry* entry, ArchiveReader& reader) {
  try {
    Check(archive_write_header(archive_, entry), "cannot write " + shown_);
    reader.ReadData([&](const void* block, size_t size) {
      if (archive_write_data(archive_, block, size) < 0) Fail("cannot write " + shown_);
    });
  } catch (...) {
    discarding_ = true;
    archive_write_finish_entry(archive_);
    throw;
  }
  FinishEntry();
}

void ArchiveWriter::FinishEntry() {
  // After a failed finish, the member is finished again with output dropped, to release its
  // compressor. The message is taken before that second call.
  if (archive_write_finish_entry(archive_) >= ARCHIVE_WARN) return;
  const int error = archive_errno(archive_);
  const char* why = archive_error_string(archive_);
  const std::string message = "cannot write " + shown_ + (why ? std::string(": ") + why : std::string());
  discarding_ = true;
  archive_write_finish_entry(archive_);
  RethrowStageFailure();
  throw Failure(error != 0 ? WriteErrorCode(error) : ARCERR_CANNOT_WRITE, message);
}

uint64_t ArchiveWriter::Commit() {
  Check(archive_write_close(archive_), "cannot write " + shown_);
  // The stage finishes after libarchive closes, so its end follows every archive byte. The size is
  // 0 if the status cannot be read.
  if (stage_) stage_->Finish();
  FileStatus st;
  const uint64_t size = StatusOf(file_.Fd(), st) ? st.size : 0;
  if (!file_.Commit()) throw WriteFailure(shown_);
  return size;
}

}  // namespace arc
