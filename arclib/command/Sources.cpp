/*
 * Expands the file arguments of a packing command into SourceItems. CollectSources resolves each
 * argument against the base directory. An existing file or directory is added directly; otherwise
 * the argument's last component is read as a wildcard and its directory is walked. Collector
 * applies the SourceRules, descends into trees and drops duplicates. Archive names are taken
 * relative to the base anchor and stored as UTF-8 with '/' separators.
 */
#include "command/Sources.h"

#include <algorithm>
#include <set>

#include "archives/ArchiverDll.h"
#include "text/Cp932.h"
#include "command/Failure.h"
#include "text/Wildcard.h"
#include "os/WinNames.h"

namespace arc {

namespace {

std::string JoinName(const std::string& dir, const std::string& name) {
  // An empty directory means the top level, so no leading slash appears in archive names.
  return dir.empty() ? name : dir + "/" + name;
}

std::string JoinPosix(const std::string& dir, const std::string& name) {
  // Avoids a doubled slash when the directory already ends in one; for example, '/' and 'a' give
  // '/a'.
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Children of a directory, sorted by name; "." and ".." left out.
std::vector<std::string> ReadDirectory(const std::string& posixDir, const std::string& shown) {
  std::vector<std::string> names;
  if (!ListDirectory(posixDir, names)) throw Failure(ARCERR_FILE_OPEN, "cannot read the directory " + shown);
  // Sorting makes the member order independent of the order the directory listing returns.
  std::sort(names.begin(), names.end());
  return names;
}

class Collector {
 public:
  Collector(const SourceRules& rules, std::vector<SourceItem>& out) : rules_(rules), out_(out) {}

  // One file or directory found on disk; `name` is its archive name.
  void AddPath(const std::string& posix, const std::string& name, const FileStatus& status) {
    SourceItem item;
    item.posixPath = posix;
    item.name = name;
    item.shownName = Cp932ForReport(name);
    item.directory = status.IsDirectory();
    item.status = status;
    if (item.directory) {
      // A directory becomes its own member only when paths are kept and it has a name, so the top
      // level (an empty name) never does.
      if (rules_.directoryEntries && rules_.keepPaths && !name.empty()) Push(item);
      // Walking with no pattern adds every child, so the whole tree enters.
      if (rules_.expandDirectories) Walk(posix, name, nullptr);
    } else if (status.IsRegular()) {
      Push(item);
    }
  }

  // Children of a directory: all, or those matching `pattern` (and, with
  // recursion, matches in subdirectories too).
  void Walk(const std::string& posixDir, const std::string& dirName, const std::string* pattern) {
    for (const std::string& child : ReadDirectory(posixDir, Cp932ForReport(dirName.empty() ? posixDir : dirName))) {
      const std::string posix = JoinPosix(posixDir, child);
      FileStatus own, st;
      // own is the status of the entry itself and st the one with links followed. A child whose
      // status cannot be read is skipped silently.
      if (!StatusOf(posix, own, false)) continue;
      if (!StatusOf(posix, st)) continue;  // a dangling link
      // Linked directories are not entered: no cycles, nothing outside.
      if (own.IsLink() && st.IsDirectory()) continue;
      const std::string name = rules_.keepPaths ? JoinName(dirName, child) : child;
      if (pattern == nullptr) {
        AddPath(posix, name, st);
        continue;
      }
      std::string cp932;
      // The pattern is compared in code page 932, so a child whose name does not convert never
      // matches.
      if (ToCp932(child, cp932) && MatchWildcard(*pattern, cp932, rules_.wildcardClasses)) {
        ++matches_;
        AddPath(posix, name, st);
      } else if (rules_.recurseWildcards && st.IsDirectory()) {
        // Without kept paths the prefix is dropped, so matches deep in the tree get bare names.
        Walk(posix, rules_.keepPaths ? JoinName(dirName, child) : std::string(), pattern);
      }
    }
  }

  // Counts pattern matches across Walk calls, so CollectSources can tell whether one argument
  // found anything.
  size_t matches_ = 0;

 private:
  void Push(const SourceItem& item) {
    // The key joins disk path and archive name with a NUL. The same file reached twice under one
    // name is added once, but it is kept under two different names.
    if (!seen_.insert(item.posixPath + '\0' + item.name).second) return;
    out_.push_back(item);
  }

  const SourceRules& rules_;
  std::vector<SourceItem>& out_;
  std::set<std::string> seen_;
};

bool IsAbsolute(const std::string& win) {
  if (!win.empty() && (win[0] == '\\' || win[0] == '/')) return true;
  // A leading slash or backslash, or a drive colon, marks an absolute path. A ':' after a lead
  // byte is not taken as a drive.
  return win.size() >= 2 && win[1] == ':' && !IsLeadByte(static_cast<unsigned char>(win[0]));
}

// The archive name (UTF-8) of a full Windows path: below the anchor when
// it lies there, else the path without its drive.
std::string StoredName(const std::string& full, const std::string& anchor, bool keepPaths, const std::string& shown) {
  std::string win;
  if (!keepPaths) {
    win = SplitPath(full).back();
  } else {
    // A case-insensitive ASCII prefix test against the anchor plus a separator. For example,
    // anchor C:\base and full C:\base\sub\a.txt give sub\a.txt, and the anchor itself gives an
    // empty name.
    const std::string prefix = EndsWithSeparator(anchor) ? anchor : anchor + "\\";
    if (UpperAscii(full.substr(0, prefix.size())) == UpperAscii(prefix))
      win = full.substr(prefix.size());
    else if (UpperAscii(full) == UpperAscii(anchor))
      win.clear();
    else
      win = WithoutDrive(full);
  }
  std::string utf8;
  if (!ToUtf8(WithSlashes(win), utf8)) throw Failure(ARCERR_NOT_FILENAME, "cannot store the name " + shown);
  while (!utf8.empty() && utf8.back() == '/') utf8.pop_back();
  return utf8;
}

}  // namespace

std::vector<SourceItem> CollectSources(const std::string& baseDirWin, const std::vector<std::string>& args,
                                       const SourceRules& rules) {
  std::vector<SourceItem> out;
  Collector collector(rules, out);
  // An empty base means the current directory, which is also the anchor names are made relative
  // to.
  const std::string anchor = FullWinPath(baseDirWin.empty() ? std::string(".") : baseDirWin);
  for (const std::string& rawArg : args) {
    const std::string arg = WithBackslashes(rawArg);
    const std::vector<std::string> parts = SplitPath(arg);
    const std::string last = parts.back();
    const bool wild = HasWildcards(last, rules.wildcardClasses);
    // Relative arguments are joined under the base; absolute ones are used as given.
    const std::string joined = IsAbsolute(arg) || baseDirWin.empty()
                                   ? arg
                                   : (EndsWithSeparator(baseDirWin) ? baseDirWin : baseDirWin + "\\") + arg;
    const std::string joinedLiteral =
        rules.wildcardClasses ? UnescapeClasses(joined) : joined;
    // A literal file wins over a pattern reading of its name ("a[1].txt").
    std::string posix;
    FileStatus st;
    const std::string full = FullWinPath(joinedLiteral);
    // An existing path is taken literally before any wildcard reading.
    if (PosixPathOf(full, posix) && StatusOf(posix, st)) {
      collector.AddPath(posix, StoredName(full, anchor, rules.keepPaths, rawArg), st);
      continue;
    }
    if (!wild) throw Failure(ARCERR_FILE_OPEN, "cannot find the file " + rawArg);
    const size_t cut = full.size() - SplitPath(full).back().size();
    const std::string dirFull = FullWinPath(full.substr(0, cut));
    std::string posixDir;
    if (!PosixPathOf(dirFull, posixDir) || !StatusOf(posixDir, st) || !st.IsDirectory())
      throw Failure(ARCERR_FILE_OPEN, "cannot find the directory of " + rawArg);
    // Matches below this directory get its stored name as their prefix.
    const std::string dirName = rules.keepPaths ? StoredName(dirFull, anchor, true, rawArg) : std::string();
    const size_t before = collector.matches_;
    collector.Walk(posixDir, dirName, &last);
    // Each wildcard argument must match at least once, which is checked by comparing the count
    // before and after its walk.
    if (collector.matches_ == before) throw Failure(ARCERR_FILE_OPEN, "no file matches " + rawArg);
  }
  return out;
}

}  // namespace arc
