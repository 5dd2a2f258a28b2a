// Check-list boxes (CCheckListBox): an owner-drawn list box whose items carry a check box,
// with the current selection and the vertical scroll bar that dialog code may hide.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/control.h"

namespace ps::ui {

class CheckListBox : public Control {
 public:
  using Control::Control;

  // LB_ADDSTRING: appends an unchecked item; returns its index.
  int AddString(std::string_view text);
  // LB_DELETESTRING: returns the remaining count or LB_ERR. The selection follows as on
  // Windows: deleting the selected item leaves none selected.
  int DeleteString(int index);
  // LB_RESETCONTENT.
  void ResetContent();
  int GetCount() const { return static_cast<int>(items_.size()); }
  std::string GetText(int index) const;

  // CCheckListBox::SetCheck / GetCheck (0, 1 or 2); no notification.
  void SetCheck(int index, int check);
  int GetCheck(int index) const;

  // LB_GETCURSEL / LB_SETCURSEL (-1 clears; a bad index clears and returns LB_ERR).
  int GetCurSel() const { return cursel_; }
  int SetCurSel(int index);

  // ShowScrollBar(SB_VERT, show).
  void ShowScrollBar(BOOL show);
  bool IsScrollBarShown() const { return scrollBar_; }

  // Whether the dialog has opened a list that is one row high (the Discovery Settings
  // dialog's family list): a host may then show all its items over the dialog. Items, checks
  // and selection are the same either way.
  void SetDroppedDown(BOOL dropped);
  bool IsDroppedDown() const { return droppedDown_; }

  struct Item {
    std::string text;
    int check = 0;
  };
  const std::vector<Item>& Items() const { return items_; }

  // Host side: the user clicked item `index` (selects it; SelectionChanged with LBS_NOTIFY).
  bool UserSelect(int index);
  // Host side: the user toggled item `index`'s check box (CheckChanged).
  bool UserToggleCheck(int index);

 private:
  std::vector<Item> items_;
  int cursel_ = LB_ERR;
  bool scrollBar_ = (GetStyle() & WS_VSCROLL) != 0;
  bool droppedDown_ = false;
};

}  // namespace ps::ui
