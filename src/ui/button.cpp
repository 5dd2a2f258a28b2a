// Buttons: check state, bitmap, and the click with the auto check box and auto radio rules.
#include "ui/button.h"

#include "ui/dialog.h"

namespace ps::ui {

void Button::SetCheck(int nCheck) {
  if (Kind() != ControlKind::CheckBox && Kind() != ControlKind::RadioButton) return;
  const int next = (nCheck == BST_CHECKED || nCheck == BST_INDETERMINATE) ? nCheck : BST_UNCHECKED;
  if (next == check_) return;
  check_ = next;
  NotifyChanged(Change::State);
}

void Button::SetBitmap(const Bitmap* bitmap) {
  if (bitmap) {
    bitmap_ = *bitmap;
  } else {
    bitmap_.reset();
  }
  NotifyChanged(Change::Style);
}

bool Button::UserClick() {
  if (!IsWindowEnabled() || !IsWindowVisible() || Kind() == ControlKind::GroupBox) return false;
  if (!HasFocus()) Owner().SetFocusFromCode(this);
  if (Kind() == ControlKind::CheckBox) {
    SetCheck(check_ == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
  } else if (Kind() == ControlKind::RadioButton) {
    // An auto radio button checks itself and unchecks the others of its group.
    for (Control* other : Owner().GroupOf(*this)) {
      if (other != this && other->Kind() == ControlKind::RadioButton) {
        static_cast<Button*>(other)->SetCheck(BST_UNCHECKED);
      }
    }
    SetCheck(BST_CHECKED);
  }
  NotifyParent(Notify::Clicked);
  return true;
}

}  // namespace ps::ui
