// The state every control shares, and the path of its changes to the host view and of its
// notifications to the dialog.
#include "ui/control.h"

#include "ui/dialog.h"
#include "ui/dialog_host.h"

namespace ps::ui {

// Holds the state common to controls, starting from the template, whose WS_DISABLED and WS_VISIBLE
// bits set the first enabled and visible flags. Setters store the new value and then report it to
// the owner dialog through NotifyChanged, mostly only if it differs. Notifications meant for
// dialog code go separately through NotifyParent. Focus is kept by the owner, not here, and an
// optional hook answers questions of colour, cursor and mouse.
Control::Control(Dialog& owner, const ControlTemplate& t, Rect pixelRect)
    : owner_(owner),
      id_(t.id),
      kind_(t.kind),
      style_(t.style),
      templateRect_(t.rect),
      templateText_(t.text),
      text_(t.text),
      rect_(pixelRect),
      enabled_((t.style & WS_DISABLED) == 0),
      visible_((t.style & WS_VISIBLE) != 0) {}

Control::~Control() = default;

void Control::SetWindowText(std::string_view text) {
  if (text_ == text) return;
  text_ = text;
  NotifyChanged(Change::Text);
}

BOOL Control::EnableWindow(BOOL enable) {
  // Taken before the change, because the result tells whether the control was disabled earlier,
  // not whether the call worked.
  const BOOL wasDisabled = enabled_ ? FALSE : TRUE;
  const bool now = enable != FALSE;
  if (enabled_ != now) {
    enabled_ = now;
    NotifyChanged(Change::Enabled);
  }
  return wasDisabled;
}

BOOL Control::ShowWindow(int nCmdShow) {
  const BOOL wasVisible = visible_ ? TRUE : FALSE;
  // Any command other than SW_HIDE counts as showing.
  const bool now = nCmdShow != SW_HIDE;
  if (visible_ != now) {
    visible_ = now;
    NotifyChanged(Change::Visible);
  }
  return wasVisible;
}

void Control::SetFocus() { owner_.SetFocusFromCode(this); }

bool Control::HasFocus() const { return owner_.GetFocus() == this; }

BOOL Control::SetWindowPos(int x, int y, int cx, int cy, UINT flags) {
  Rect next = rect_;
  if ((flags & SWP_NOMOVE) == 0) {
    // The old width and height are kept while moving, so a move alone does not resize.
    next.right = x + rect_.Width();
    next.bottom = y + rect_.Height();
    next.left = x;
    next.top = y;
  }
  if ((flags & SWP_NOSIZE) == 0) {
    // Measured from the new left edge, so the move must come first. A rectangle from 10 to 60
    // moved to x = 20 with cx = 80 ends at 100; a negative size becomes 0.
    next.right = next.left + (cx < 0 ? 0 : cx);
    next.bottom = next.top + (cy < 0 ? 0 : cy);
  }
  if (next != rect_) {
    rect_ = next;
    NotifyChanged(Change::Geometry);
  }
  return TRUE;
}

// Reports each time, since there is no stored value to compare.
void Control::Invalidate(BOOL /*erase*/) { NotifyChanged(Change::Appearance); }

void Control::UpdateWindow() {
  // The owner may have no view, and then nothing is updated.
  if (DialogView* view = owner_.View()) view->Update(this);
}

bool Control::QueryAppearance(TextAppearance* appearance) {
  return hook_ != nullptr && hook_->OnCtlColor(*this, appearance);
}

bool Control::WantsHandCursor() {
  bool hand = false;
  // The hook must both handle the call and ask for the hand.
  return hook_ != nullptr && hook_->OnSetCursor(*this, &hand) && hand;
}

bool Control::TakesMouse() const {
  // Controls other than statics take the mouse without asking the hook.
  if (kind_ != ControlKind::Static) return true;
  return (style_ & SS_NOTIFY) != 0 || (hook_ != nullptr && hook_->WantsMouse(*this));
}

bool Control::UserMouseDown() {
  if (!enabled_ || !visible_) return false;
  return hook_ != nullptr && hook_->OnLButtonDown(*this);
}

void Control::UserFocus() { owner_.SetFocusSilently(this); }

void Control::NotifyChanged(Change what) { owner_.ControlChanged(*this, what); }

void Control::NotifyRowChanged(RowChange change, int row) { owner_.RowChanged(*this, change, row); }

void Control::NotifyParent(Notify code) {
  NotifyInfo info;
  info.id = id_;
  info.code = code;
  NotifyParent(info);
}

// The info goes on by reference, and a caller of this overload must fill in id and code itself.
void Control::NotifyParent(NotifyInfo& info) { owner_.DispatchNotify(info); }

}  // namespace ps::ui
