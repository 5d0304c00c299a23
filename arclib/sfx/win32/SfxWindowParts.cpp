
#include "os/win32/Wide.h"
#include "sfx/win32/SfxWindowParts.h"

namespace sfx::window {

EmptyDialog::EmptyDialog(DWORD style) : head{} { head.style = style; }

HFONT DialogFont() {
  // Made once, kept for the life of the program.
  static const HFONT font =
      CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "ＭＳ Ｐゴシック");
  return font;
}

HWND AddControl(HWND dialog, const char* windowClass, const std::string& text, DWORD style, DWORD exStyle, int x,
                int y, int width, int height, int id) {
  HWND control = CreateWindowExA(exStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, width,
                                 height, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE)), nullptr);
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
  return control;
}

void SizeAndCentre(HWND dialog, int width, int height) {
  RECT rc{0, 0, width, height};
  AdjustWindowRectEx(&rc, static_cast<DWORD>(GetWindowLongPtrA(dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrA(dialog, GWL_EXSTYLE)));
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  SetWindowPos(dialog, nullptr, work.left + (work.right - work.left - w) / 2, work.top + (work.bottom - work.top - h) / 2,
               w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE TextSize(const std::string& text, int width) {
  HDC dc = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, DialogFont());
  RECT rc{0, 0, width, 0};
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rc,
            DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

std::wstring Wide(const std::string& utf8) {
  std::wstring wide;
  return arc::win32::Utf8ToWide(utf8, wide) ? wide : std::wstring();
}

std::string Utf8(const std::wstring& wide) {
  std::string utf8;
  return arc::win32::WideToUtf8(wide, utf8) ? utf8 : std::string();
}

std::string Ansi(const std::string& utf8) {
  const std::wstring wide = Wide(utf8);
  if (wide.empty()) return utf8;
  const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string SizeText(uint64_t bytes) {
  // Three figures, as Explorer shows sizes; no printf, whose MinGW form
  // would double the stub.
  if (bytes < 1024) return std::to_string(bytes) + " バイト";
  static const char* const kUnits[] = {" KB", " MB", " GB", " TB"};
  uint64_t unit = 1024;
  int k = 0;
  while (k < 3 && bytes >= unit * 1024) {
    unit *= 1024;
    ++k;
  }
  const auto fixed = [&](uint64_t scale, int decimals) {
    const uint64_t n = (bytes * scale + unit / 2) / unit;
    std::string fraction = std::to_string(n % scale);
    fraction.insert(0, static_cast<size_t>(decimals) - fraction.size(), '0');
    return std::to_string(n / scale) + "." + fraction;
  };
  if (bytes < 10 * unit) return fixed(100, 2) + kUnits[k];
  if (bytes < 100 * unit) return fixed(10, 1) + kUnits[k];
  return std::to_string((bytes + unit / 2) / unit) + kUnits[k];
}

std::string MemberText(const std::string& name) {
  if (name == "the archive") return "書庫";
  std::string path = name;  // '/' is never part of a multi-byte UTF-8 character
  for (char& c : path)
    if (c == '/') c = '\\';
  return Ansi(path);
}

std::string ReasonText(const std::string& reason) {
  // What the readers and the unpacker say, word for word.
  static const struct {
    const char* said;
    const char* shown;
  } kReasons[] = {
      {"cut short", "途中で切れています"},
      {"damaged", "壊れています"},
      {"archive damaged", "壊れています"},
      {"damaged or cut short", "壊れているか途中で切れています"},
      {"damaged (CRC mismatch)", "壊れています (CRC が一致しません)"},
      {"CRC error", "壊れています (CRC が一致しません)"},
      {"damaged (size differs)", "壊れています (大きさが違います)"},
      {"damaged (block checksum)", "壊れています (ブロックのチェックサムが一致しません)"},
      {"damaged (overlaps another file)", "壊れています (ほかのファイルと重なっています)"},
      {"damaged header", "ヘッダが壊れています"},
      {"header cut short", "ヘッダが途中で切れています"},
      {"header archive damaged", "ヘッダが壊れています"},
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
      {"a name Windows would change (trailing dot or blank)", "Windows で使えない名前です (末尾のピリオドか空白)"},
      {"a device name on Windows", "Windows のデバイス名です"},
      {"the destination is not a directory", "解凍先がフォルダではありません"},
  };
  for (const auto& r : kReasons)
    if (reason == r.said) return r.shown;
  static const char kMethod[] = "unsupported method ";
  if (reason.compare(0, sizeof kMethod - 1, kMethod) == 0)
    return "対応していない圧縮方式です (" + reason.substr(sizeof kMethod - 1) + ")";
  return Ansi(reason);  // a system's message, as it comes
}

}  // namespace sfx::window
