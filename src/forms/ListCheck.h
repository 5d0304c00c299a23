// The list checked before anything is packed: every file is still there
// and can be read as the archiver libraries read it, and no two files
// would become one member of the archive. Each rule gives the warning the
// dialog shows, naming the files.
#pragma once

#include <string>
#include <vector>

namespace vx {

// What keeps an archiver library from reading a listed file.
enum class TFileProblem { None, Missing, InUse, NoPermission, Unreadable };

// Opens the file as the libraries open what they pack (for reading,
// sharing reading and writing) and reads its first byte. A folder where
// the file was counts as missing: it is not the file that was chosen.
TFileProblem ReadProblemOf(const std::string& Path);

// The reason of a problem, as the heading of the files it concerns
// ("ファイルが見つかりません").
std::string ProblemText(TFileProblem Problem);

// The names one a line, at most ten, then "ほか N 件" for the rest.
std::string NameLines(const std::vector<std::string>& Names);

struct TFileWithProblem {
  std::string Path;
  TFileProblem Problem;
};

// The warning for files that cannot be packed: for each problem its
// heading and its files, and what the user can do.
std::string UnreadableFilesMessage(const std::vector<TFileWithProblem>& Files);

// The member name an item becomes in the archive, folded so that names a
// Windows file system takes for one (ASCII, full-width Latin, Greek and
// Cyrillic letters in either case, and the Latin letters code page 932
// lacks) are equal. A normal attach stores the
// file name alone; whole-folder mode the path relative to the folder.
std::string MemberKey(const std::string& Item, bool KeepsPaths);

// Groups of items (each in list order, groups by their first item) that
// would share a member name.
std::vector<std::vector<std::string>> MemberNameClashes(const std::vector<std::string>& Items, bool KeepsPaths);

// The warning for such groups.
std::string MemberClashMessage(const std::vector<std::vector<std::string>>& Clashes);

}  // namespace vx
