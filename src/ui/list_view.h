// List views in report mode (CListCtrl): columns with headings and widths in pixels, rows
// with a text per column (sub-items), an image per row from the small image list, and item
// states. With LVS_SINGLESEL at most one row is selected; LVS_SHOWSELALWAYS keeps the
// selection visible when the list loses the focus.
//
// A change of a row's state, by the user or by SetItemState, sends ItemChanged
// (LVN_ITEMCHANGED) with the row, the old and the new state. Inserting and deleting rows send
// no ItemChanged, as on Windows.
//
// The host's view hears of each row on its own (RowChange: inserted, removed, texts, state),
// so that rows arriving one by one during a search update one row each; columns, the image
// list and DeleteAllItems change the whole list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/bitmap.h"
#include "ui/control.h"

namespace ps::ui {

struct ListViewColumn {
  std::string heading;
  int format = LVCFMT_LEFT;
  int width = 0;  // pixels
};

struct ListViewRow {
  std::vector<std::string> texts;  // one per column; column 0 is the item text
  int image = 0;
  UINT state = 0;  // LVIS_SELECTED, LVIS_FOCUSED
};

class ListView : public Control {
 public:
  using Control::Control;

  // LVM_INSERTCOLUMN: returns the new column's index or -1.
  int InsertColumn(int column, std::string_view heading, int format = LVCFMT_LEFT, int width = -1);
  int GetColumnCount() const { return static_cast<int>(columns_.size()); }
  const std::vector<ListViewColumn>& Columns() const { return columns_; }

  // LVM_SETIMAGELIST for LVSIL_SMALL. Not owned: the image list must outlive the control
  // (keep it in the dialog). Returns the previous list.
  const ImageList* SetImageList(const ImageList* imageList, int type = LVSIL_SMALL);
  const ImageList* GetImageList(int type = LVSIL_SMALL) const;

  // LVM_INSERTITEM: a row with text (column 0) and image; an index at or past the end
  // appends. Returns the new row's index, -1 for a negative index.
  int InsertItem(int index, std::string_view text, int image = 0);
  // LVM_SETITEMTEXT: false for a bad row or column.
  BOOL SetItemText(int item, int subItem, std::string_view text);
  // The text, empty for a bad row or column.
  std::string GetItemText(int item, int subItem) const;
  int GetItemImage(int item) const;
  int GetItemCount() const { return static_cast<int>(rows_.size()); }
  // LVM_DELETEITEM / LVM_DELETEALLITEMS.
  BOOL DeleteItem(int item);
  BOOL DeleteAllItems();

  // LVM_SETITEMSTATE: the bits of `mask` take those of `state`; item -1 means every row.
  // Sends ItemChanged for each row whose state changed. Selecting a row of a single-selection
  // list deselects the others first.
  BOOL SetItemState(int item, UINT state, UINT mask);
  UINT GetItemState(int item, UINT mask) const;
  // LVM_GETSELECTEDCOUNT.
  UINT GetSelectedCount() const;
  // LVM_GETNEXTITEM: the first row after `start` (-1: from the first) that has the flags
  // (LVNI_SELECTED, or LVNI_ALL for any); -1 when none.
  int GetNextItem(int start, int flags) const;
  // MFC's GetFirstSelectedItemPosition/GetNextSelectedItem in one: the selected rows in order.
  std::vector<int> GetSelectedItems() const;

  const std::vector<ListViewRow>& Rows() const { return rows_; }

  // Host side: the user clicked row `item` (-1: empty space, which clears the selection in a
  // single-selection list). Ignored while disabled.
  bool UserSelect(int item);

 private:
  void ChangeState(int item, UINT state, UINT mask);

  std::vector<ListViewColumn> columns_;
  std::vector<ListViewRow> rows_;
  const ImageList* smallImages_ = nullptr;
};

}  // namespace ps::ui
