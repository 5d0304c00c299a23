/*
 * Runs forms as zero-sized popup windows and routes what reaches them into handlers. Each form
 * registers the shared window class once, creates its window and stores its own pointer in the
 * window's user data, which WindowProc reads back to find the form; the destructor clears that
 * pointer before the window goes. Every message that finds its form, and every User* action, runs
 * through HandleEvent, so an exception becomes an error box instead of leaving the callback. The
 * User* actions that take a control first check that it belongs to this form and is usable, and
 * otherwise return false without changing anything.
 */
#include "forms/Forms.h"

#include <exception>

#include "forms/Dialogs.h"

namespace vx {

namespace {

const char kWindowClass[] = "TVxForm";

void RegisterFormClass(WNDPROC Proc) {
  static bool registered = false;
  if (registered) return;
  // A class left behind by an earlier copy of this module (unloaded and
  // loaded again in the same process) points at a procedure that is gone:
  // replace it.
  UnregisterClassA(kWindowClass, GetModuleHandleA(nullptr));
  WNDCLASSA wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kWindowClass;
  // registered stays false when RegisterClassA fails, so the next form tries again.
  registered = RegisterClassA(&wc) != 0;
}

}  // namespace

TForm::TForm(TComponent* Owner) : TComponent(Owner) {
  RegisterFormClass(&WindowProc);
  FHandle = CreateWindowExA(0, kWindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
  // Messages sent during CreateWindowExA find no pointer yet, so WindowProc passes them to
  // DefWindowProcA.
  if (FHandle != nullptr) SetWindowLongPtrA(FHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TForm::~TForm() {
  // A form shown without a modal loop takes its view down with it.
  if (FVisible && !FModal) {
    FVisible = false;
    VxShowFormState(FHandle);
  }
  if (FHandle != nullptr) {
    DragAcceptFiles(FHandle, FALSE);
    // The pointer is cleared first so that the messages DestroyWindow sends go to DefWindowProcA
    // and not to this form, which is being destroyed.
    SetWindowLongPtrA(FHandle, GWLP_USERDATA, 0);
    DestroyWindow(FHandle);
  }
}

LRESULT CALLBACK TForm::WindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
  if (form == nullptr) return DefWindowProcA(hWnd, Msg, wParam, lParam);
  LRESULT result = 0;
  // When HandleEvent catches an exception, result stays 0.
  form->HandleEvent([&] { result = form->WndProc(Msg, wParam, lParam); });
  return result;
}

LRESULT TForm::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(FHandle, Msg, wParam, lParam);
}

void TForm::SetModalResult(int Value) {
  FModalResult = Value;
  // The value is stored in every case; only a non-zero value ends a running modal loop.
  if (FModal && Value != mrNone) VxEndModal(FHandle, Value);
}

int TForm::ShowModal() {
  FModalResult = mrNone;
  FVisible = true;
  FModal = true;
  struct TModalExit {
    TForm* Form;
    // Resets the modal and visible state on every way out of ShowModal, including an exception
    // from VxShowModal.
    ~TModalExit() {
      Form->FModal = false;
      Form->FVisible = false;
    }
  } exit{this};
  VxShowModal(FHandle);
  // A loop given up without a result was closed by the user.
  if (FModalResult == mrNone) FModalResult = mrCancel;
  return FModalResult;
}

void TForm::Show() {
  FVisible = true;
  VxShowFormState(FHandle);
}

void TForm::Hide() {
  FVisible = false;
  VxShowFormState(FHandle);
}

void TForm::Close() {
  if (FModal)
    SetModalResult(mrCancel);
  else
    Hide();
}

TControl* TForm::FindControl(const std::string& Name) const {
  for (TControl* c : FControlList)
    if (c->Name == Name) return c;
  return nullptr;
}

const char kUnexpectedErrorMessage[] = "予期しないエラーが発生しました。";

void TForm::HandleEvent(const std::function<void()>& Handler) {
  try {
    Handler();
  } catch (const std::exception& e) {
    MessageDlg(FHandle, e.what(), mtError, {mbOK});
  } catch (...) {
    // Something that is no error object has no message of its own.
    MessageDlg(FHandle, kUnexpectedErrorMessage, mtError, {mbOK});
  }
}

bool TForm::UserClick(TControl* Control) {
  if (Control == nullptr || Control->Form != this || !Control->Usable()) return false;
  HandleEvent([Control] { Control->UserClick(); });
  return true;
}

bool TForm::UserEnterText(TEdit* Edit, const std::string& Text) {
  if (Edit == nullptr || Edit->Form != this || !Edit->Usable()) return false;
  Edit->Text = Text;
  return true;
}

bool TForm::UserSelect(TListBox* List, const std::vector<int>& Indices) {
  if (List == nullptr || List->Form != this || !List->Usable()) return false;
  // Every index is checked before any selection changes, so a rejected call leaves the list as it
  // was. An empty Indices clears the selection and keeps the current item.
  for (int i : Indices)
    if (i < 0 || i >= List->Count()) return false;
  if (!List->MultiSelect && Indices.size() > 1) return false;
  for (int i = 0; i < List->Count(); ++i) List->SetSelected(i, false);
  for (int i : Indices) List->SetSelected(i, true);
  if (!Indices.empty()) List->SetItemIndex(Indices.front());
  return true;
}

bool TForm::UserKeyDown(TListBox* List, WORD Key, TShiftState Shift) {
  if (List == nullptr || List->Form != this || !List->Usable()) return false;
  HandleEvent([List, Key, Shift] {
    // The handler may change the key through its reference, but only this local copy sees the
    // change.
    WORD key = Key;
    if (List->OnKeyDown) List->OnKeyDown(List, key, Shift);
  });
  return true;
}

bool TForm::UserDblClick(TListBox* List, int Index) {
  if (List == nullptr || List->Form != this || !List->Usable() || Index < 0 || Index >= List->Count())
    return false;
  // The first click of the two selects the item and makes it current.
  for (int i = 0; i < List->Count(); ++i) List->SetSelected(i, i == Index);
  List->SetItemIndex(Index);
  HandleEvent([List] {
    if (List->OnDblClick) List->OnDblClick(List);
  });
  return true;
}

void TForm::UserClose() {
  // Close runs under HandleEvent like any handler, so an error from SetModalResult or Hide is
  // shown instead of being thrown to the view.
  HandleEvent([this] { Close(); });
}

}  // namespace vx
