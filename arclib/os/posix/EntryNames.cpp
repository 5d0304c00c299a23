// The POSIX side of os/EntryNames.h.
#include "os/EntryNames.h"

#include <locale.h>

#include "os/WinNames.h"

namespace arc {

namespace {

locale_t Utf8() {
  // This is made once per process and never freed. It tries both spellings of the UTF-8 C locale
  // and stays null when neither exists, and then NameLocale leaves the thread alone.
  static const locale_t utf8 = [] {
    locale_t l = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
    return l != nullptr ? l : newlocale(LC_ALL_MASK, "C.utf8", nullptr);
  }();
  return utf8;
}

bool Either(const char* utf8, const char* raw, std::string& out) {
  // The UTF-8 form wins; the raw form is taken as it is, with no guess at its encoding, unlike
  // EntryPathUtf8.
  const char* name = utf8 != nullptr ? utf8 : raw;
  if (name == nullptr) return false;
  out = name;
  return true;
}

}  // namespace

void SetEntryPathUtf8(archive_entry* entry, const std::string& utf8) {
  archive_entry_update_pathname_utf8(entry, utf8.c_str());
}

NameLocale::NameLocale(Use) {
  // uselocale returns the thread's locale before the call, which the destructor puts back; reading
  // and writing use the same locale here.
  if (Utf8() != nullptr) previous_ = uselocale(Utf8());
}

NameLocale::~NameLocale() {
  if (previous_ != nullptr) uselocale(static_cast<locale_t>(previous_));
}

std::string EntryPathUtf8(archive_entry* entry) {
  const char* name = archive_entry_pathname(entry);
  return name == nullptr ? std::string() : GuessNameToUtf8(name);
}

bool EntryHardlinkUtf8(archive_entry* entry, std::string& target) {
  return Either(archive_entry_hardlink_utf8(entry), archive_entry_hardlink(entry), target);
}

bool EntrySymlinkUtf8(archive_entry* entry, std::string& target) {
  return Either(archive_entry_symlink_utf8(entry), archive_entry_symlink(entry), target);
}

int OpenArchiveFiles(struct archive* a, const std::vector<std::string>& paths, size_t blockSize) {
  std::vector<const char*> names;
  for (const std::string& p : paths) names.push_back(p.c_str());
  // libarchive takes a null-terminated array of names; the pointers point into the caller's
  // strings.
  names.push_back(nullptr);
  return archive_read_open_filenames(a, names.data(), blockSize);
}

}  // namespace arc
