// What the self-extractor's windows share: the font and look of the
// module's dialogs (ＭＳ Ｐゴシック, 12 pixels, controls placed in pixels on a
// plain dialog frame), the texts they show, and the replace question.
// Texts are code page 932 bytes for the A functions; names and paths come
// in as UTF-8, as the unpacker has them. Texts are put together in fixed
// buffers, without the string class's code: the stub must stay small.
#pragma once

#include <windows.h>

#include <cstdint>

#include "sfx/SfxUnpacker.h"

namespace sfx::window {

// The frame of each window: a dialog with a caption and a close box,
// without controls; WM_INITDIALOG places them and sets the size
// (SizeAndCentre).
const DLGTEMPLATE* DialogFrame();

HFONT DialogFont();
// A child control at x, y (pixels) in the dialogs' font; visible when the
// style says so.
HWND AddControl(HWND dialog, const char* windowClass, const char* text, DWORD style, DWORD exStyle, int x, int y,
                int width, int height, int id);
// Gives the dialog a client area of width by height, centred on the screen.
void SizeAndCentre(HWND dialog, int width, int height);
// Moves the focus in a dialog, as the dialog manager does it.
inline void Focus(HWND dialog, HWND control) { SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE); }
// Sets a window's text (WM_SETTEXT, without another import).
inline void SetText(HWND window, const char* text) { SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)); }

// Text for the A functions, cut short rather than overrun.
class Text {
 public:
  Text& operator<<(const char* cp932);
  Text& operator<<(unsigned number);
  // A UTF-8 name or path; '/' shown as '\'; '?' for what the code page lacks.
  Text& Utf8(const char* utf8);
  // 1,234 バイト, 12.5 KB, 3.40 MB, 1.25 GB: three figures, as Explorer shows.
  Text& Size(uint64_t bytes);
  // A member's name ("書庫" for the archive as a whole), and the reason it
  // was not extracted, in Japanese where we know it.
  Text& Member(const char* utf8);
  Text& Reason(const char* reason);
  const char* Get() const { return text_; }

 private:
  static constexpr int kSize = 4096;
  char text_[kSize] = {};
  int length_ = 0;
};

// UTF-8 to UTF-16 for paths, where nothing may be lost; false when it does
// not fit.
bool ToWide(const char* utf8, wchar_t* wide, int size);

// Asks whether the existing file name (UTF-8, relative to the destination)
// may be replaced: はい, いいえ, すべてはい, すべていいえ. Closing the box
// answers いいえ.
Progress::Answer AskReplace(HWND owner, const char* name);

}  // namespace sfx::window
