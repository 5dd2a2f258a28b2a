// Single-line edit controls: read-only, password (masked) and auto-scrolling edits, the limit
// on what the user may type (EM_LIMITTEXT), the selection (EM_SETSEL), scrolling the caret
// into view (EM_SCROLLCARET) and deleting the selection (WM_CLEAR).
#pragma once

#include "ui/control.h"

namespace ps::ui {

class Edit : public Control {
 public:
  using Control::Control;

  // Sets the text and sends TextChanged (EN_CHANGE), as WM_SETTEXT does. The limit does not
  // apply to text set this way. The selection goes to the start.
  void SetWindowText(std::string_view text) override;

  bool IsPassword() const { return (GetStyle() & ES_PASSWORD) != 0; }
  bool IsReadOnly() const { return readOnly_; }
  void SetReadOnly(BOOL readOnly);

  // EM_LIMITTEXT: the most characters the user may type; 0 restores the default (30000).
  void SetLimitText(UINT nMax);
  UINT GetLimitText() const { return limit_; }

  // EM_SETSEL: characters start..end; end -1 selects to the end, start -1 removes the
  // selection. Out-of-range values are clamped.
  void SetSel(int start, int end);
  // EM_GETSEL: start and end of the selection.
  void GetSel(int& start, int& end) const;
  // EM_SCROLLCARET. Kept as a request for the host (a widget scrolls by itself).
  void ScrollCaret();
  // WM_CLEAR: deletes the selection (nothing when it is empty or the edit is read-only);
  // sends TextChanged when text went.
  void Clear();
  // EM_REPLACESEL: replaces the selection with the text; sends TextChanged.
  void ReplaceSel(std::string_view replacement);

  // Host side: the user changed the whole text to `text` (typing, pasting, deleting). Cut to
  // the limit, refused while read-only or disabled; sends TextChanged when the text changed.
  // Returns false when nothing changed.
  bool UserSetText(std::string_view text);
  // Host side: the user moved the selection.
  void UserSetSel(int start, int end);

  static constexpr UINT kDefaultLimit = 30000;

 private:
  bool readOnly_ = (GetStyle() & ES_READONLY) != 0;
  UINT limit_ = kDefaultLimit;
  int selStart_ = 0;
  int selEnd_ = 0;
};

}  // namespace ps::ui
