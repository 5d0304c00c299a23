#include "forms/PackFailure.h"

#include <cstdio>

#include "archives/ArchiverDll.h"
#include "forms/ListCheck.h"

namespace vx {

namespace {

const char kFailed[] = "圧縮ファイルの作成に失敗しました。";
const char kCodeLead[] = "エラーコード: ";
const char kErrorPrefix[] = "Error: ";
const char kTooLargeForFormat[] = "この形式に入れるには大きすぎます";
const char kNameNotStored[] = "この形式に名前を入れられません";

struct TFileReason {
  std::string Text;
  std::string Name;
};

// The text after "Error: " of the report's first such line, or empty.
std::string FirstErrorLine(const std::string& Output) {
  std::string::size_type start = 0;
  while (start < Output.size()) {
    std::string::size_type end = Output.find_first_of("\r\n", start);
    if (end == std::string::npos) end = Output.size();
    const std::string line = Output.substr(start, end - start);
    if (line.rfind(kErrorPrefix, 0) == 0) return line.substr(sizeof kErrorPrefix - 1);
    start = end + 1;
  }
  return std::string();
}

bool After(const std::string& Text, const std::string& Prefix, std::string& Rest) {
  if (Text.rfind(Prefix, 0) != 0) return false;
  Rest = Text.substr(Prefix.size());
  return true;
}

// Our libraries end a file they cannot read with the system's reason.
TFileProblem ProblemOfReason(const std::string& Reason) {
  if (Reason == "the file is in use by another program") return TFileProblem::InUse;
  if (Reason == "Permission denied") return TFileProblem::NoPermission;
  if (Reason == "No such file or directory") return TFileProblem::Missing;
  return TFileProblem::Unreadable;
}

// The reason and the file of an "Error:" line that names one.
TFileReason FileReasonOf(const std::string& Line) {
  std::string rest;
  if (After(Line, "cannot find the file ", rest)) return {ProblemText(TFileProblem::Missing), rest};
  if (After(Line, "cannot read the file ", rest)) {
    // A Windows file name holds no ": ", so the last one ends the name.
    const std::string::size_type cut = rest.rfind(": ");
    if (cut == std::string::npos) return {ProblemText(TFileProblem::Unreadable), rest};
    return {ProblemText(ProblemOfReason(rest.substr(cut + 2))), rest.substr(0, cut)};
  }
  if (After(Line, "cannot add ", rest)) return {kTooLargeForFormat, rest.substr(0, rest.find(": "))};
  const std::string notStored = " cannot be stored in code page 932";
  if (After(Line, "the name ", rest) && rest.size() > notStored.size() &&
      rest.compare(rest.size() - notStored.size(), notStored.size(), notStored) == 0)
    return {kNameNotStored, rest.substr(0, rest.size() - notStored.size())};
  if (After(Line, "cannot store the name ", rest)) return {kNameNotStored, rest};
  return {};
}

// What a result code of the family means, where it says something the
// user can act on.
std::string ReasonOfCode(int Code) {
  switch (Code) {
    case ARCERR_DISK_SPACE: return "一時フォルダのあるディスクの空きが足りません。";
    case ARCERR_FILE_OPEN: return "圧縮するファイルを開けません。";
    case ARCERR_CANNOT_READ: return "圧縮するファイルを読めません。";
    case ARCERR_CANNOT_WRITE: return "圧縮ファイルを書き込めません。";
    case ARCERR_TMP_OPEN: return "一時フォルダに作業用のファイルを作れません。";
    case ARCERR_ENOUGH_MEMORY: return "メモリが足りません。";
    case ARCERR_NOT_SUPPORT: return "ファイルの大きさか数が、この形式の上限を超えています。";
    case ARCERR_NOT_FILENAME: return "圧縮できるファイルがありません。";
    default: return std::string();
  }
}

std::string CodeText(int Code) {
  char text[16] = {};
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(Code));
  return text;
}

}  // namespace

std::string PackFailureMessage(int Code, const std::string& Output,
                               const std::function<std::string(const std::string&)>& ListedPath) {
  std::string message = kFailed;
  const std::string line = FirstErrorLine(Output);
  const TFileReason file = FileReasonOf(line);
  const std::string reason = ReasonOfCode(Code);
  if (!file.Name.empty())
    message += "\r\n" + file.Text + ":\r\n" + ListedPath(file.Name);
  else if (!reason.empty())
    message += "\r\n" + reason;
  // A report we cannot read, or a code we cannot explain: the code itself.
  if (line.empty() || (file.Name.empty() && reason.empty())) message += "\r\n" + std::string(kCodeLead) + CodeText(Code);
  return message;
}

std::string PackFailureMessage(const std::string& Reason) { return std::string(kFailed) + "\r\n" + Reason; }

}  // namespace vx
