// Names of libarchive's entries as our libraries use them (UTF-8), however
// the system has libarchive keep them, and archives of several files
// opened by their paths. libarchive converts names through the current
// locale: NameLocale gives it the one these functions expect.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <string>
#include <vector>

namespace arc {

// For the life of a reader or writer: on POSIX a thread locale of UTF-8, in
// which names with a Unicode mark arrive as UTF-8 and others as the
// archive's bytes. On Windows a reader runs in the "C" locale, in which
// libarchive keeps names it converts as UTF-16 and others as the archive's
// bytes; a writer in code page 932, in which libarchive has a narrow form
// of every name our command lines can give (its writers refuse a name
// without one) and converts it to UTF-8 where the format stores that.
class NameLocale {
 public:
  enum class Use { Reading, Writing };
  explicit NameLocale(Use use);
  ~NameLocale();
  NameLocale(const NameLocale&) = delete;
  NameLocale& operator=(const NameLocale&) = delete;

 private:
  void* previous_ = nullptr;  // POSIX: the thread's locale before
  std::string saved_;         // Windows: the process's LC_CTYPE before
};

// The member's name: UTF-8 as the archive marks it, else the archive's
// bytes read as UTF-8 when they are, else as code page 932 (what Japanese
// Windows tools write).
std::string EntryPathUtf8(archive_entry* entry);
// The target of a hard link or symbolic link; false when there is none.
bool EntryHardlinkUtf8(archive_entry* entry, std::string& target);
bool EntrySymlinkUtf8(archive_entry* entry, std::string& target);

// Gives a member to be written its name (UTF-8), in the form libarchive's
// writers store as it is: on Windows the wide form, which they convert to
// UTF-8 where the format stores that (a pax header), since the narrow form
// they would otherwise take is the code page 932 one, in which Windows
// gives some characters a look-alike (é becomes e: café.txt would be
// stored as cafe.txt, the name of another file).
void SetEntryPathUtf8(archive_entry* entry, const std::string& utf8);

// archive_read_open_filenames for paths as os/Files takes them.
int OpenArchiveFiles(struct archive* a, const std::vector<std::string>& paths, size_t blockSize);

}  // namespace arc
