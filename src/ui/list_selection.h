// The selection of a list-like control (combo box, list box) after one of its items went, as
// Windows keeps it: on the same item, or none when the selected item itself went.
#pragma once

namespace ps::ui {

// -1 (LB_ERR / CB_ERR) when the selected item was deleted.
constexpr int SelectionAfterDelete(int selection, int deleted) {
  if (selection == deleted) return -1;
  return selection > deleted ? selection - 1 : selection;
}

}  // namespace ps::ui
