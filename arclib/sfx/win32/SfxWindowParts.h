// What the self-extractor's windows share: the font and look of the
// module's dialogs (ＭＳ Ｐゴシック, 12 pixels, controls placed in pixels on a
// plain dialog frame), the texts they show, and the replace question.
// Texts are code page 932 bytes for the A functions; names and paths come
// in as UTF-8, as the unpacker has them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "sfx/SfxUnpacker.h"

namespace sfx::window {

// A dialog frame without controls, in its own memory; WM_INITDIALOG places
// the controls and sets the size (SizeAndCentre).
struct alignas(4) EmptyDialog {
  explicit EmptyDialog(DWORD style);
  DLGTEMPLATE head;
  WORD menu = 0, windowClass = 0, title = 0;
};

HFONT DialogFont();
// A child control at x, y (pixels) in the dialogs' font.
HWND AddControl(HWND dialog, const char* windowClass, const std::string& text, DWORD style, DWORD exStyle, int x,
                int y, int width, int height, int id);
// Gives the dialog a client area of width by height, centred on the screen.
void SizeAndCentre(HWND dialog, int width, int height);
// The size of text in the dialogs' font, broken into lines of at most
// width pixels.
SIZE TextSize(const std::string& text, int width);

std::string Ansi(const std::string& utf8);   // for the A functions; '?' for what the code page lacks
std::wstring Wide(const std::string& utf8);  // for paths: nothing is lost
std::string Utf8(const std::wstring& wide);
// 1,234 バイト, 12.5 KB, 3.40 MB, 1.25 GB.
std::string SizeText(uint64_t bytes);
// A member's name as the user reads it ("書庫" for the archive as a whole),
// and the reason it was not extracted, in Japanese where we know it.
std::string MemberText(const std::string& name);
std::string ReasonText(const std::string& reason);

// Asks whether the existing file name (UTF-8, relative to the destination)
// may be replaced: はい, いいえ, すべてはい, すべていいえ. Closing the box
// answers いいえ.
Progress::Answer AskReplace(HWND owner, const std::string& name);

}  // namespace sfx::window
