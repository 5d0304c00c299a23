/*
 * Runs an archiver library's command entry, switching the library to UTF-8 only for command lines
 * that carry characters outside code page 932. CallCommand converts the line and turns the switch
 * on for the call. It turns the switch off on every way out and converts the report back into the
 * module's text. The file-scope flag InUtf8 is true during such a call, so progress handlers can
 * ask CommandInUtf8 and ReportedName whether the names arriving are UTF-8.
 */
#include "archives/Utf8Command.h"

#include <cstring>

#include "archives/Archiver.h"
#include "archives/Exceptions.h"
#include "platform/ForeignChars.h"

namespace vx {

namespace {

const char kNoUtf8Message[] =
    "この圧縮ソフトは、シフトJIS にない文字を含むファイル名を扱えません。";
const char kUnconvertibleMessage[] = "ファイル名を UTF-8 に変換できません。";

TArcSetUnicodeModeProc Utf8Switch(HMODULE Library, const char* Prefix) {
  if (Library == nullptr) return nullptr;
  // For prefix "UnZip" the entry looked up is "UnZipSetUnicodeMode".
  const std::string name = std::string(Prefix) + "SetUnicodeMode";
  return reinterpret_cast<TArcSetUnicodeModeProc>(reinterpret_cast<void (*)()>(GetProcAddress(Library, name.c_str())));
}

std::string Utf8Of(const std::string& Text) {
  // The first call measures the length and the second fills the string. A length of zero or less
  // raises.
  const int n = VxTextToUtf8(Text.data(), static_cast<int>(Text.size()), nullptr, 0);
  if (n <= 0) throw EArchiver(kUnconvertibleMessage);
  std::string utf8(static_cast<size_t>(n), '\0');
  VxTextToUtf8(Text.data(), static_cast<int>(Text.size()), utf8.data(), n);
  return utf8;
}

// The library's UTF-8 report in the module's text, cut on a character
// boundary to the buffer's size; left as it is when it is no UTF-8.
void ReportToText(std::string& Output) {
  if (Output.empty()) return;
  // The library's report ends at the first NUL, not at the buffer's size.
  const size_t length = std::strlen(Output.c_str());
  const int n = VxUtf8ToText(Output.data(), static_cast<int>(length), nullptr, 0);
  if (n <= 0) return;
  std::string text(static_cast<size_t>(n), '\0');
  VxUtf8ToText(Output.data(), static_cast<int>(length), text.data(), n);
  size_t keep = 0;
  // Walks whole characters (a foreign mark, a double-byte pair or a single byte) and keeps the
  // longest prefix that leaves room for a NUL. With a 10-byte buffer at most 9 bytes stay, and a
  // two-byte character starting at byte 8 is dropped.
  for (size_t i = 0; i < text.size();) {
    size_t step = 1;
    char32_t unused;
    if (vxtext::ReadForeign(text, i, unused))
      step = vxtext::kForeignLength;
    else if (IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < text.size())
      step = 2;
    if (i + step > Output.size() - 1) break;
    i += step;
    keep = i;
  }
  // Zeroing first ends the kept text with NUL and leaves no trace of the UTF-8 report.
  std::memset(Output.data(), 0, Output.size());
  std::memcpy(Output.data(), text.data(), keep);
}

bool InUtf8 = false;

}  // namespace

bool CommandInUtf8() { return InUtf8; }

std::string ReportedName(const std::string& Name) {
  // Outside a UTF-8 command, names are already in the module's text. A name that cannot be
  // converted comes back unchanged.
  if (!InUtf8 || Name.empty()) return Name;
  const int n = VxUtf8ToText(Name.data(), static_cast<int>(Name.size()), nullptr, 0);
  if (n <= 0) return Name;
  std::string text(static_cast<size_t>(n), '\0');
  VxUtf8ToText(Name.data(), static_cast<int>(Name.size()), text.data(), n);
  return text;
}

bool HasUtf8Switch(HMODULE Library, const char* Prefix) { return Utf8Switch(Library, Prefix) != nullptr; }

int CallCommand(HMODULE Library, const char* Prefix, TArcCommandProc Command, HWND hWnd,
                const std::string& CmdLine, std::string& Output) {
  // A line without foreign marks goes straight to the entry, even for a library without the
  // switch.
  if (!vxtext::HoldsForeign(CmdLine))
    return Command(hWnd, CmdLine.c_str(), OutputBuffer(Output), OutputSize(Output));
  const TArcSetUnicodeModeProc setMode = Utf8Switch(Library, Prefix);
  // Raised before anything is converted or run.
  if (setMode == nullptr) throw EArchiver(kNoUtf8Message);
  const std::string utf8 = Utf8Of(CmdLine);
  // Off again on every way out: other callers of the library in this
  // process expect code page 932.
  struct TModeOff {
    TArcSetUnicodeModeProc SetMode;
    ~TModeOff() {
      SetMode(FALSE);
      InUtf8 = false;
    }
  } modeOff{setMode};
  // The switch goes on only after modeOff exists, so an exception from Command or ReportToText
  // still turns it off and clears InUtf8.
  setMode(TRUE);
  InUtf8 = true;
  const int result = Command(hWnd, utf8.c_str(), OutputBuffer(Output), OutputSize(Output));
  ReportToText(Output);
  return result;
}

}  // namespace vx
