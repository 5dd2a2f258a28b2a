// Buttons, as CButton covers them: push buttons (the default one, one that shows a bitmap),
// auto check boxes, auto radio buttons (a group runs from a control with WS_GROUP to the next
// one) and group boxes.
#pragma once

#include <optional>

#include "ui/bitmap.h"
#include "ui/control.h"

namespace ps::ui {

class Button : public Control {
 public:
  using Control::Control;

  bool IsPushButton() const { return Kind() == ControlKind::PushButton; }
  bool IsDefault() const { return (GetStyle() & BS_DEFPUSHBUTTON) != 0 && IsPushButton(); }

  // BM_GETCHECK / BM_SETCHECK (BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE). Setting sends
  // no notification. Push buttons and group boxes keep 0.
  int GetCheck() const { return check_; }
  void SetCheck(int nCheck);

  // BM_SETIMAGE with a bitmap: the button shows a copy of it (null clears it).
  void SetBitmap(const Bitmap* bitmap);
  const Bitmap* GetBitmap() const { return bitmap_ ? &*bitmap_ : nullptr; }

  // Host side: a click (mouse, Space, or Enter on the default button). Ignored while the
  // button is disabled or hidden. An auto check box toggles, an auto radio button checks
  // itself and unchecks the other radio buttons of its group; then Clicked (BN_CLICKED)
  // goes to the dialog. Returns false when the click was ignored.
  bool UserClick();

 private:
  int check_ = BST_UNCHECKED;
  std::optional<Bitmap> bitmap_;
};

}  // namespace ps::ui
