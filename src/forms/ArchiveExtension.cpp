/*
 * Maps the dialog's archive type to the extensions its archives may carry. It also checks a name
 * against them and builds the warning shown when the name does not fit.
 */
#include "forms/ArchiveExtension.h"

#include "archives/MbcsText.h"
#include "archives/Paths.h"

namespace vx {

namespace {

const char kMismatchLead[] = "添付ファイル名の拡張子が圧縮形式に合いません: ";
const char kFittingLead[] = "使える拡張子: ";
const char kSfxMark[] = " (自己解凍)";
const char kOmitAdvice[] = "拡張子を省くと自動で付きます。";

}  // namespace

std::vector<std::string> FittingExtensions(int ArchiveType, bool Sfx) {
  // The self-extracting choice wins over the type: every type gives ".exe".
  if (Sfx) return {".exe"};
  switch (ArchiveType) {
    case 0: return {".lzh"};
    case 1: return {".zip"};
    case 2: return {".cab"};
    // "name.tar.gz" is the other usual name of a tar+gzip archive.
    case 3: return {".tgz", ".gz"};
    case 4: return {".bz2"};
    // An unknown type has no extensions, so ExtensionFits is false for every name.
    default: return {};
  }
}

bool ExtensionFits(const std::string& Name, int ArchiveType, bool Sfx) {
  // Only the last extension is compared, so "data.tar.gz" fits type 3 through ".gz".
  const std::string ext = ExtractFileExt(Name);
  for (const std::string& fitting : FittingExtensions(ArchiveType, Sfx))
    if (CompareText(ext, fitting) == 0) return true;
  return false;
}

std::string ExtensionMismatchMessage(const std::string& Name, int ArchiveType, bool Sfx) {
  std::string fitting;
  // Joined with commas: type 3 gives ".tgz, .gz".
  for (const std::string& ext : FittingExtensions(ArchiveType, Sfx)) fitting += (fitting.empty() ? "" : ", ") + ext;
  // The lines are joined with CRLF, and the self-extracting note follows the list of extensions.
  return kMismatchLead + Name + "\r\n" + kFittingLead + fitting + (Sfx ? kSfxMark : "") + "\r\n" + kOmitAdvice;
}

}  // namespace vx
