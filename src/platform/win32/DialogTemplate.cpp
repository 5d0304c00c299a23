/*
 * Builds an extended dialog template in memory as a vector of 16-bit words. The constructor writes
 * the header, caption and font, and each AddControl appends one item and raises the item count
 * kept in the header. Texts become UTF-16 words ending in a zero word, and a DWORD goes in low
 * word first. Data points into the vector, so a later AddControl can move the buffer and leave an
 * earlier pointer stale.
 */
#include "platform/win32/DialogTemplate.h"

#include "platform/win32/TextNames.h"

namespace vxwin {

namespace {

// An empty text gives an empty string without calling the converter. WideOfText is tried first;
// only when it declines does the system ANSI code page convert, first measuring the length in
// characters and then filling a string of that length.
std::wstring Wide(const std::string& Ansi) {
  if (Ansi.empty()) return std::wstring();
  std::wstring exact;
  if (WideOfText(Ansi, exact)) return exact;
  const int n = MultiByteToWideChar(CP_ACP, 0, Ansi.data(), static_cast<int>(Ansi.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, Ansi.data(), static_cast<int>(Ansi.size()), out.data(), n);
  return out;
}

}  // namespace

TDialogTemplate::TDialogTemplate(DWORD Style, DWORD ExStyle, const RECT& Bounds, const std::string& Caption,
                                 const TDialogFont& Font) {
  Word(1);       // dlgVer
  Word(0xFFFF);  // signature of the extended form
  DWord(0);      // helpID
  DWord(ExStyle);
  DWord(Style | DS_SETFONT);
  // Remembers the index of the item count, which starts at zero; each AddControl raises the word
  // at this index by one.
  FCountAt = FWords.size();
  Word(0);
  Word(static_cast<WORD>(Bounds.left));
  Word(static_cast<WORD>(Bounds.top));
  Word(static_cast<WORD>(Bounds.right - Bounds.left));
  Word(static_cast<WORD>(Bounds.bottom - Bounds.top));
  Word(0);  // no menu
  Word(0);  // the dialog manager's own class
  Text(Caption);
  Word(Font.PointSize);
  Word(FW_NORMAL);
  Word(static_cast<WORD>(Font.Charset << 8));  // italic 0, then the charset byte
  Text(Font.Face);
}

void TDialogTemplate::DWord(DWORD Value) {
  Word(LOWORD(Value));
  Word(HIWORD(Value));
}

void TDialogTemplate::Text(const std::string& Ansi) {
  for (wchar_t c : Wide(Ansi)) Word(static_cast<WORD>(c));
  Word(0);
}

// Each item must start on a DWORD boundary counted from the template's first word, so an odd word
// count gets one pad word.
void TDialogTemplate::AlignDWord() {
  if (FWords.size() % 2 != 0) Word(0);
}

void TDialogTemplate::AddControl(TDialogClass Class, const std::string& Caption, DWORD Style, DWORD ExStyle,
                                 const RECT& Bounds, DWORD Id) {
  AlignDWord();
  DWord(0);  // helpID
  DWord(ExStyle);
  DWord(Style | WS_CHILD);
  Word(static_cast<WORD>(Bounds.left));
  Word(static_cast<WORD>(Bounds.top));
  Word(static_cast<WORD>(Bounds.right - Bounds.left));
  Word(static_cast<WORD>(Bounds.bottom - Bounds.top));
  DWord(Id);
  if (Class == TDialogClass::Progress) {
    Text("msctls_progress32");
  } else {
    Word(0xFFFF);
    Word(static_cast<WORD>(Class));
  }
  Text(Caption);
  Word(0);  // no creation data
  ++FWords[FCountAt];
}

}  // namespace vxwin
