// Check-list boxes: items with check states, the current selection and the scroll bar.
#include "ui/check_list_box.h"

#include "ui/dialog.h"
#include "ui/list_selection.h"

namespace ps::ui {

// Keeps a list of checkable items with one selection, and reports changes on two paths.
// NotifyChanged tells of altered items, state or style, whoever caused it, while NotifyParent is
// reached only from the User methods, which act for the host. Those methods refuse input while the
// control is disabled or hidden, or when the index is bad. The selection is LB_ERR or a valid
// index, so removing items must also adjust it.
int CheckListBox::AddString(std::string_view text) {
  items_.push_back(Item{std::string(text), 0});
  NotifyChanged(Change::Items);
  return GetCount() - 1;
}

int CheckListBox::DeleteString(int index) {
  if (index < 0 || index >= GetCount()) return LB_ERR;
  items_.erase(items_.begin() + index);
  // The old selection is passed with the deleted index, since later items have moved down by one.
  cursel_ = SelectionAfterDelete(cursel_, index);
  NotifyChanged(Change::Items);
  return GetCount();
}

void CheckListBox::ResetContent() {
  items_.clear();
  cursel_ = LB_ERR;
  NotifyChanged(Change::Items);
}

std::string CheckListBox::GetText(int index) const {
  if (index < 0 || index >= GetCount()) return {};
  return items_[index].text;
}

void CheckListBox::SetCheck(int index, int check) {
  if (index < 0 || index >= GetCount()) return;
  // An unknown check value counts as unchecked rather than being refused.
  if (check < 0 || check > 2) check = 0;
  if (items_[index].check == check) return;
  items_[index].check = check;
  NotifyChanged(Change::State);
}

int CheckListBox::GetCheck(int index) const {
  // LB_ERR keeps a bad index distinct from an unchecked item, which gives 0.
  if (index < 0 || index >= GetCount()) return LB_ERR;
  return items_[index].check;
}

int CheckListBox::SetCurSel(int index) {
  // A bad index is turned into no selection first, so clearing twice reports only one change.
  const int next = (index >= 0 && index < GetCount()) ? index : LB_ERR;
  if (next != cursel_) {
    cursel_ = next;
    NotifyChanged(Change::State);
  }
  return (index == -1 || next != LB_ERR) ? next : LB_ERR;
}

void CheckListBox::SetDroppedDown(BOOL dropped) {
  const bool next = dropped != FALSE;
  if (next == droppedDown_) return;
  droppedDown_ = next;
  NotifyChanged(Change::Style);
}

void CheckListBox::ShowScrollBar(BOOL show) {
  const bool next = show != FALSE;
  if (next == scrollBar_) return;
  scrollBar_ = next;
  NotifyChanged(Change::Style);
}

bool CheckListBox::UserSelect(int index) {
  if (!IsWindowEnabled() || !IsWindowVisible() || index < 0 || index >= GetCount()) {
    return false;
  }
  if (!HasFocus()) Owner().SetFocusFromCode(this);
  if (index != cursel_) {
    cursel_ = index;
    NotifyChanged(Change::State);
    // Clicking the item already selected sends the dialog nothing, though it can still move the
    // focus.
    if (GetStyle() & LBS_NOTIFY) NotifyParent(Notify::SelectionChanged);
  }
  return true;
}

bool CheckListBox::UserToggleCheck(int index) {
  if (!IsWindowEnabled() || !IsWindowVisible() || index < 0 || index >= GetCount()) {
    return false;
  }
  // Clicking an item's check box also selects the item, as CCheckListBox does.
  UserSelect(index);
  // Only 1 turns into 0; both 0 and 2 become 1.
  items_[index].check = items_[index].check == 1 ? 0 : 1;
  NotifyChanged(Change::State);
  // Sent after the new check is stored, and regardless of LBS_NOTIFY.
  NotifyParent(Notify::CheckChanged);
  return true;
}

}  // namespace ps::ui
