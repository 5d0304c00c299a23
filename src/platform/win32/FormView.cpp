/*
 * Shows a form as real windows. The form's frame window is restyled and subclassed, and a child
 * dialog built from an in-memory template holds one window per control. Open runs PrepareFrame,
 * CreateDialogWindow (whose WM_INITDIALOG places the controls), AddTooltips and Sync, then
 * disables the thread's other windows; RunModal pumps messages until EndModal, and Close
 * re-enables them. User actions pass from DialogProc, FrameProc and ListProc to the form's User
 * calls, and SyncAll then writes every open view's state back into its windows. FSyncing keeps
 * notifications caused by that writing from reaching the form.
 */
#include "platform/win32/FormView.h"

#include <commctrl.h>

#include <algorithm>
#include <functional>

#include "platform/win32/DialogTemplate.h"
#include "platform/win32/TextNames.h"

namespace vxwin {

using vx::TControl;
using vx::TControlKind;

namespace {

// Name of the frame's window property that holds the view; FrameProc reads it to find its view.
const char kViewProp[] = "VxArc.FormView";
constexpr int kFirstId = 1000;  // clear of IDOK and IDCANCEL, which Enter and Esc send
constexpr UINT_PTR kListSubclass = 1;

// Every view from its construction to its destruction, so that Find and SyncAll can reach all of
// them.
std::vector<TFormView*>& OpenViews() {
  static std::vector<TFormView*> views;
  return views;
}

// Enabled (or visible) itself and inside every group around it.
bool Enabled(const TControl& Control) {
  // Walks the Parent chain, so a check box inside a disabled group box counts as disabled even
  // though its own Enabled is true.
  for (const TControl* c = &Control; c != nullptr; c = c->Parent)
    if (!c->Enabled) return false;
  return true;
}

bool Visible(const TControl& Control) {
  for (const TControl* c = &Control; c != nullptr; c = c->Parent)
    if (!c->Visible) return false;
  return true;
}

// Any other kind counts as unchecked.
bool IsChecked(const TControl& Control) {
  if (Control.Kind == TControlKind::CheckBox) return static_cast<const vx::TCheckBox&>(Control).Checked();
  if (Control.Kind == TControlKind::RadioButton) return static_cast<const vx::TRadioButton&>(Control).Checked();
  return false;
}

// What the window shows as its text.
std::string ShownText(const TControl& Control) {
  // List boxes and progress bars get an empty window text; their content is written by SyncList
  // and SyncBar.
  if (Control.Kind == TControlKind::Edit) return static_cast<const vx::TEdit&>(Control).Text;
  if (Control.Kind == TControlKind::Memo) return static_cast<const vx::TMemo&>(Control).Text;
  if (Control.Kind == TControlKind::ListBox || Control.Kind == TControlKind::ProgressBar) return std::string();
  return Control.Caption;
}

// Through the wide calls, so that a character code page 932 lacks (typed
// in the name field) reaches the presenter as a mark, never as a look-alike.
std::string WindowText(HWND Window) {
  // The buffer gets one extra character for the terminator, and is then cut to the count
  // GetWindowTextW reports, since the length query may be larger than the text.
  const int length = GetWindowTextLengthW(Window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(Window, text.data(), length + 1)));
  return TextOfWide(text);
}

// The wide call is used only when WideOfText gives a wide form; otherwise the text goes through
// the ANSI call as it is.
void SetWindowTextOf(HWND Window, const std::string& Text) {
  std::wstring wide;
  if (WideOfText(Text, wide))
    SetWindowTextW(Window, wide.c_str());
  else
    SetWindowTextA(Window, Text.c_str());
}

// An image button has the Button kind, so it is told apart by its dynamic type.
bool IsImageButton(const TControl& Control) { return dynamic_cast<const vx::TBitBtn*>(&Control) != nullptr; }

struct TWindowKind {
  TDialogClass Class;
  DWORD Style;
  DWORD ExStyle;
};

// The window class and styles that show a control. Every control but the
// second and later radio buttons of a group starts a group of its own, so
// that the arrow keys move only between radio buttons.
TWindowKind KindOf(const TControl& Control, bool FirstRadio) {
  switch (Control.Kind) {
    case TControlKind::Label:
      return {TDialogClass::Static, SS_LEFTNOWORDWRAP, 0};
    case TControlKind::Button:
      // Owner-drawn, so DialogProc's WM_DRAWITEM paints it with its glyph.
      if (IsImageButton(Control)) return {TDialogClass::Button, BS_OWNERDRAW | WS_TABSTOP | WS_GROUP, 0};
      return {TDialogClass::Button,
              static_cast<DWORD>(static_cast<const vx::TButton&>(Control).Default ? BS_DEFPUSHBUTTON
                                                                                   : BS_PUSHBUTTON) |
                  WS_TABSTOP | WS_GROUP,
              0};
    case TControlKind::CheckBox:
      return {TDialogClass::Button, BS_CHECKBOX | WS_TABSTOP | WS_GROUP, 0};
    case TControlKind::RadioButton:
      // No WS_TABSTOP here: SyncRadioTabStops gives it to one button of each group after the
      // windows exist.
      return {TDialogClass::Button, static_cast<DWORD>(BS_RADIOBUTTON | (FirstRadio ? WS_GROUP : 0)), 0};
    case TControlKind::GroupBox:
      return {TDialogClass::Button, BS_GROUPBOX | WS_GROUP, 0};
    case TControlKind::Edit:
      return {TDialogClass::Edit, ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, WS_EX_CLIENTEDGE};
    case TControlKind::ListBox: {
      const auto& list = static_cast<const vx::TListBox&>(Control);
      return {TDialogClass::ListBox,
              static_cast<DWORD>(LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | (list.MultiSelect ? LBS_EXTENDEDSEL : 0)) |
                  WS_VSCROLL | WS_TABSTOP | WS_GROUP,
              WS_EX_CLIENTEDGE};
    }
    case TControlKind::Memo: {
      const auto& memo = static_cast<const vx::TMemo&>(Control);
      DWORD style = ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP;
      if (memo.ReadOnly) style |= ES_READONLY;
      if (memo.ScrollBars == vx::ssHorizontal || memo.ScrollBars == vx::ssBoth) style |= WS_HSCROLL;
      if (memo.ScrollBars == vx::ssVertical || memo.ScrollBars == vx::ssBoth) style |= WS_VSCROLL;
      return {TDialogClass::Edit, style, WS_EX_CLIENTEDGE};
    }
    case TControlKind::ProgressBar:
      return {TDialogClass::Progress, 0, 0};
  }
  // A kind not handled above is shown as a plain static.
  return {TDialogClass::Static, 0, 0};
}

// The system colour of a colour name of the forms.
int SystemColor(const std::string& Name) {
  // Any other name gives -1, which ControlColor takes as leaving the default colours.
  if (Name == "clBtnFace") return COLOR_BTNFACE;
  if (Name == "clWindow") return COLOR_WINDOW;
  return -1;
}

// Windows of the thread that a modal form disables while it runs.
BOOL CALLBACK CollectWindow(HWND Window, LPARAM Param) {
  // Only windows that are visible and enabled now are collected, so Close re-enables just these
  // and leaves any window that was disabled before as it was.
  auto* windows = reinterpret_cast<std::vector<HWND>*>(Param);
  if (IsWindowVisible(Window) && IsWindowEnabled(Window)) windows->push_back(Window);
  return TRUE;
}

void InitControls() {
  // The lambda runs once per process; it registers the common control classes, among them the
  // progress bar the template names by class.
  static const bool done = [] {
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    return InitCommonControlsEx(&icc) != FALSE;
  }();
  (void)done;
}

// Marks a stretch in which the view itself changes controls: their
// notifications are not the user's doing.
class TSyncing {
 public:
  // The old value is kept so that nested stretches nest: an inner one ending leaves the flag true
  // for the outer one.
  explicit TSyncing(bool& Flag) : Flag(Flag), Old(Flag) { Flag = true; }
  ~TSyncing() { Flag = Old; }
  TSyncing(const TSyncing&) = delete;
  TSyncing& operator=(const TSyncing&) = delete;

 private:
  bool& Flag;
  const bool Old;
};

}  // namespace

// The dialog window does not exist yet; Open creates it.
TFormView::TFormView(vx::TForm& Form) : FForm(Form), FFrame(Form.Handle()), FFont(Form.Font) {
  InitControls();
  OpenViews().push_back(this);
}

TFormView::~TFormView() {
  auto& views = OpenViews();
  // Leaves OpenViews before its windows go, so SyncAll never reaches a view being destroyed.
  views.erase(std::remove(views.begin(), views.end(), this), views.end());
  if (FTooltip != nullptr) DestroyWindow(FTooltip);
  if (FDialog != nullptr) DestroyWindow(FDialog);
  // Only when PrepareFrame subclassed the frame and the frame still exists: the old procedure,
  // property and styles are put back.
  if (FOldFrameProc != nullptr && IsWindow(FFrame)) {
    SetWindowLongPtrA(FFrame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FOldFrameProc));
    RemovePropA(FFrame, kViewProp);
    // Drops stay accepted or refused as the form last asked.
    const LONG_PTR accept = GetWindowLongPtrA(FFrame, GWL_EXSTYLE) & WS_EX_ACCEPTFILES;
    SetWindowLongPtrA(FFrame, GWL_STYLE, FOldStyle);
    SetWindowLongPtrA(FFrame, GWL_EXSTYLE, (FOldExStyle & ~static_cast<LONG_PTR>(WS_EX_ACCEPTFILES)) | accept);
  }
}

TFormView* TFormView::Find(HWND Frame) {
  for (TFormView* view : OpenViews())
    if (view->FFrame == Frame) return view;
  return nullptr;
}

void TFormView::SyncAll() {
  // A copy: showing state runs no handlers, but stay safe against changes.
  const std::vector<TFormView*> views = OpenViews();
  for (TFormView* view : views) view->Sync();
}

// --- building -----------------------------------------------------------------

void TFormView::BuildOrder() {
  const std::vector<TControl*>& all = FForm.Controls();
  std::vector<TControl*> order;
  // Linear search; used once per control after the walk.
  auto placed = [&](const TControl* c) { return std::find(order.begin(), order.end(), c) != order.end(); };

  // Windowed controls by tab order, each group's controls right after the
  // group; a label goes just before the control its access key focuses.
  std::function<void(const TControl*)> walk = [&](const TControl* parent) {
    std::vector<TControl*> children;
    for (TControl* c : all)
      if (c->Parent == parent && c->Kind != TControlKind::Label) children.push_back(c);
    std::stable_sort(children.begin(), children.end(), [](const TControl* a, const TControl* b) {
      // A negative TabOrder sorts after every other, and stable_sort keeps those in the form's
      // order; TabOrders 2, -1, 0 come out as 0, 2, -1.
      const int ta = a->TabOrder < 0 ? 1 << 30 : a->TabOrder;
      const int tb = b->TabOrder < 0 ? 1 << 30 : b->TabOrder;
      return ta < tb;
    });
    for (TControl* c : children) {
      for (TControl* l : all)
        if (l->Kind == TControlKind::Label && static_cast<vx::TLabel*>(l)->FocusControl == c) order.push_back(l);
      order.push_back(c);
      if (c->Kind == TControlKind::GroupBox) walk(c);
    }
  };
  walk(nullptr);
  // Whatever the walk missed follows in the form's own order: labels without a windowed focus
  // control, and controls whose parent is not a group box, since only group boxes are walked into.
  for (TControl* c : all)
    if (!placed(c)) order.push_back(c);

  FItems.clear();
  for (TControl* c : order) {
    TItem item;
    item.Control = c;
    // Ids follow the order: the first item gets 1000, the second 1001; ItemOf(int) and GetDlgItem
    // map them back.
    item.Id = kFirstId + static_cast<int>(FItems.size());
    LONG left = c->Left, top = c->Top;
    // Positions are relative to the parent, so the chain is summed: a control at Left 8 in a group
    // at Left 16 inside another at Left 4 gets left 28.
    for (const TControl* p = c->Parent; p != nullptr; p = p->Parent) {
      left += p->Left;
      top += p->Top;
    }
    SIZE size{c->Width, c->Height};
    // A label is as large as its text.
    if (c->Kind == TControlKind::Label && (size.cx == 0 || size.cy == 0)) size = TextExtent(FFont.Handle(), c->Caption);
    item.Bounds = RECT{left, top, left + size.cx, top + size.cy};
    // The glyphs are kept for DialogProc's owner drawing.
    if (const auto* image = dynamic_cast<const vx::TBitBtn*>(c))
      item.Glyph = std::make_shared<TGlyph>(image->Glyph, image->DisabledGlyph);
    FItems.push_back(std::move(item));
  }
  FitCaptions();
}

// Example: box is the check mark width plus 6, say 19; a check box from 10 to 80 with 90 pixels of
// text needs 119. A group frame ending at 110 caps it at 106, a sibling starting at 100 on the
// same line at 98, so right becomes 98. The final max keeps a control from shrinking.
void TFormView::FitCaptions() {
  // The places and sizes fit the fonts the dialogs were laid out with; a
  // font with wider letters would cut a check box's or radio button's
  // caption short. Such a control grows to the right into free room: up to
  // the next control on its line, and inside its group.
  const int box = GetSystemMetrics(SM_CXMENUCHECK) + 6;
  for (TItem& item : FItems) {
    const TControl& c = *item.Control;
    if (c.Kind != TControlKind::CheckBox && c.Kind != TControlKind::RadioButton) continue;
    RECT& b = item.Bounds;
    const LONG needed = b.left + box + TextExtent(FFont.Handle(), c.Caption).cx;
    if (needed <= b.right) continue;
    LONG limit = needed;
    for (const TItem& other : FItems) {
      const RECT& o = other.Bounds;
      if (&other == &item) continue;
      if (other.Control == c.Parent) {
        limit = std::min<LONG>(limit, o.right - 4);  // inside the group's frame
      } else if (other.Control->Parent == c.Parent && o.left >= b.right && o.top < b.bottom && o.bottom > b.top) {
        limit = std::min<LONG>(limit, o.left - 2);
      }
    }
    b.right = std::max(b.right, limit);
  }
}

// The view pointer passed as the creation parameter reaches WM_INITDIALOG, which sets FDialog;
// when creation fails FDialog stays null, and Open checks that.
void TFormView::CreateDialogWindow() {
  BuildOrder();
  const SIZE base = DialogBaseUnits(FFont.Handle());
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // Pixel height to points: MulDiv(Height, 72, dpi), so a height of 12 at 96 dpi gives 9 points.
  TDialogFont font{FForm.Font.Name, static_cast<WORD>(MulDiv(FForm.Font.Height, 72, dpi)),
                   static_cast<BYTE>(FForm.Font.Charset)};
  const RECT client{0, 0, FForm.ClientWidth, FForm.ClientHeight};
  // DS_CONTROL and WS_CHILD make the dialog a child filling the frame's client area, not a window
  // of its own; the caption is empty since the frame shows it.
  TDialogTemplate dialog(DS_CONTROL | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT,
                         PixelsToDialogUnits(client, base), std::string(), font);
  for (std::size_t i = 0; i < FItems.size(); ++i) {
    const TItem& item = FItems[i];
    const TControl& c = *item.Control;
    // A radio button starts a group unless the item before it is a radio button with the same
    // parent; radio, radio, check, radio in one group puts WS_GROUP on the first and fourth.
    const bool firstRadio = c.Kind == TControlKind::RadioButton &&
                            !(i > 0 && FItems[i - 1].Control->Kind == TControlKind::RadioButton &&
                              FItems[i - 1].Control->Parent == c.Parent);
    const TWindowKind kind = KindOf(c, firstRadio);
    DWORD style = kind.Style;
    // Both tests include every enclosing group.
    if (Visible(c)) style |= WS_VISIBLE;
    if (!Enabled(c)) style |= WS_DISABLED;
    dialog.AddControl(kind.Class, ShownText(c), style, kind.ExStyle, PixelsToDialogUnits(item.Bounds, base),
                      static_cast<DWORD>(item.Id));
  }
  // The first text shown is what the template carried.
  for (TItem& item : FItems) item.Text = ShownText(*item.Control);
  // Wide controls: they show every character of a name.
  CreateDialogIndirectParamW(ViewModule(), dialog.Data(), FFrame, &DialogProc, reinterpret_cast<LPARAM>(this));
}

void TFormView::PlaceControls() {
  // Dialog units round; the form's places and sizes are pixels.
  SetWindowPos(FDialog, nullptr, 0, 0, FForm.ClientWidth, FForm.ClientHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  for (TItem& item : FItems) {
    // Windows are found by the ids BuildOrder gave, and their pixel bounds replace the rounded
    // dialog-unit ones.
    item.Window = GetDlgItem(FDialog, item.Id);
    const RECT& b = item.Bounds;
    SetWindowPos(item.Window, nullptr, b.left, b.top, b.right - b.left, b.bottom - b.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageA(item.Window, WM_SETFONT, reinterpret_cast<WPARAM>(FFont.Handle()), FALSE);
    if (item.Control->Kind == TControlKind::ListBox) {
      const auto& list = static_cast<const vx::TListBox&>(*item.Control);
      // Never less than a line of the font: the fonts at hand may be taller.
      const int line = TextExtent(FFont.Handle(), "Ag").cy;
      // The taller of the form's item height and a measured line: ItemHeight 13 with a 16-pixel
      // line gives 16.
      SendMessageA(item.Window, LB_SETITEMHEIGHT, 0, MAKELPARAM(std::max(list.ItemHeight, line), 0));
      // The view rides as reference data, so ListProc can forward key presses to it.
      SetWindowSubclass(item.Window, &ListProc, kListSubclass, reinterpret_cast<DWORD_PTR>(this));
    }
  }
}

// One tooltip window owned by the frame serves every control with a hint; if it cannot be created,
// no hints are shown.
void TFormView::AddTooltips() {
  FTooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, FFrame, nullptr,
                             ViewModule(), nullptr);
  if (FTooltip == nullptr) return;
  for (const TItem& item : FItems) {
    const TControl& c = *item.Control;
    if (!c.ShowHint || c.Hint.empty()) continue;
    TOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    // TTF_IDISHWND makes uId the control's window, and TTF_SUBCLASS lets the tooltip watch that
    // window's mouse messages itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = FDialog;
    tool.uId = reinterpret_cast<UINT_PTR>(item.Window);
    tool.lpszText = const_cast<LPSTR>(c.Hint.c_str());
    SendMessageA(FTooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

void TFormView::PrepareFrame() {
  // Saved for the destructor, which puts the frame back as it was.
  FOldStyle = GetWindowLongPtrA(FFrame, GWL_STYLE);
  FOldExStyle = GetWindowLongPtrA(FFrame, GWL_EXSTYLE);
  DWORD style = WS_POPUP | WS_CLIPCHILDREN;
  // Only the drop-acceptance bit of the current extended style carries over.
  DWORD exStyle = static_cast<DWORD>(FOldExStyle & WS_EX_ACCEPTFILES) | WS_EX_CONTROLPARENT;
  switch (FForm.BorderStyle) {
    case vx::bsDialog:
      style |= WS_CAPTION | WS_SYSMENU;
      exStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      break;
    case vx::bsSingle:
      style |= WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
      break;
    case vx::bsSizeable:
      style |= WS_OVERLAPPEDWINDOW;
      break;
    case vx::bsNone:
      break;
  }
  SetWindowLongPtrA(FFrame, GWL_STYLE, static_cast<LONG_PTR>(style));
  SetWindowLongPtrA(FFrame, GWL_EXSTYLE, static_cast<LONG_PTR>(exStyle));
  SetWindowTextA(FFrame, FForm.Caption.c_str());

  RECT rc{0, 0, FForm.ClientWidth, FForm.ClientHeight};
  // The client size is grown by the borders and caption that the new styles add.
  AdjustWindowRectEx(&rc, style, FALSE, exStyle);
  const int width = rc.right - rc.left, height = rc.bottom - rc.top;
  int x = FForm.Left, y = FForm.Top;
  // Centred on the primary screen: a 400-pixel-wide frame on a 1920-pixel screen gets x 760.
  if (FForm.Position == vx::poScreenCenter) {
    x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  }
  SetWindowPos(FFrame, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);

  // The property is set before the subclassing, so FrameProc finds its view from the first
  // message; without it FrameProc would pass messages to DefWindowProcA and skip the old
  // procedure.
  SetPropA(FFrame, kViewProp, this);
  FOldFrameProc =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrA(FFrame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FrameProc)));
}

// --- showing the presenter's state -----------------------------------------------

void TFormView::Sync() {
  // Nothing to show until the dialog exists.
  if (FDialog == nullptr) return;
  TSyncing syncing(FSyncing);
  if (!FForm.Visible() && IsWindowVisible(FFrame)) ShowWindow(FFrame, SW_HIDE);
  // Shown again from a handler while its loop runs.
  if (FForm.Visible() && FRunning && !IsWindowVisible(FFrame)) ShowWindow(FFrame, SW_SHOW);
  if (WindowText(FFrame) != FForm.Caption) SetWindowTextA(FFrame, FForm.Caption.c_str());
  for (TItem& item : FItems) {
    const TControl& c = *item.Control;
    const std::string text = ShownText(c);
    const bool editable = c.Kind == TControlKind::Edit || c.Kind == TControlKind::Memo;
    // An edit is compared with its window text, which typing changes; other controls are compared
    // with the text last written, kept in item.Text.
    if (editable ? WindowText(item.Window) != text : item.Text != text) {
      SetWindowTextOf(item.Window, text);
      // A glyph button is owner-drawn, so a new caption only shows after a repaint.
      if (item.Glyph) InvalidateRect(item.Window, nullptr, TRUE);
    }
    item.Text = text;
    if ((IsWindowEnabled(item.Window) != FALSE) != Enabled(c)) EnableWindow(item.Window, Enabled(c));
    // SW_SHOWNA shows a control without activating anything.
    if ((IsWindowVisible(item.Window) != FALSE) != Visible(c)) ShowWindow(item.Window, Visible(c) ? SW_SHOWNA : SW_HIDE);
    if (c.Kind == TControlKind::CheckBox || c.Kind == TControlKind::RadioButton) {
      const WPARAM check = IsChecked(c) ? BST_CHECKED : BST_UNCHECKED;
      if (static_cast<WPARAM>(SendMessageA(item.Window, BM_GETCHECK, 0, 0)) != check)
        SendMessageA(item.Window, BM_SETCHECK, check, 0);
    }
    if (c.Kind == TControlKind::ListBox) SyncList(item, static_cast<const vx::TListBox&>(c));
    if (c.Kind == TControlKind::ProgressBar) SyncBar(item, static_cast<const vx::TProgressBar&>(c));
  }
  // After the enabled states, since the tab stop goes to an enabled button.
  SyncRadioTabStops();
  // The focus does not stay on a control that was just disabled.
  const HWND focus = GetFocus();
  if (focus != nullptr && IsChild(FDialog, focus) && !IsWindowEnabled(focus))
    SendMessageA(FDialog, WM_NEXTDLGCTL, 0, FALSE);
}

// The list is refilled only when its strings differ from the copy last written, with redrawing off
// during the refill and one repaint after.
void TFormView::SyncList(TItem& Item, const vx::TListBox& List) {
  if (List.Items() != Item.Items) {
    SendMessageA(Item.Window, WM_SETREDRAW, FALSE, 0);
    SendMessageA(Item.Window, LB_RESETCONTENT, 0, 0);
    for (const std::string& s : List.Items()) {
      std::wstring wide;
      if (WideOfText(s, wide))
        SendMessageW(Item.Window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
      else
        SendMessageA(Item.Window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    }
    SendMessageA(Item.Window, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(Item.Window, nullptr, TRUE);
    Item.Items = List.Items();
  }
  for (int i = 0; i < List.Count(); ++i) {
    const bool selected = List.Selected(i);
    if (List.MultiSelect) {
      if ((SendMessageA(Item.Window, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) != selected)
        SendMessageA(Item.Window, LB_SETSEL, selected, i);
    } else if (selected) {
      SendMessageA(Item.Window, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
    }
  }
  const int current = List.ItemIndex();
  if (current >= 0 && SendMessageA(Item.Window, LB_GETCARETINDEX, 0, 0) != current)
    SendMessageA(Item.Window, LB_SETCARETINDEX, static_cast<WPARAM>(current), FALSE);
}

void TFormView::SyncBar(TItem& Item, const vx::TProgressBar& Bar) {
  // PBM_GETRANGE with TRUE gives the low limit and with FALSE the high one; each message is sent
  // only on a difference, so an unchanged bar is not redrawn.
  const auto low = static_cast<int>(SendMessageA(Item.Window, PBM_GETRANGE, TRUE, 0));
  const auto high = static_cast<int>(SendMessageA(Item.Window, PBM_GETRANGE, FALSE, 0));
  if (low != Bar.Min || high != Bar.Max) SendMessageA(Item.Window, PBM_SETRANGE32, Bar.Min, Bar.Max);
  if (static_cast<int>(SendMessageA(Item.Window, PBM_GETPOS, 0, 0)) != Bar.Position)
    SendMessageA(Item.Window, PBM_SETPOS, static_cast<WPARAM>(Bar.Position), 0);
}

void TFormView::SyncRadioTabStops() {
  // Tab reaches a group of radio buttons at its checked button, or at its
  // first usable one while none is checked.
  for (std::size_t i = 0; i < FItems.size();) {
    if (FItems[i].Control->Kind != TControlKind::RadioButton) {
      ++i;
      continue;
    }
    // A run is adjacent radio buttons sharing one parent, matching the groups CreateDialogWindow
    // made.
    std::size_t end = i;
    while (end < FItems.size() && FItems[end].Control->Kind == TControlKind::RadioButton &&
           FItems[end].Control->Parent == FItems[i].Control->Parent)
      ++end;
    std::size_t stop = end;
    // For a run 3 to 5 with 4 checked but disabled, the first pass finds nothing and the second
    // stops at 3; with no enabled button, stop stays at end and no button gets a tab stop.
    for (std::size_t k = i; k < end && stop == end; ++k)
      if (IsChecked(*FItems[k].Control) && Enabled(*FItems[k].Control)) stop = k;
    for (std::size_t k = i; k < end && stop == end; ++k)
      if (Enabled(*FItems[k].Control)) stop = k;
    for (std::size_t k = i; k < end; ++k) {
      const LONG_PTR style = GetWindowLongPtrA(FItems[k].Window, GWL_STYLE);
      const LONG_PTR wanted = k == stop ? style | WS_TABSTOP : style & ~static_cast<LONG_PTR>(WS_TABSTOP);
      if (wanted != style) SetWindowLongPtrA(FItems[k].Window, GWL_STYLE, wanted);
    }
    i = end;
  }
}

// --- what the user does ------------------------------------------------------

TFormView::TItem* TFormView::ItemOf(HWND Window) {
  for (TItem& item : FItems)
    if (item.Window == Window) return &item;
  return nullptr;
}

TFormView::TItem* TFormView::ItemOf(int Id) {
  for (TItem& item : FItems)
    if (item.Id == Id) return &item;
  return nullptr;
}

void TFormView::Command(TItem& Item, WORD Code) {
  // Notifications caused by the view's own writes are dropped.
  if (FSyncing) return;
  TControl* c = Item.Control;
  switch (c->Kind) {
    case TControlKind::Button:
    case TControlKind::CheckBox:
    case TControlKind::RadioButton:
      // A fast second click of a push or radio button arrives as a double click.
      if (Code == BN_CLICKED || (Code == BN_DOUBLECLICKED && c->Kind != TControlKind::CheckBox)) {
        FForm.UserClick(c);
        // The click handler may change any form, so every open view is brought up to date.
        SyncAll();
      }
      break;
    case TControlKind::Edit:
      if (Code == EN_CHANGE) FForm.UserEnterText(static_cast<vx::TEdit*>(c), WindowText(Item.Window));
      break;
    case TControlKind::ListBox: {
      auto* list = static_cast<vx::TListBox*>(c);
      // The caret is read first so the selection can be listed with it in front: selected 1, 3 and
      // 5 with the caret on 3 give 3, 1, 5.
      const int caret = static_cast<int>(SendMessageA(Item.Window, LB_GETCARETINDEX, 0, 0));
      if (Code == LBN_SELCHANGE) {
        // The current item comes first: the presenter makes the first one current.
        std::vector<int> selected;
        for (int i = 0; i < list->Count(); ++i)
          if (SendMessageA(Item.Window, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0 && i != caret) selected.push_back(i);
        if (caret >= 0 && caret < list->Count() && SendMessageA(Item.Window, LB_GETSEL, static_cast<WPARAM>(caret), 0) > 0)
          selected.insert(selected.begin(), caret);
        FForm.UserSelect(list, selected);
      } else if (Code == LBN_DBLCLK && caret >= 0 && caret < list->Count()) {
        FForm.UserDblClick(list, caret);
        SyncAll();
      }
      break;
    }
    default:
      break;
  }
}

void TFormView::ListKey(TItem& Item, WPARAM Key) {
  // GetKeyState is negative while a key is down, so the state is the one at the time of the key
  // message.
  vx::TShiftState shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) shift |= vx::ssShift;
  if (GetKeyState(VK_CONTROL) < 0) shift |= vx::ssCtrl;
  if (GetKeyState(VK_MENU) < 0) shift |= vx::ssAlt;
  FForm.UserKeyDown(static_cast<vx::TListBox*>(Item.Control), static_cast<WORD>(Key), shift);
  SyncAll();
}

// Only a memo whose colour name is known gets colours; FALSE leaves the default handling. The
// brush from GetSysColorBrush belongs to the system and needs no freeing.
INT_PTR TFormView::ControlColor(HDC DC, HWND Control, UINT) {
  const TItem* item = ItemOf(Control);
  if (item == nullptr || item->Control->Kind != TControlKind::Memo) return FALSE;
  const int color = SystemColor(static_cast<const vx::TMemo&>(*item->Control).Color);
  if (color < 0) return FALSE;
  SetTextColor(DC, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(DC, GetSysColor(color));
  return reinterpret_cast<INT_PTR>(GetSysColorBrush(color));
}

void TFormView::FocusFirst() {
  // Straight to the control: the dialog manager would also select all of
  // an edit's text, which a form does not do when it opens.
  TSyncing syncing(FSyncing);
  if (HWND first = GetNextDlgTabItem(FDialog, nullptr, FALSE)) SetFocus(first);
}

// WM_INITDIALOG stores the view in DWLP_USER; messages arriving before it find no view and return
// FALSE.
INT_PTR CALLBACK TFormView::DialogProc(HWND Dialog, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg == WM_INITDIALOG) {
    auto* view = reinterpret_cast<TFormView*>(lParam);
    SetWindowLongPtrA(Dialog, DWLP_USER, lParam);
    view->FDialog = Dialog;
    view->PlaceControls();
    return FALSE;  // the view gives the focus itself
  }
  auto* view = reinterpret_cast<TFormView*>(GetWindowLongPtrA(Dialog, DWLP_USER));
  if (view == nullptr) return FALSE;
  switch (Msg) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // Ids from 1000 up are items; IDOK, sent by Enter, is not one of them.
      if (TItem* item = view->ItemOf(id)) {
        view->Command(*item, HIWORD(wParam));
      } else if (id == IDOK) {
        // Enter on a focused image button presses it, as on any button.
        TItem* focused = view->ItemOf(GetFocus());
        if (focused != nullptr && focused->Control->Kind == TControlKind::Button)
          view->Command(*focused, BN_CLICKED);
      }
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      TItem* item = view->ItemOf(static_cast<int>(draw->CtlID));
      // Only glyph buttons are drawn here; FALSE leaves other owner-drawn items alone.
      if (item == nullptr || !item->Glyph) return FALSE;
      DrawGlyphButton(*draw, *item->Glyph, item->Control->Caption);
      return TRUE;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      return view->ControlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), Msg);
    default:
      return FALSE;
  }
}

LRESULT TFormView::CallFrame(UINT Msg, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcA(FOldFrameProc, FFrame, Msg, wParam, lParam);
}

// The view is found through the property PrepareFrame set; without it the message goes to
// DefWindowProcA.
LRESULT CALLBACK TFormView::FrameProc(HWND Frame, UINT Msg, WPARAM wParam, LPARAM lParam) {
  auto* view = static_cast<TFormView*>(GetPropA(Frame, kViewProp));
  if (view == nullptr) return DefWindowProcA(Frame, Msg, wParam, lParam);
  switch (Msg) {
    case WM_CLOSE:
      // The close box asks the form; the window itself stays.
      view->FForm.UserClose();
      SyncAll();
      return 0;
    case WM_DROPFILES: {
      // The old procedure handles the drop first; only then are the views brought up to date.
      const LRESULT result = view->CallFrame(Msg, wParam, lParam);
      SyncAll();
      return result;
    }
    case WM_ACTIVATE:
      // The focused control is remembered on deactivation and given back on activation or
      // WM_SETFOCUS, under TSyncing so the move reaches no handler; without a usable one, the
      // first tab item gets the focus.
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(Frame, focus)) view->FFocus = focus;
        return 0;
      }
      [[fallthrough]];
    case WM_SETFOCUS:
      if (view->FFocus != nullptr && IsWindow(view->FFocus) && IsWindowEnabled(view->FFocus)) {
        TSyncing syncing(view->FSyncing);
        SetFocus(view->FFocus);
      } else {
        view->FocusFirst();
      }
      return 0;
    case WM_ENTERIDLE:
      // A box of a handler is open: show what the handler changed so far.
      SyncAll();
      break;
    default:
      break;
  }
  // Everything not returned above also reaches the frame's old procedure.
  return view->CallFrame(Msg, wParam, lParam);
}

// Key presses reach the form before the list box's own handling; the subclass removes itself when
// the window is destroyed.
LRESULT CALLBACK TFormView::ListProc(HWND List, UINT Msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR Data) {
  auto* view = reinterpret_cast<TFormView*>(Data);
  if (Msg == WM_KEYDOWN || Msg == WM_SYSKEYDOWN) {
    if (TItem* item = view->ItemOf(List)) view->ListKey(*item, wParam);
  } else if (Msg == WM_NCDESTROY) {
    RemoveWindowSubclass(List, &ListProc, kListSubclass);
  }
  return DefSubclassProc(List, Msg, wParam, lParam);
}

// --- the modal loop ---------------------------------------------------------------

bool TFormView::Open() {
  // The frame is prepared first, since the dialog is created as its child.
  PrepareFrame();
  CreateDialogWindow();
  if (FDialog == nullptr) return false;
  AddTooltips();
  Sync();

  // The form stays above the window that was active, and every other
  // window of the thread waits until it closes.
  FActive = GetActiveWindow();
  HWND owner = FActive;
  // No window is active once the form that was has hidden itself (the
  // dialog while its archive is made): the form's owner leads to the
  // window it stood above.
  if (owner == nullptr || owner == FFrame)
    if (const auto* ownerForm = dynamic_cast<const vx::TForm*>(FForm.GetOwner())) owner = ownerForm->Handle();
  while (owner != nullptr && (owner == FFrame || !IsWindowVisible(owner))) owner = GetWindow(owner, GW_OWNER);
  SetWindowLongPtrA(FFrame, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  FDisabled.clear();
  // Collects the thread's visible, enabled windows, drops the frame from them and disables the
  // rest.
  EnumThreadWindows(GetCurrentThreadId(), &CollectWindow, reinterpret_cast<LPARAM>(&FDisabled));
  FDisabled.erase(std::remove(FDisabled.begin(), FDisabled.end(), FFrame), FDisabled.end());
  for (HWND w : FDisabled) EnableWindow(w, FALSE);

  ShowWindow(FFrame, SW_SHOW);
  FRunning = true;
  // After showing, so the focus goes to a visible control.
  FocusFirst();
  return true;
}

void TFormView::Close() {
  // FRunning makes a second call do nothing.
  if (!FRunning) return;
  FRunning = false;
  for (HWND w : FDisabled)
    if (IsWindow(w)) EnableWindow(w, TRUE);
  FDisabled.clear();
  // The window active before Open gets the activation back if it still exists and is visible.
  if (FActive != nullptr && FActive != FFrame && IsWindow(FActive) && IsWindowVisible(FActive)) SetActiveWindow(FActive);
  if (IsWindow(FFrame)) {
    ShowWindow(FFrame, SW_HIDE);
    SetWindowLongPtrA(FFrame, GWLP_HWNDPARENT, 0);
  }
}

// The loop ends when EndModal sets FEnded, the frame is destroyed, WM_QUIT arrives or GetMessageA
// fails; every way but the first returns IDCANCEL.
INT_PTR TFormView::RunModal() {
  if (!Open()) return IDCANCEL;
  MSG msg;
  while (!FEnded && IsWindow(FFrame)) {
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      // WM_QUIT belongs to the program's own loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got < 0) break;
    // IsDialogMessageA gives the dialog its keyboard navigation: Tab, arrows, Enter and Esc.
    if (!IsDialogMessageA(FDialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  Close();
  return FEnded ? FResult : IDCANCEL;
}

// Handles what is queued without waiting, while the form runs; WM_QUIT is posted again for the
// program's own loop.
void TFormView::ProcessMessages() {
  MSG msg;
  while (FRunning && IsWindow(FFrame) && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!IsDialogMessageA(FDialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
}

void TFormView::EndModal(INT_PTR Result) {
  FEnded = true;
  FResult = Result;
  // GetMessageA in RunModal then returns, and the loop sees FEnded.
  PostMessageA(FFrame, WM_NULL, 0, 0);  // wakes the loop
}

}  // namespace vxwin
