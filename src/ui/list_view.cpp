// Report-mode list views: columns, rows with sub-item texts and images, item states with
// LVN_ITEMCHANGED.
#include "ui/list_view.h"

#include "ui/dialog.h"

namespace ps::ui {
namespace {

constexpr int kDefaultColumnWidth = 50;

}  // namespace

int ListView::InsertColumn(int column, std::string_view heading, int format, int width) {
  if (column < 0) return -1;
  // An index past the end appends: with two columns, 9 becomes 2, and 2 is what the caller gets
  // back.
  if (column > GetColumnCount()) column = GetColumnCount();
  columns_.insert(
      columns_.begin() + column,
      ListViewColumn{std::string(heading), format, width < 0 ? kDefaultColumnWidth : width});
  for (ListViewRow& row : rows_) {
    // Column 0 holds the item text; a column inserted before it takes an empty sub-item.
    if (static_cast<int>(row.texts.size()) >= column) {
      // Later texts move along with their columns: inserting at 1 turns "a", "b" into "a", "",
      // "b". Rows too short to reach the new column stay short, which GetItemText reads as empty
      // and SetItemText extends on demand.
      row.texts.insert(row.texts.begin() + column, std::string());
    }
  }
  NotifyChanged(Change::Items);
  return column;
}

const ImageList* ListView::SetImageList(const ImageList* imageList, int type) {
  if (type != LVSIL_SMALL) return nullptr;
  const ImageList* previous = smallImages_;
  smallImages_ = imageList;
  NotifyChanged(Change::Style);
  return previous;
}

const ImageList* ListView::GetImageList(int type) const {
  return type == LVSIL_SMALL ? smallImages_ : nullptr;
}

int ListView::InsertItem(int index, std::string_view text, int image) {
  if (index < 0) return -1;
  if (index > GetItemCount()) index = GetItemCount();
  ListViewRow row;
  // At least one text exists even before the first column is added, so the write to texts[0] is
  // valid.
  row.texts.resize(std::max(1, GetColumnCount()));
  row.texts[0] = text;
  row.image = image;
  rows_.insert(rows_.begin() + index, std::move(row));
  NotifyRowChanged(RowChange::Inserted, index);
  return index;
}

BOOL ListView::SetItemText(int item, int subItem, std::string_view text) {
  if (item < 0 || item >= GetItemCount() || subItem < 0) return FALSE;
  // Sub-item 0 passes even when the list has no columns, because each row carries its item text
  // regardless.
  if (subItem > 0 && subItem >= GetColumnCount()) return FALSE;
  ListViewRow& row = rows_[item];
  if (static_cast<int>(row.texts.size()) <= subItem) row.texts.resize(subItem + 1);
  row.texts[subItem] = text;
  NotifyRowChanged(RowChange::Texts, item);
  return TRUE;
}

std::string ListView::GetItemText(int item, int subItem) const {
  if (item < 0 || item >= GetItemCount() || subItem < 0) return {};
  const ListViewRow& row = rows_[item];
  if (subItem >= static_cast<int>(row.texts.size())) return {};
  return row.texts[subItem];
}

int ListView::GetItemImage(int item) const {
  if (item < 0 || item >= GetItemCount()) return -1;
  return rows_[item].image;
}

BOOL ListView::DeleteItem(int item) {
  if (item < 0 || item >= GetItemCount()) return FALSE;
  rows_.erase(rows_.begin() + item);
  NotifyRowChanged(RowChange::Removed, item);
  return TRUE;
}

BOOL ListView::DeleteAllItems() {
  rows_.clear();
  NotifyChanged(Change::Items);
  return TRUE;
}

// The caller must pass a valid row, as there is no range check here. Bits outside mask survive:
// old state 3 with state 0 and mask 2 gives 1. An unchanged result sends nothing. The new state is
// stored before the notifications, and the row reference must not be used after them, since a
// handler may insert or delete rows.
void ListView::ChangeState(int item, UINT state, UINT mask) {
  ListViewRow& row = rows_[item];
  const UINT oldState = row.state;
  const UINT newState = (oldState & ~mask) | (state & mask);
  if (newState == oldState) return;
  row.state = newState;
  NotifyRowChanged(RowChange::State, item);
  NotifyInfo info;
  info.id = GetDlgCtrlID();
  info.code = Notify::ItemChanged;
  info.item = item;
  info.oldState = oldState;
  info.newState = newState;
  info.changed = LVIF_STATE;
  NotifyParent(info);
}

BOOL ListView::SetItemState(int item, UINT state, UINT mask) {
  if (item < -1 || item >= GetItemCount()) return FALSE;
  if (item == -1) {
    // The count is read again on each pass, so a handler that deletes rows cannot push the index
    // past the end.
    for (int i = 0; i < GetItemCount(); ++i) ChangeState(i, state, mask);
    return TRUE;
  }
  // Only one row may be selected in a single-selection list, and one row has the focus.
  UINT othersLose = 0;
  // Testing mask together with state limits this to bits being switched on; clearing a bit on one
  // row leaves the other rows alone.
  if ((mask & state & LVIS_SELECTED) && (GetStyle() & LVS_SINGLESEL)) othersLose |= LVIS_SELECTED;
  if (mask & state & LVIS_FOCUSED) othersLose |= LVIS_FOCUSED;
  if (othersLose != 0) {
    for (int i = 0; i < GetItemCount(); ++i) {
      // Other rows lose their bits before the target gains them, so ItemChanged for the old
      // selection precedes that for the new one, and two rows are not selected in between.
      if (i != item && (rows_[i].state & othersLose)) ChangeState(i, 0, othersLose);
    }
  }
  // A handler may have deleted rows meanwhile.
  if (item < GetItemCount()) ChangeState(item, state, mask);
  return TRUE;
}

UINT ListView::GetItemState(int item, UINT mask) const {
  if (item < 0 || item >= GetItemCount()) return 0;
  return rows_[item].state & mask;
}

UINT ListView::GetSelectedCount() const {
  UINT count = 0;
  for (const ListViewRow& row : rows_) {
    if (row.state & LVIS_SELECTED) ++count;
  }
  return count;
}

int ListView::GetNextItem(int start, int flags) const {
  // The start row itself is excluded, so passing the last result continues the search: start 2
  // begins at row 3, and any negative start begins at row 0.
  for (int i = start < 0 ? 0 : start + 1; i < GetItemCount(); ++i) {
    // Only LVNI_SELECTED filters; without it the next row matches whatever its state.
    if ((flags & LVNI_SELECTED) == 0 || (rows_[i].state & LVIS_SELECTED)) return i;
  }
  return -1;
}

std::vector<int> ListView::GetSelectedItems() const {
  std::vector<int> selected;
  for (int i = 0; i < GetItemCount(); ++i) {
    if (rows_[i].state & LVIS_SELECTED) selected.push_back(i);
  }
  return selected;
}

bool ListView::UserSelect(int item) {
  if (!IsWindowEnabled() || !IsWindowVisible() || item < -1 || item >= GetItemCount()) {
    return false;
  }
  if (!HasFocus()) Owner().SetFocusFromCode(this);
  if (item == -1) {
    for (int i = 0; i < GetItemCount(); ++i) {
      // Only the selected bit is cleared, so the focused row keeps its focus.
      if (rows_[i].state & LVIS_SELECTED) ChangeState(i, 0, LVIS_SELECTED);
    }
    return true;
  }
  // SetItemState checks the index again, which matters if rows went while the focus moved, and
  // takes the focused bit from the other rows.
  SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  return true;
}

}  // namespace ps::ui
