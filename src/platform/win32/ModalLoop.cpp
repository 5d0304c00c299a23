// VxShowModal, VxEndModal, VxShowFormState and VxProcessMessages on Windows:
// a form window is shown by its Win32 view, modal in the view's loop, or
// shown while its caller works (a progress window) until it is hidden.
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/win32/FormView.h"
#include "platform/win32api.h"

extern "C" INT_PTR WINAPI VxShowModal(HWND hWnd) {
  auto* form = reinterpret_cast<vx::TForm*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
  if (form == nullptr || form->Handle() != hWnd) return IDCANCEL;
  // A form shown from a handler: the forms below show what it changed.
  vxwin::TFormView::SyncAll();
  vxwin::TFormView view(*form);
  return view.RunModal();
}

extern "C" void WINAPI VxEndModal(HWND hWnd, INT_PTR nResult) {
  if (vxwin::TFormView* view = vxwin::TFormView::Find(hWnd)) view->EndModal(nResult);
}

namespace {

// Views of forms shown without a modal loop, while they are shown.
std::vector<std::unique_ptr<vxwin::TFormView>>& ModelessViews() {
  static std::vector<std::unique_ptr<vxwin::TFormView>> views;
  return views;
}

}  // namespace

extern "C" void WINAPI VxShowFormState(HWND hWnd) {
  auto& modeless = ModelessViews();
  const auto own = std::find_if(modeless.begin(), modeless.end(),
                                [hWnd](const std::unique_ptr<vxwin::TFormView>& v) { return v->Frame() == hWnd; });
  auto* form = reinterpret_cast<vx::TForm*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
  if (own != modeless.end()) {
    (*own)->Sync();
    if (form == nullptr || !form->Visible()) {
      (*own)->Close();
      modeless.erase(own);
    }
    return;
  }
  if (vxwin::TFormView* view = vxwin::TFormView::Find(hWnd)) {
    view->Sync();
    return;
  }
  // A form shown outside a modal loop gets a view of its own until hidden.
  if (form == nullptr || form->Handle() != hWnd || !form->Visible()) return;
  vxwin::TFormView::SyncAll();
  auto view = std::make_unique<vxwin::TFormView>(*form);
  if (view->Open()) modeless.push_back(std::move(view));
}

extern "C" void WINAPI VxProcessMessages(HWND hWnd) {
  for (const auto& view : ModelessViews())
    if (view->Frame() == hWnd) {
      view->ProcessMessages();
      return;
    }
}
