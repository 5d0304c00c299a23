// The attachment dialog's check of names that code page 932 cannot hold,
// before anything is packed.
#include "forms/TrueNames.h"
#include "forms/zipform.h"
#include "archives/Paths.h"
#include "platform/ForeignChars.h"

namespace vx {

bool TZipListForm::TrueNamesRefused(const std::string& Name, const std::string& BaseDir) {
  std::string warning = ArchiveNameRefusal(Name);
  if (warning.empty()) {
    std::vector<std::string> names;
    for (const std::string& item : FilesListBox->Items()) {
      const std::string path = BaseDir.empty() ? item : JoinPath(BaseDir, item);
      if (vxtext::HoldsForeign(path)) names.push_back(path);
    }
    if (names.empty() || FormatTakesTrueNames(ArchiveType())) return false;
    warning = TrueNameRefusal(names, ArchiveType(), FormatTakesTrueNames);
  }
  MessageDlg(Handle(), warning, mtWarning, {mbOK});
  // Whole-folder mode had rewritten the list: the user's own comes back.
  if (!BaseDir.empty()) ComeBack(BaseDir);
  return true;
}

}  // namespace vx
