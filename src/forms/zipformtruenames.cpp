// The attachment dialog's check of the names it is about to pack: a name
// code page 932 cannot hold, for a format that cannot pack it, or a stored
// name longer than the format holds. Warned before anything is packed.
#include "archives/MbcsText.h"
#include "archives/Paths.h"
#include "forms/TrueNames.h"
#include "forms/zipform.h"
#include "platform/ForeignChars.h"

namespace vx {

namespace {

// What a format can store: a name it takes, and one not longer than it holds.
bool CanStore(int Type, bool Foreign, std::size_t Utf8Length, std::size_t Cp932Length) {
  if (Foreign && !FormatTakesTrueNames(Type)) return false;
  const std::size_t limit = StoredNameLimit(Type);
  return limit == 0 || (Foreign ? Utf8Length : Cp932Length) <= limit;
}

// The format the archive will have: the name's extension chooses it, as
// it chooses the back-end; a self-extracting one is built under its
// format's own. -1 for a name of no format (packing then says so).
int FormatOfArchive(const std::string& Name, bool Sfx, int ArchiveType) {
  if (Sfx) return ArchiveType;
  const std::string ext = ExtractFileExt(Name);
  static const char* const kExtensions[] = {".lzh", ".zip", ".cab", ".tgz", ".bz2"};
  for (int type = 0; type <= 4; ++type)
    if (CompareText(ext, kExtensions[type]) == 0) return type;
  return -1;
}

}  // namespace

bool TZipListForm::TrueNamesRefused(const std::string& Name, const std::string& BaseDir) {
  std::string warning = ArchiveNameRefusal(Name);
  const int format = FormatOfArchive(Name, SfxCheckBox->Checked(), ArchiveType());
  if (warning.empty() && format >= 0) {
    bool anyForeign = vxtext::HoldsForeign(BaseDir);
    for (const std::string& item : FilesListBox->Items()) anyForeign = anyForeign || vxtext::HoldsForeign(item);
    std::vector<std::string> foreign, tooLong;
    const std::size_t limit = StoredNameLimit(format);
    for (const std::string& item : FilesListBox->Items()) {
      const std::string path = BaseDir.empty() ? item : JoinPath(BaseDir, item);
      if (vxtext::HoldsForeign(path)) foreign.push_back(path);
      // Whole-folder mode stores the path below the folder, else the name.
      const std::string stored = BaseDir.empty() ? ExtractFileName(item) : item;
      if (limit > 0 && StoredNameLength(stored, anyForeign) > limit) tooLong.push_back(path);
    }
    if (!foreign.empty() && !FormatTakesTrueNames(format)) {
      warning = TrueNameRefusal(foreign, format, FormatTakesTrueNames);
    } else if (!tooLong.empty()) {
      const auto takes = [&](int Type) {
        for (const std::string& item : FilesListBox->Items()) {
          const std::string stored = BaseDir.empty() ? ExtractFileName(item) : item;
          if (!CanStore(Type, vxtext::HoldsForeign(stored), StoredNameLength(stored, true), stored.size()))
            return false;
        }
        return true;
      };
      warning = LongNameRefusal(tooLong, format, takes);
    }
  }
  if (warning.empty()) return false;
  MessageDlg(Handle(), warning, mtWarning, {mbOK});
  // Whole-folder mode had rewritten the list: the user's own comes back.
  if (!BaseDir.empty()) ComeBack(BaseDir);
  return true;
}

}  // namespace vx
