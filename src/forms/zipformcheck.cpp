// The attachment dialog's checks before anything is packed: the archive
// name's extension, one member name per file, and every listed file still
// there and readable. Each failure is a mistake the user can mend: a
// warning names it and the dialog stays open with its list.
#include "archives/MbcsText.h"
#include "archives/Paths.h"
#include "forms/ArchiveExtension.h"
#include "forms/ListCheck.h"
#include "forms/zipform.h"

namespace vx {

void TZipListForm::StayOpen(const std::string& BaseDir) {
  // Whole-folder mode rewrote the list relative to a folder that an attach
  // without it would not know.
  if (!BaseDir.empty()) RestoreListAndName();
  FKeptOpen = true;
}

bool TZipListForm::NameFitsFormat() {
  // The archive is made in the temporary folder under the name after any
  // folder part.
  const std::string::size_type cut = LastDelimiter("\\/:", FileNameEdit->Text);
  const std::string name = cut == std::string::npos ? FileNameEdit->Text : FileNameEdit->Text.substr(cut + 1);
  if (ExtractFileExt(name).empty()) {
    FileNameEdit->Text += ExtensionForName();
    return true;
  }
  if (ExtensionFits(name, FArchiveType, SfxCheckBox->Checked())) return true;
  MessageDlg(Handle(), ExtensionMismatchMessage(name, FArchiveType, SfxCheckBox->Checked()), mtWarning, {mbOK});
  return false;
}

bool TZipListForm::MemberNamesUnique(const std::string& BaseDir) {
  const auto clashes = MemberNameClashes(FilesListBox->Items(), !BaseDir.empty());
  if (clashes.empty()) return true;
  std::vector<std::vector<std::string>> shown = clashes;
  if (!BaseDir.empty())
    for (auto& group : shown)
      for (std::string& item : group) item = JoinPath(BaseDir, item);
  MessageDlg(Handle(), MemberClashMessage(shown), mtWarning, {mbOK});
  return false;
}

bool TZipListForm::ListedFilesReadable(const std::string& BaseDir) {
  std::vector<TFileWithProblem> problems;
  for (const std::string& item : FilesListBox->Items()) {
    const std::string path = BaseDir.empty() ? item : JoinPath(BaseDir, item);
    const TFileProblem problem = FileProblem ? FileProblem(path) : ReadProblemOf(path);
    if (problem != TFileProblem::None) problems.push_back({path, problem});
  }
  if (problems.empty()) return true;
  MessageDlg(Handle(), UnreadableFilesMessage(problems), mtWarning, {mbOK});
  return false;
}

std::string TZipListForm::ListedFileNamed(const std::string& Name, const std::string& BaseDir) const {
  // The ZIP library is handed paths with forward slashes; no trail byte of
  // code page 932 is one.
  std::string name = Name;
  for (char& ch : name)
    if (ch == '/') ch = '\\';
  const bool keepsPaths = !BaseDir.empty();
  for (const std::string& item : FilesListBox->Items()) {
    const std::string path = keepsPaths ? JoinPath(BaseDir, item) : item;
    if (CompareText(item, name) == 0 || CompareText(path, name) == 0) return path;
  }
  for (const std::string& item : FilesListBox->Items())
    if (MemberKey(item, keepsPaths) == MemberKey(name, keepsPaths)) return keepsPaths ? JoinPath(BaseDir, item) : item;
  return Name;
}

}  // namespace vx
