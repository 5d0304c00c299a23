/*
 * Builds the refusals shown when a name cannot go into the chosen archive format. Format numbers 0
 * to 4 map to Lha, Zip, Cab and the two tar variants, and FormatTakesTrueNames asks each archiver
 * class. NamesAndFormats lists up to kNamesShown names and then every other format that the
 * caller's Takes predicate accepts. ArchiveNameRefusal and WithoutForeign work on the
 * foreign-character marks that vxtext reads.
 */
#include "forms/TrueNames.h"

#include "archivers/CAB32.h"
#include "archivers/LHA32.h"
#include "archivers/TAR32.h"
#include "archivers/ZIP32.h"
#include "platform/ForeignChars.h"
#include "platform/win32api.h"

namespace vx {

namespace {

const char kRefusalLead[] = "次のファイルは名前にシフトJISにない文字を含むため、";
const char kRefusalFormat[] = " 形式では圧縮できません。";
const char kOtherFormats[] = "この名前のまま圧縮できる形式: ";
const char kNoFormat[] = "この名前のまま圧縮できる形式はありません。ファイル名を変えてください。";
const char kMoreFiles[] = "ほか ";
const char kFilesUnit[] = " 個";
const char kArchiveNameLead[] = "添付ファイル名にシフトJISにない文字が含まれています: ";
const char kArchiveNameAdvice[] = "メールソフトはこの名前を受け取れません。添付ファイル名を変えてください。";

const char kLongLead[] = "次のファイルは格納する名前が長すぎるため (";
const char kLongBytes[] = " バイトまで)、";
const char kLongFormat[] = " 形式では圧縮できません。";

// A box taller than the screen would hide its buttons.
const std::size_t kNamesShown = 20;

}  // namespace

bool FormatTakesTrueNames(int ArchiveType) {
  switch (ArchiveType) {
    case 0: return TLha32::TakesTrueNames();
    case 1: return TZip32::TakesTrueNames();
    case 2: return TCab32::TakesTrueNames();
    case 3:
    // Both tar variants share one answer.
    case 4: return TTar32::TakesTrueNames();
    default: return false;
  }
}

std::string FormatCaption(int ArchiveType) {
  static const char* const kCaptions[] = {"Lha", "Zip", "Cab", "tar+gzip", "tar+bzip2"};
  // Any number outside 0 to 4 gives an empty caption.
  return ArchiveType >= 0 && ArchiveType <= 4 ? kCaptions[ArchiveType] : std::string();
}

namespace {

// The names, at most kNamesShown of them, and the formats that take them.
std::string NamesAndFormats(std::string text, const std::vector<std::string>& Names, int ArchiveType,
                            const std::function<bool(int)>& Takes) {
  for (std::size_t i = 0; i < Names.size() && i < kNamesShown; ++i) text += "\r\n" + Names[i];
  // For example 23 names show 20, then a line with the remaining 3.
  if (Names.size() > kNamesShown) text += "\r\n" + (kMoreFiles + std::to_string(Names.size() - kNamesShown)) + kFilesUnit;
  std::string formats;
  for (int type = 0; type <= 4; ++type) {
    // The chosen format is left out even when Takes accepts it. For example, with ArchiveType 1
    // and Takes true for 0, 1 and 3, the list reads "Lha, tar+gzip".
    if (type == ArchiveType || !Takes(type)) continue;
    if (!formats.empty()) formats += ", ";
    formats += FormatCaption(type);
  }
  text += "\r\n\r\n";
  text += formats.empty() ? std::string(kNoFormat) : kOtherFormats + formats;
  return text;
}

}  // namespace

std::string TrueNameRefusal(const std::vector<std::string>& Names, int ArchiveType,
                            const std::function<bool(int)>& Takes) {
  return NamesAndFormats(kRefusalLead + FormatCaption(ArchiveType) + kRefusalFormat, Names, ArchiveType, Takes);
}

// Only Cab (type 2) has a limit here; every other type gives 0.
std::size_t StoredNameLimit(int ArchiveType) { return ArchiveType == 2 ? 255 : 0; }

std::string LongNameRefusal(const std::vector<std::string>& Names, int ArchiveType,
                            const std::function<bool(int)>& Takes) {
  return NamesAndFormats(kLongLead + std::to_string(StoredNameLimit(ArchiveType)) + kLongBytes +
                             FormatCaption(ArchiveType) + kLongFormat,
                         Names, ArchiveType, Takes);
}

std::size_t StoredNameLength(const std::string& Name, bool Utf8) {
  if (!Utf8) return Name.size();
  const int n = VxTextToUtf8(Name.data(), static_cast<int>(Name.size()), nullptr, 0);
  // When the conversion gives no positive length, the byte count is used instead.
  return n > 0 ? static_cast<std::size_t>(n) : Name.size();
}

std::string ArchiveNameRefusal(const std::string& Name) {
  if (!vxtext::HoldsForeign(Name)) return std::string();
  return kArchiveNameLead + Name + "\r\n" + kArchiveNameAdvice;
}

std::string WithoutForeign(const std::string& Name) {
  std::string out;
  for (std::size_t i = 0; i < Name.size();) {
    char32_t unused;
    if (vxtext::ReadForeign(Name, i, unused)) {
      // Each mark, whatever its code point, becomes one underscore, so the result is
      // kForeignLength - 1 bytes shorter per mark.
      out += '_';
      i += vxtext::kForeignLength;
    } else {
      out += Name[i++];
    }
  }
  return out;
}

}  // namespace vx
