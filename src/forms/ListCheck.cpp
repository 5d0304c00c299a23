/*
 * Checks the attach list before packing. ReadProblemOf classifies a file by its attributes, by an
 * open with the sharing the archivers use and by a one-byte read. UnreadableFilesMessage groups
 * those results by problem under ProblemText headings. MemberKey folds each item to the name it
 * takes in the archive, MemberNameClashes groups the items whose keys match, and
 * MemberClashMessage lists them. NameLines caps every name list at kShownNames entries.
 */
#include "forms/ListCheck.h"

#include <map>

#include "archives/Paths.h"
#include "platform/ForeignChars.h"
#include "platform/win32api.h"

namespace vx {

namespace {

constexpr std::size_t kShownNames = 10;

const char kUnreadableAdvice[] = "一覧から削除するか、ファイルを使っているプログラムを閉じてから、もう一度添付してください。";
const char kClashLead[] = "次のファイルは圧縮ファイルの中で同じ名前になるため、受け取った人には一つしか届きません。";
const char kClashAdvice[] = "名前を変えるか、一つだけを残して一覧から削除してください。";

TFileProblem ProblemOfError(DWORD Error) {
  switch (Error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return TFileProblem::Missing;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return TFileProblem::InUse;
    case ERROR_ACCESS_DENIED:
      return TFileProblem::NoPermission;
    default:
      // Any code not listed above counts as Unreadable.
      return TFileProblem::Unreadable;
  }
}

// Closes a file on every way out.
class TFileHandle {
 public:
  explicit TFileHandle(HANDLE Handle) : Handle(Handle) {}
  ~TFileHandle() {
    if (Handle != INVALID_HANDLE_VALUE) CloseHandle(Handle);
  }
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;
  const HANDLE Handle;
};

// The upper-case trail byte of a double-byte letter of code page 932, or
// the trail byte itself: full-width Latin (82 81-9A), Greek (83 BF-D6) and
// Cyrillic (84 70-91 without 7F, beside 84 40-60).
unsigned char UpperTrail(unsigned char Lead, unsigned char Trail) {
  // Each branch shifts a lower-case trail to its upper-case trail on the same lead byte. For
  // example lead 0x82 with trail 0x81 gives 0x81 - 0x21 = 0x60, and lead 0x84 with trail 0x80
  // gives 0x80 - 0x80 + 0x4F = 0x4F. Lead 0x84 with trail 0x7F lies outside both Cyrillic ranges
  // and stays as it is.
  if (Lead == 0x82 && Trail >= 0x81 && Trail <= 0x9A) return static_cast<unsigned char>(Trail - 0x21);
  if (Lead == 0x83 && Trail >= 0xBF && Trail <= 0xD6) return static_cast<unsigned char>(Trail - 0x20);
  if (Lead == 0x84 && Trail >= 0x70 && Trail <= 0x7E) return static_cast<unsigned char>(Trail - 0x70 + 0x40);
  if (Lead == 0x84 && Trail >= 0x80 && Trail <= 0x91) return static_cast<unsigned char>(Trail - 0x80 + 0x4F);
  return Trail;
}

// The upper case of a Latin letter that code page 932 lacks (carried as a
// mark): Latin-1 (é, ü, ñ) and the letter pairs of Latin Extended-A (ł, ś,
// ž); other code points as they are.
char32_t UpperLatin(char32_t Code) {
  // For example 0xE9 becomes 0xC9. 0xF7 is skipped and 0xFF lies outside the range, so both stay.
  if (Code >= 0xE0 && Code <= 0xFE && Code != 0xF7) return Code - 0x20;
  const bool evenUpper = (Code >= 0x100 && Code <= 0x12F) || (Code >= 0x132 && Code <= 0x137) ||
                         (Code >= 0x14A && Code <= 0x177);
  const bool oddUpper = (Code >= 0x139 && Code <= 0x148) || (Code >= 0x179 && Code <= 0x17E);
  // In the even-upper ranges the lower case is the odd code, as 0x101 becomes 0x100; in the
  // odd-upper ranges it is the even code, as 0x13A becomes 0x139.
  if ((evenUpper && Code % 2 == 1) || (oddUpper && Code % 2 == 0)) return Code - 1;
  return Code;
}

}  // namespace

TFileProblem ReadProblemOf(const std::string& Path) {
  const DWORD attributes = VxGetFileAttributes(Path.c_str());
  // GetLastError is read right after the failing call, before anything else can change it.
  if (attributes == INVALID_FILE_ATTRIBUTES) return ProblemOfError(GetLastError());
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return TFileProblem::Missing;
  const TFileHandle file(VxCreateFile(Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.Handle == INVALID_HANDLE_VALUE) return ProblemOfError(GetLastError());
  // Another program's lock on the first bytes lets the file open but not
  // be read.
  char first = 0;
  DWORD read = 0;
  // An empty file reads successfully with zero bytes, so it counts as None.
  if (ReadFile(file.Handle, &first, 1, &read, nullptr)) return TFileProblem::None;
  return GetLastError() == ERROR_LOCK_VIOLATION ? TFileProblem::InUse : TFileProblem::Unreadable;
}

std::string ProblemText(TFileProblem Problem) {
  switch (Problem) {
    case TFileProblem::Missing: return "ファイルが見つかりません";
    case TFileProblem::InUse: return "他のプログラムが使用中のため読めません";
    case TFileProblem::NoPermission: return "読み取る権限がないため読めません";
    case TFileProblem::Unreadable: return "ファイルを読めません";
    case TFileProblem::None: break;
  }
  // None gives an empty text.
  return std::string();
}

std::string NameLines(const std::vector<std::string>& Names) {
  std::string lines;
  // For example 12 names give the first ten, one per line, then a count line for the remaining 2.
  // No line break follows the last line.
  for (std::size_t i = 0; i < Names.size() && i < kShownNames; ++i) lines += (i == 0 ? "" : "\r\n") + Names[i];
  if (Names.size() > kShownNames) lines += "\r\nほか " + std::to_string(Names.size() - kShownNames) + " 件";
  return lines;
}

std::string UnreadableFilesMessage(const std::vector<TFileWithProblem>& Files) {
  std::string message;
  // Headings follow this fixed order whatever the order of Files, and a file whose problem is None
  // appears under none of them.
  for (const TFileProblem problem :
       {TFileProblem::Missing, TFileProblem::InUse, TFileProblem::NoPermission, TFileProblem::Unreadable}) {
    std::vector<std::string> names;
    for (const TFileWithProblem& file : Files)
      if (file.Problem == problem) names.push_back(file.Path);
    if (!names.empty()) message += ProblemText(problem) + ":\r\n" + NameLines(names) + "\r\n";
  }
  return message + kUnreadableAdvice;
}

std::string MemberKey(const std::string& Item, bool KeepsPaths) {
  std::string key = KeepsPaths ? Item : ExtractFileName(Item);
  for (std::size_t i = 0; i < key.size(); ++i) {
    const auto ch = static_cast<unsigned char>(key[i]);
    char32_t code = 0;
    // Foreign marks are tested first, so their bytes are never taken for double-byte or ASCII
    // characters; the mark's code point is upper-cased and written back in its place.
    if (vxtext::ReadForeign(key, i, code)) {
      std::string upper;
      vxtext::AppendForeign(upper, UpperLatin(code));
      key.replace(i, vxtext::kForeignLength, upper);
      i += vxtext::kForeignLength - 1;
    } else if (i + 1 < key.size() && IsDBCSLeadByte(ch)) {
      key[i + 1] = static_cast<char>(UpperTrail(ch, static_cast<unsigned char>(key[i + 1])));
      ++i;
    } else if (ch >= 'a' && ch <= 'z') {
      key[i] = static_cast<char>(ch - 'a' + 'A');
    } else if (ch == '/') {
      // Both separators fold to a backslash, so d/x.txt and d\x.txt match in whole-folder mode.
      key[i] = '\\';
    }
  }
  return key;
}

std::vector<std::vector<std::string>> MemberNameClashes(const std::vector<std::string>& Items, bool KeepsPaths) {
  std::vector<std::vector<std::string>> groups;
  std::map<std::string, std::size_t> groupOfKey;
  for (const std::string& item : Items) {
    // The map gives each distinct key the index of its group, so groups keep the order in which
    // their first item appeared. For example, with KeepsPaths true, x.txt, y.txt and X.TXT give
    // the keys X.TXT, Y.TXT and X.TXT, and one clash group {x.txt, X.TXT}.
    const auto [at, added] = groupOfKey.emplace(MemberKey(item, KeepsPaths), groups.size());
    if (added) groups.emplace_back();
    groups[at->second].push_back(item);
  }
  std::vector<std::vector<std::string>> clashes;
  for (std::vector<std::string>& group : groups)
    if (group.size() > 1) clashes.push_back(std::move(group));
  return clashes;
}

std::string MemberClashMessage(const std::vector<std::vector<std::string>>& Clashes) {
  std::vector<std::string> names;
  // The groups are flattened into one list, so the ten-name limit of NameLines applies across all
  // groups together.
  for (const std::vector<std::string>& group : Clashes) names.insert(names.end(), group.begin(), group.end());
  return std::string(kClashLead) + "\r\n" + NameLines(names) + "\r\n" + kClashAdvice;
}

}  // namespace vx
