/*
 * Supplies the shared pieces of the self-extractor's dialogs: an empty dialog template whose
 * controls are added by hand in one font, sizing and centring on the screen's work area, and the
 * Text builder. Text appends into one fixed buffer, cutting short instead of overrunning. Its
 * pieces are code page 932 literals, decimal numbers, UTF-8 names converted through UTF-16 to the
 * ANSI code page, byte sizes with units, and translated failure reasons. Utf8 and Reason both go
 * through one static UTF-16 buffer, so texts are built on one thread at a time.
 */
#include "sfx/win32/SfxWindowParts.h"

#include <cstring>

namespace sfx::window {

namespace {

// SizeAndCentre passes this same style to AdjustWindowRectEx, so the frame and the sizing must
// change together or the client area comes out the wrong size.
constexpr DWORD kFrameStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFOREGROUND;

}  // namespace

// cdit is 0, so no item templates follow; DS_SETFONT is absent, so no font fields follow either.
const DLGTEMPLATE* DialogFrame() {
  // No menu, class, title or font follow the header.
  static const struct alignas(4) {
    // Dialog templates must be DWORD aligned, hence alignas(4) on the struct.
    DLGTEMPLATE head;
    // Each zero WORD means no menu, the default dialog class and an empty title; the caption is
    // set later with SetText.
    WORD menu, windowClass, title;
  } kFrame = {{kFrameStyle, 0, 0, 0, 0, 0, 0}, 0, 0, 0};
  return &kFrame.head;
}

// The negative height asks for a character height of 12 pixels rather than a cell height; the
// static is initialised on the first call and never deleted.
HFONT DialogFont() {
  // Made once, kept for the life of the program.
  static const HFONT font =
      CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "ＭＳ Ｐゴシック");
  return font;
}

HWND AddControl(HWND dialog, const char* windowClass, const char* text, DWORD style, DWORD exStyle, int x, int y,
                int width, int height, int id) {
  // WS_CHILD is always added, and the id is passed in the menu argument, which is how a child
  // window gets its control id.
  HWND control = CreateWindowExA(exStyle, windowClass, text, WS_CHILD | style, x, y, width, height,
                                 dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleA(nullptr), nullptr);
  // FALSE skips a redraw, since the control has only just been created.
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
  return control;
}

void SizeAndCentre(HWND dialog, int width, int height) {
  RECT rc{0, 0, width, height};
  // This turns the wanted client rectangle into the outer window rectangle, including caption and
  // border.
  AdjustWindowRectEx(&rc, kFrameStyle, FALSE, WS_EX_DLGMODALFRAME);  // which DS_MODALFRAME adds
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  // For example, with a work area 1920 wide and a window 400 wide, the left edge is 760.
  SetWindowPos(dialog, nullptr, work.left + (work.right - work.left - w) / 2, work.top + (work.bottom - work.top - h) / 2,
               w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool ToWide(const char* utf8, wchar_t* wide, int size) {
  // With length -1 the terminating NUL is converted and counted, and a result that does not fit in
  // size gives 0.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, size);
  // On failure the buffer is left as an empty string, so callers may still read it.
  if (n == 0) wide[0] = L'\0';
  return n > 0;
}

Text& Text::operator<<(const char* cp932) {
  while (*cp932 != '\0' && length_ < kSize - 1) text_[length_++] = *cp932++;
  text_[length_] = '\0';
  return *this;
}

Text& Text::operator<<(unsigned number) {
  // A 32-bit unsigned has at most 10 digits, so 12 bytes hold it and the NUL.
  char digits[12];
  char* p = digits + sizeof digits - 1;
  *p = '\0';
  // The digits are written backwards from the end; do-while makes 0 come out as "0".
  do {
    *--p = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0);
  return *this << p;
}

Text& Text::Utf8(const char* utf8) {
  // Being static, this buffer is shared by every Text.
  static wchar_t wide[kSize];  // the window's thread alone puts texts together
  // When the name is not valid UTF-8 or is longer than kSize, its bytes are appended unchanged.
  if (!ToWide(utf8, wide, kSize)) return *this << utf8;
  for (wchar_t* c = wide; *c != L'\0'; ++c)
    if (*c == L'/') *c = L'\\';
  // The conversion writes straight into the space left; n counts the NUL, and a result that does
  // not fit gives 0, so nothing is added.
  const int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, text_ + length_, kSize - length_, nullptr, nullptr);
  if (n > 0) length_ += n - 1;
  text_[length_] = '\0';
  return *this;
}

Text& Text::Size(uint64_t bytes) {
  if (bytes < 1024) return *this << static_cast<unsigned>(bytes) << " バイト";
  static const char* const kUnits[] = {" KB", " MB", " GB", " TB"};
  // Units are powers of two: shifts, not 64-bit divisions (a library
  // routine on i686).
  int shift = 10, k = 0;
  // k stops at 3, so TB is the largest unit; otherwise the loop moves up while the next unit still
  // gives at least 1.
  while (k < 3 && bytes >> shift >= 1024) {
    shift += 10;
    ++k;
  }
  const uint64_t whole = bytes >> shift;
  // The scale keeps three figures: 1 to 9 units get two decimals, 10 to 99 one, and larger none.
  const unsigned scale = whole < 10 ? 100 : whole < 100 ? 10 : 1;
  // Adding half a unit before the shift rounds to nearest: 12800 bytes gives (128000 + 512) >> 10
  // = 125, shown as 12.5 KB.
  const uint64_t half = uint64_t{1} << (shift - 1);
  const unsigned n = static_cast<unsigned>((bytes * scale + half) >> shift);
  *this << n / scale;
  if (scale > 1) {
    *this << ".";
    // The hundredths need a leading zero: n = 305 prints 3, ".", "0", 5, giving 3.05.
    if (scale == 100 && n % 100 < 10) *this << "0";
    *this << n % scale;
  }
  return *this << kUnits[k];
}

// Only the exact text "the archive" stands for the archive itself; every other name is converted
// as UTF-8.
Text& Text::Member(const char* utf8) { return std::strcmp(utf8, "the archive") == 0 ? *this << "書庫" : Utf8(utf8); }

Text& Text::Reason(const char* reason) {
  // What the readers and the unpacker say, word for word.
  static const char* const kReasons[][2] = {
      {"cut short", "途中で切れています"},
      {"damaged", "壊れています"},
      {"archive damaged", "壊れています"},
      {"damaged or cut short", "壊れているか途中で切れています"},
      {"damaged (CRC mismatch)", "壊れています (CRC が一致しません)"},
      {"CRC error", "壊れています (CRC が一致しません)"},
      {"damaged (size differs)", "壊れています (大きさが違います)"},
      {"damaged (block checksum)", "壊れています (ブロックのチェックサムが一致しません)"},
      {"damaged header", "ヘッダが壊れています"},
      {"header cut short", "ヘッダが途中で切れています"},
      {"local header missing", "ヘッダがありません"},
      {"no ZIP central directory", "ZIP の中央ディレクトリがありません"},
      {"central directory cut short", "中央ディレクトリが途中で切れています"},
      {"central directory damaged", "中央ディレクトリが壊れています"},
      {"no cabinet header", "CAB のヘッダがありません"},
      {"file table damaged", "ファイル表が壊れています"},
      {"encrypted", "暗号化されています"},
      {"path leads out of the destination", "解凍先フォルダの外を指す名前です"},
      {"a link stands in the path", "途中にリンクがあります"},
      {"a file stands where a directory is needed", "フォルダの位置に同じ名前のファイルがあります"},
      {"a name Windows cannot hold", "Windows で使えない名前です"},
      {"a device name on Windows", "Windows のデバイス名です"},
      {"the destination is not a directory", "解凍先がフォルダではありません"},
  };
  // The match is exact and case-sensitive, so a reason worded even slightly differently falls
  // through to Utf8.
  for (const auto& r : kReasons)
    if (std::strcmp(reason, r[0]) == 0) return *this << r[1];
  return Utf8(reason);  // a system's message or a method's name, as it comes
}

}  // namespace sfx::window
