/*
 * Identifies files and folders by volume serial number and file index, so that two names for one
 * file can be told apart from two files, and so that a folder walk can notice it has come back to
 * a folder it is already inside. TSameFile compares full paths first and uses the identity only
 * when the names differ. TWalkPath keeps a stack of the identities of the folders entered, so each
 * Enter that returns true must be paired with one Leave.
 */
#include "archives/FileIdentity.h"

#include <algorithm>

#include "archives/ArchiverLibrary.h"
#include "archives/MbcsText.h"

namespace vx {

bool GetFileIdentity(const std::string& Path, TFileIdentity& Identity) {
  // An empty path means the current directory.
  const std::string path = Path.empty() ? std::string(".") : Path;
  // Access 0 with backup semantics opens folders as well as files and needs no read right. All
  // share modes let a file that others hold open still be queried.
  HANDLE h = VxCreateFile(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const BOOL ok = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  if (!ok) return false;
  Identity.Volume = info.dwVolumeSerialNumber;
  // The two halves form one 64-bit number; for example, high 1 and low 5 give 0x100000005.
  Identity.Index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  // File systems without file numbers report 0 for every file.
  return Identity.Index != 0;
}

// Known stays false when the identity cannot be read; NamedBy then matches by full name only.
TSameFile::TSameFile(const std::string& Path)
    : FullPath(ExpandFileName(Path)), Known(GetFileIdentity(Path, Identity)) {}

bool TSameFile::NamedBy(const std::string& Other) const {
  // Names are compared first and without regard to case, so a path that does not exist still
  // matches itself.
  if (CompareText(FullPath, ExpandFileName(Other)) == 0) return true;
  TFileIdentity other;
  return Known && GetFileIdentity(Other, other) && other == Identity;
}

bool TWalkPath::Enter(const std::string& Folder) {
  TFileIdentity id;
  // A folder without an identity skips the cycle check but is still pushed, so the following Leave
  // pops its own entry.
  if (!GetFileIdentity(Folder, id)) id = TFileIdentity();
  else if (std::find(Path.begin(), Path.end(), id) != Path.end()) return false;
  Path.push_back(id);
  return true;
}

void TWalkPath::Leave() {
  // Leave on an empty stack does nothing.
  if (!Path.empty()) Path.pop_back();
}

}  // namespace vx
