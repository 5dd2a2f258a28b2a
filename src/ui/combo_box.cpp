// Drop-down list combo boxes.
#include "ui/combo_box.h"

#include "ui/dialog.h"
#include "ui/list_selection.h"

namespace ps::ui {

// Keeps the texts of a drop-down list and the index of the selected one. Edits from code report
// only NotifyChanged, while UserSelect, the host's entry, also notifies the dialog. Insertions and
// deletions adjust the index along with the items.
int ComboBox::AddString(std::string_view text) {
  items_.emplace_back(text);
  NotifyChanged(Change::Items);
  return GetCount() - 1;
}

int ComboBox::InsertString(int index, std::string_view text) {
  if (index < -1 || index > GetCount()) return CB_ERR;
  if (index == -1) index = GetCount();
  items_.insert(items_.begin() + index, std::string(text));
  // Keeps the same item selected: with 2 selected, inserting at 1 makes it 3, and inserting at 3
  // leaves it. No selection (-1) is below any index here.
  if (cursel_ >= index) ++cursel_;
  NotifyChanged(Change::Items);
  return index;
}

int ComboBox::DeleteString(int index) {
  if (index < 0 || index >= GetCount()) return CB_ERR;
  items_.erase(items_.begin() + index);
  cursel_ = SelectionAfterDelete(cursel_, index);
  NotifyChanged(Change::Items);
  return GetCount();
}

void ComboBox::ResetContent() {
  items_.clear();
  cursel_ = CB_ERR;
  NotifyChanged(Change::Items);
}

int ComboBox::SetCurSel(int index) {
  const int next = (index >= 0 && index < GetCount()) ? index : CB_ERR;
  if (next != cursel_) {
    cursel_ = next;
    NotifyChanged(Change::State);
  }
  return next;
}

std::string ComboBox::GetLBText(int index) const {
  if (index < 0 || index >= GetCount()) return {};
  return items_[index];
}

bool ComboBox::UserSelect(int index) {
  if (!IsWindowEnabled() || !IsWindowVisible() || index < 0 || index >= GetCount()) {
    return false;
  }
  if (!HasFocus()) Owner().SetFocusFromCode(this);
  if (index != cursel_) {
    cursel_ = index;
    NotifyChanged(Change::State);
  }
  // Sent even when the chosen item was already selected, unlike in the check-list box.
  NotifyParent(Notify::SelectionChanged);
  return true;
}

}  // namespace ps::ui
