// The Win32 side of os/EntryNames.h. In the "C" locale libarchive keeps a
// name it converted (a Unicode mark, a charset option) as UTF-16 and any
// other as the archive's bytes, which its wide form then shows one byte to
// a character. So a wide name with a character above U+00FF is Unicode;
// one without is the archive's bytes, read as UTF-8 or code page 932 where
// they are either, and as Latin-1 text (a converted name such as "café")
// where they are neither.
#include "os/EntryNames.h"

#include <clocale>
#include <string>

#include "os/WinNames.h"
#include "os/win32/Wide.h"
#include "platform/win32api.h"

namespace arc {

namespace {

bool FromWide(const wchar_t* wide, std::string& out) {
  if (wide == nullptr) return false;
  const std::wstring w = wide;
  bool bytes = true;
  for (wchar_t c : w) bytes = bytes && c <= 0xFF;
  if (!bytes) return win32::WideToUtf8(w, out);
  std::string raw;
  for (wchar_t c : w) raw += static_cast<char>(c);
  std::string converted;
  if (IsUtf8(raw)) {
    out = raw;
  } else if (ToUtf8(raw, converted)) {
    out = converted;
  } else if (!win32::WideToUtf8(w, out)) {
    out = raw;
  }
  return true;
}

}  // namespace

// The C runtime's locale is the process's: it is the host's again as soon
// as the reader or writer is done.
NameLocale::NameLocale(Use use) {
  const char* wanted = use == Use::Reading ? "C" : ".932";
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  if (current != nullptr && std::string(current) != wanted) {
    saved_ = current;
    std::setlocale(LC_CTYPE, wanted);
  }
}

NameLocale::~NameLocale() {
  if (!saved_.empty()) std::setlocale(LC_CTYPE, saved_.c_str());
}

std::string EntryPathUtf8(archive_entry* entry) {
  std::string name;
  return FromWide(archive_entry_pathname_w(entry), name) ? name : std::string();
}

bool EntryHardlinkUtf8(archive_entry* entry, std::string& target) {
  return FromWide(archive_entry_hardlink_w(entry), target);
}

bool EntrySymlinkUtf8(archive_entry* entry, std::string& target) {
  return FromWide(archive_entry_symlink_w(entry), target);
}

void SetEntryPathUtf8(archive_entry* entry, const std::string& utf8) {
  std::wstring wide;
  if (win32::Utf8ToWide(utf8, wide)) archive_entry_copy_pathname_w(entry, wide.c_str());
  else archive_entry_update_pathname_utf8(entry, utf8.c_str());
}

int OpenArchiveFiles(struct archive* a, const std::vector<std::string>& paths, size_t blockSize) {
  std::vector<std::wstring> wide;
  for (const std::string& p : paths) wide.push_back(win32::WidePath(p));
  std::vector<const wchar_t*> names;
  for (const std::wstring& w : wide) names.push_back(w.c_str());
  names.push_back(nullptr);
  return archive_read_open_filenames_w(a, names.data(), blockSize);
}

}  // namespace arc
