/*
 * Expands a file list into the sorted, duplicate-free list of files an archiver should take.
 * FilterFiles gives each entry to a TFileCollector, which walks folders through TFileSearch. The
 * collector filters by attributes, by a last-write date range, and by the recursion and short-name
 * switches, while TWalkPath stops it from entering a folder it is already inside. Once all entries
 * are collected, FilterFiles resets the switches it used in Options.
 */
#include "archives/Filters.h"

#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "archives/Exceptions.h"
#include "archives/FileIdentity.h"
#include "archives/MbcsText.h"

namespace vx {

namespace {

constexpr DWORD kSpecialAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | 0x08 /*volume*/ |
                                     FILE_ATTRIBUTE_DIRECTORY;
constexpr DWORD kFileAttributes = 0x21;          // read-only, archive
constexpr DWORD kAllFileAttributes = 0x27;       // ... and hidden, system
constexpr DWORD kSubdirectoryAttributes = 0x16;  // directory, hidden, system
constexpr DWORD kAnyAttributes = 0x3F;           // nothing left out

// Only "." and ".." match; a name such as "..." does not.
bool IsDotEntry(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Reads the two characters at position at as a decimal number; for example, "071231" at 2 gives
// 12. Any non-digit raises.
int ParseNumber(const std::string& S, std::string::size_type at) {
  const std::string part = S.substr(at, 2);
  int value = 0;
  for (char ch : part) {
    if (ch < '0' || ch > '9') throw EConvertError("'" + part + "' is not a valid integer value");
    value = value * 10 + (ch - '0');
  }
  return value;
}

// The ordering ignores letter case, so the result set treats "A.txt" and "a.TXT" as one name.
struct CompareTextLess {
  bool operator()(const std::string& a, const std::string& b) const { return CompareText(a, b) < 0; }
};

class TFileCollector {
 public:
  // Both dates are parsed once, in the constructor, so an invalid jo or job raises before any
  // folder is read. An a value of 1 or more also admits hidden and system files.
  TFileCollector(const TArchiverOptions& options)
      : Options(options),
        After(ParseDate(options.jo)),
        Before(ParseDate(options.job)),
        FileAttributes(options.a >= 1 ? kAllFileAttributes : kFileAttributes) {}

  // One walk from Dir; a link back to a directory above is not followed.
  void Walk(const std::string& Dir, const std::string& Mask) {
    TWalkPath walk;
    WalkDirectory(walk, Dir, Mask);
  }

  // The sorted result, moved out name by name.
  TStringList TakeResult() {
    TStringList list;
    list.reserve(Result.size());
    while (!Result.empty()) list.push_back(std::move(Result.extract(Result.begin()).value()));
    return list;
  }

 private:
  std::string EntryName(const VX_FIND_DATA& data) const {
    // With ji at 1 or more, the short name is used when the system has one.
    if (Options.ji >= 1 && data.cAlternateFileName[0] != '\0') return data.cAlternateFileName;
    return data.cFileName;
  }

  // Without bounds the time is not converted: nothing depends on it.
  bool InDateRange(const FILETIME& LastWrite) const {
    if (After == 0 && Before == 0) return true;
    const TDateTime t = FileTimeToDateTime(LastWrite);
    // After is inclusive and Before exclusive: jo 240101 with job 240201 takes only files last
    // written in January 2024.
    return (After == 0 || t >= After) && (Before == 0 || t < Before);
  }

  // A duplicate keeps the first spelling. Names mostly arrive in sorted
  // order, so the place just after the previous one is tried first.
  void Add(std::string Name) {
    // Set insert with a hint returns the existing element when the name is already there, so Last
    // always points at the name just offered.
    Last = Result.insert(Last == Result.end() ? Last : std::next(Last), std::move(Name));
  }

  void AddFile(const std::string& Dir, const VX_FIND_DATA& data) {
    if (!IsDotEntry(data.cFileName) && InDateRange(data.ftLastWriteTime))
      Add(JoinPath(Dir, EntryName(data)));
  }

  void WalkDirectory(TWalkPath& Walk, const std::string& Dir, const std::string& Mask) {
    const TWalkStep step(Walk, Dir);
    // A folder already on the current walk path ends this branch, which stops endless loops
    // through links.
    if (step.Cycle()) return;

    // Recursion needs r of 1 or more, but p above 0 with a plain name turns it off. For example,
    // r=1, p=1 and mask "a.txt" look only for Dir\a.txt.
    const bool recurse = Options.r >= 1 && !(Options.p > 0 && !HasWildcard(Mask));
    std::vector<std::string> subdirectories;
    if (recurse && Mask == "*.*") {
      // The file search and the subdirectory search would list the same
      // entries: one listing serves both, split by the same attribute rules.
      for (TFileSearch search(JoinPath(Dir, Mask), kAnyAttributes); search.Found(); search.Next()) {
        const VX_FIND_DATA& data = search.Data();
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
          // Directories never reach AddFile; files must pass the collector's attribute set.
          if (TFileSearch::Takes(data.dwFileAttributes, FileAttributes)) AddFile(Dir, data);
        } else if (TFileSearch::Takes(data.dwFileAttributes, kSubdirectoryAttributes) &&
                   !IsDotEntry(data.cFileName)) {
          subdirectories.push_back(EntryName(data));
        }
      }
    } else {
      // The file attribute sets lack the directory bit, so directories matching the mask are not
      // added as files.
      for (TFileSearch search(JoinPath(Dir, Mask), FileAttributes); search.Found(); search.Next())
        AddFile(Dir, search.Data());
      if (!recurse) return;
      // Subfolders are always searched with "*.*", so a mask such as "*.txt" still descends into
      // every folder.
      for (TFileSearch search(JoinPath(Dir, "*.*"), kSubdirectoryAttributes); search.Found();
           search.Next()) {
        const VX_FIND_DATA& data = search.Data();
        // The subdirectory attribute set also admits hidden and system files, so the directory bit
        // is checked again here.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !IsDotEntry(data.cFileName))
          subdirectories.push_back(EntryName(data));
      }
    }
    // Subfolders are walked only after this folder's own files are added, depth first.
    for (const std::string& name : subdirectories) WalkDirectory(Walk, JoinPath(Dir, name), Mask);
  }

  const TArchiverOptions& Options;
  const TDateTime After;
  const TDateTime Before;
  const DWORD FileAttributes;
  std::set<std::string, CompareTextLess> Result;
  // Last remembers the previous insertion so that Add can use it as a hint.
  std::set<std::string, CompareTextLess>::iterator Last = Result.end();
};

}  // namespace

TFileSearch::TFileSearch(const std::string& Path, DWORD Attributes)
    : ExcludeAttributes(~Attributes & kSpecialAttributes) {
  Handle = VxFindFirstFile(Path.c_str(), &FindData);
  // The first entry found may be excluded. If no entry matches, the search is closed, so Found
  // reports false.
  if (Found() && !SkipToMatch()) Close();
}

TFileSearch::~TFileSearch() { Close(); }

bool TFileSearch::Takes(DWORD EntryAttributes, DWORD SearchAttributes) {
  // Read-only and archive bits never exclude an entry; only the special attributes count.
  return (EntryAttributes & ~SearchAttributes & kSpecialAttributes) == 0;
}

bool TFileSearch::Matches() const { return (FindData.dwFileAttributes & ExcludeAttributes) == 0; }

bool TFileSearch::SkipToMatch() {
  while (!Matches())
    if (!VxFindNextFile(Handle, &FindData)) return false;
  return true;
}

bool TFileSearch::Next() {
  if (!Found()) return false;
  // At the end, or on an error, the handle is closed, so any later Next returns false at once.
  if (VxFindNextFile(Handle, &FindData) && SkipToMatch()) return true;
  Close();
  return false;
}

void TFileSearch::Close() {
  if (Handle != INVALID_HANDLE_VALUE) FindClose(Handle);
  Handle = INVALID_HANDLE_VALUE;
}

bool IsDirectory(const std::string& Name) {
  const DWORD attributes = VxGetFileAttributes(Name.c_str());
  // A path that does not exist counts as not a directory.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

TDateTime ParseDate(const std::string& S) {
  // Any other length gives 0, which InDateRange treats as no bound.
  if (S.size() != 6 && S.size() != 12) return 0;
  const int yy = ParseNumber(S, 0);
  // The two-digit year pivots at 80: "791231" is 2079-12-31, and "800101" is 1980-01-01.
  TDateTime result = EncodeDate(yy < 80 ? 2000 + yy : 1900 + yy, ParseNumber(S, 2), ParseNumber(S, 4));
  if (S.size() == 12) result += EncodeTime(ParseNumber(S, 6), ParseNumber(S, 8), ParseNumber(S, 10), 0);
  return result;
}

bool HasWildcard(const std::string& S) { return S.find_first_of("?*") != std::string::npos; }

TStringList FilterFiles(TArchiverOptions& Options, const TStringList* Files) {
  TFileCollector collector(Options);
  if (Files == nullptr || Files->empty()) {
    // With no list, the walk uses an empty folder name and mask "*.*".
    collector.Walk("", "*.*");
  } else {
    for (const std::string& entry : *Files) {
      // An r above 1 takes a named folder as a whole tree. Otherwise the entry splits into folder
      // and mask, so "src\*.c" searches src for *.c.
      if (Options.r > 1 && IsDirectory(entry))
        collector.Walk(entry, "*.*");
      else
        collector.Walk(ExtractFileDir(entry), ExtractFileName(entry));
    }
  }
  TStringList result = collector.TakeResult();
  // The reset comes only after collecting, because the collector reads r, p, ji and a through its
  // reference to Options during every walk.
  Options.r = -1;
  Options.jo = NoValue;
  Options.job = NoValue;
  Options.p = 1;
  return result;
}

}  // namespace vx
