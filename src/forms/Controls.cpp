/*
 * A light model of form controls. Each control records its form, parent, kind, bounds and enabled
 * and visible state, and a click reaches its OnClick handler. A button with a modal result passes
 * it to the form first. A radio button clears its siblings under the same parent through the
 * form's control list. A list box keeps one selection flag per item and corrects its item index
 * when items are deleted.
 */
#include "forms/Controls.h"

#include "forms/Forms.h"

namespace vx {

TControl::TControl(TForm* Form, TControl* Parent, TControlKind Kind, std::string Name)
    : Form(Form), Parent(Parent), Kind(Kind), Name(std::move(Name)) {}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  Left = ALeft;
  Top = ATop;
  Width = AWidth;
  Height = AHeight;
}

bool TControl::Usable() const {
  // A control is usable only when it and every ancestor are both enabled and visible.
  for (const TControl* c = this; c != nullptr; c = c->Parent)
    if (!c->Enabled || !c->Visible) return false;
  return true;
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

TLabel::TLabel(TForm* Form, TControl* Parent, std::string Name)
    : TControl(Form, Parent, TControlKind::Label, std::move(Name)) {}

TButton::TButton(TForm* Form, TControl* Parent, std::string Name)
    : TControl(Form, Parent, TControlKind::Button, std::move(Name)) {}

void TButton::Click() {
  // The modal result reaches the form before the OnClick handler runs.
  if (ModalResult != 0) Form->SetModalResult(ModalResult);
  TControl::Click();
}

TBitBtn::TBitBtn(TForm* Form, TControl* Parent, std::string Name) : TButton(Form, Parent, std::move(Name)) {}

TCheckBox::TCheckBox(TForm* Form, TControl* Parent, std::string Name)
    : TControl(Form, Parent, TControlKind::CheckBox, std::move(Name)) {}

void TCheckBox::SetChecked(bool Value) {
  // Setting the same value again fires no click; a change either way does.
  if (FChecked == Value) return;
  FChecked = Value;
  Click();
}

TRadioButton::TRadioButton(TForm* Form, TControl* Parent, std::string Name)
    : TControl(Form, Parent, TControlKind::RadioButton, std::move(Name)) {}

void TRadioButton::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  // Unchecking is silent: it fires no click and leaves siblings alone.
  if (!Value) return;
  // Siblings are the radio buttons with the same Parent. Each goes through SetChecked, which
  // returns early for those already off, and this button's click comes only after they are
  // cleared.
  for (TControl* c : Form->Controls())
    if (c != this && c->Kind == TControlKind::RadioButton && c->Parent == Parent)
      static_cast<TRadioButton*>(c)->SetChecked(false);
  Click();
}

TGroupBox::TGroupBox(TForm* Form, TControl* Parent, std::string Name)
    : TControl(Form, Parent, TControlKind::GroupBox, std::move(Name)) {}

TEdit::TEdit(TForm* Form, TControl* Parent, std::string Name)
    : TControl(Form, Parent, TControlKind::Edit, std::move(Name)) {}

TListBox::TListBox(TForm* Form, TControl* Parent, std::string Name)
    : TControl(Form, Parent, TControlKind::ListBox, std::move(Name)) {}

void TListBox::Add(const std::string& Item) {
  FItems.push_back(Item);
  FSelected.push_back(false);
}

void TListBox::Delete(int Index) {
  // Index must lie in 0..Count()-1; items and flags are erased together so they stay aligned.
  FItems.erase(FItems.begin() + Index);
  FSelected.erase(FSelected.begin() + Index);
  // An earlier deletion shifts the index down to stay on the same item. Deleting index 2 of 3
  // while index 2 is selected leaves index 1, and an emptied list gives -1.
  if (FItemIndex > Index) --FItemIndex;
  if (FItemIndex >= Count()) FItemIndex = Count() - 1;
}

void TListBox::Clear() {
  FItems.clear();
  FSelected.clear();
  FItemIndex = -1;
}

void TListBox::SetSelected(int Index, bool Value) {
  // at() raises std::out_of_range for an index outside the list.
  FSelected.at(static_cast<std::size_t>(Index)) = Value;
}

// Any index outside the list, negative ones included, clears the selection to -1.
void TListBox::SetItemIndex(int Index) { FItemIndex = Index >= 0 && Index < Count() ? Index : -1; }

TMemo::TMemo(TForm* Form, TControl* Parent, std::string Name)
    : TControl(Form, Parent, TControlKind::Memo, std::move(Name)) {}

TProgressBar::TProgressBar(TForm* Form, TControl* Parent, std::string Name)
    : TControl(Form, Parent, TControlKind::ProgressBar, std::move(Name)) {}

}  // namespace vx
