// Drop-down list combo boxes (CBS_DROPDOWNLIST): a list of texts and the current selection.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/control.h"

namespace ps::ui {

class ComboBox : public Control {
 public:
  using Control::Control;

  // CB_ADDSTRING: appends; returns the new item's index.
  int AddString(std::string_view text);
  // CB_INSERTSTRING: at index (-1 appends); returns the index or CB_ERR.
  int InsertString(int index, std::string_view text);
  // CB_DELETESTRING: returns the remaining count or CB_ERR.
  int DeleteString(int index);
  // CB_RESETCONTENT: removes every item and the selection.
  void ResetContent();
  int GetCount() const { return static_cast<int>(items_.size()); }
  // CB_GETCURSEL: the selected index, CB_ERR when none.
  int GetCurSel() const { return cursel_; }
  // CB_SETCURSEL: selects the item (-1 clears); sends no notification. Returns the index, or
  // CB_ERR for -1 or an index out of range (which also clears the selection).
  int SetCurSel(int index);
  // CB_GETLBTEXT: the item's text, empty for a bad index.
  std::string GetLBText(int index) const;
  const std::vector<std::string>& Items() const { return items_; }

  // The selected item's text, as WM_GETTEXT of a drop-down list gives it.
  std::string GetWindowText() const override { return GetLBText(cursel_); }

  // Host side: the user chose item `index`: SelectionChanged (CBN_SELCHANGE) goes to the
  // dialog. Ignored while disabled or for a bad index.
  bool UserSelect(int index);

 private:
  std::vector<std::string> items_;
  int cursel_ = CB_ERR;
};

}  // namespace ps::ui
