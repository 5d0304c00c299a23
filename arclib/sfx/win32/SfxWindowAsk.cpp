// The replace question: a message box of four buttons, which MessageBox
// cannot make. Its text and icon carry the ids a message box's have, so
// that tools that read message boxes read it too. いいえ is the default:
// Enter alone never replaces a file.
#include <cstring>

#include "sfx/win32/SfxWindowParts.h"

namespace sfx::window {

namespace {

constexpr int kIconId = 0x0440, kTextId = 0xFFFF;
constexpr int kYesToAll = 100, kNoToAll = 101;
constexpr int kWidth = 372, kButtonWidth = 82, kButtonHeight = 25, kGap = 6;

INT_PTR CALLBACK AskProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      Text text;
      text << "次のファイルは既にあります。\r\n新しいファイルで置き換えますか?\r\n\r\n";
      const int before = static_cast<int>(std::strlen(text.Get()));
      text.Utf8(reinterpret_cast<const char*>(lParam));
      SetText(dialog, "上書きの確認");
      HWND icon = AddControl(dialog, "STATIC", "", WS_VISIBLE | SS_ICON, 0, 12, 12, 32, 32, kIconId);
      SendMessageA(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, IDI_QUESTION)), 0);
      const int textWidth = kWidth - 56 - 12;
      // Three lines, then the name: a byte of code page 932 is at most 6
      // pixels wide in the font, and a line 15 high.
      const int nameWidth = (static_cast<int>(std::strlen(text.Get())) - before) * 6;
      const int height = (3 + (nameWidth + textWidth - 1) / textWidth) * 15;
      AddControl(dialog, "STATIC", text.Get(), WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, 0, 56, 14, textWidth, height,
                 kTextId);
      const int top = (height + 14 > 44 ? height + 14 : 44) + 16;
      static const struct {
        const char* label;
        int id;
      } kButtons[] = {{"はい(&Y)", IDYES}, {"いいえ(&N)", IDNO}, {"すべてはい(&A)", kYesToAll}, {"すべていいえ(&L)", kNoToAll}};
      int x = (kWidth - 4 * kButtonWidth - 3 * kGap) / 2;
      for (const auto& b : kButtons) {
        AddControl(dialog, "BUTTON", b.label, (b.id == IDNO ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_VISIBLE | WS_TABSTOP | WS_GROUP, 0,
                   x, top, kButtonWidth, kButtonHeight, b.id);
        x += kButtonWidth + kGap;
      }
      SizeAndCentre(dialog, kWidth, top + kButtonHeight + 12);
      SendMessageA(dialog, DM_SETDEFID, IDNO, 0);
      Focus(dialog, GetDlgItem(dialog, IDNO));
      return FALSE;  // the focus is set
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDYES: case IDNO: case kYesToAll: case kNoToAll:
          EndDialog(dialog, LOWORD(wParam));
          return TRUE;
        case IDCANCEL:  // Esc or the close box
          EndDialog(dialog, IDNO);
          return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

Progress::Answer AskReplace(HWND owner, const char* name) {
  switch (DialogBoxIndirectParamA(GetModuleHandleA(nullptr), DialogFrame(),
                                  owner, &AskProc, reinterpret_cast<LPARAM>(name))) {
    case IDYES: return Progress::Answer::Yes;
    case kYesToAll: return Progress::Answer::YesToAll;
    case kNoToAll: return Progress::Answer::NoToAll;
    default: return Progress::Answer::No;
  }
}

}  // namespace sfx::window
