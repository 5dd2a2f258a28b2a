// Edits: text with EN_CHANGE, the typing limit, the selection and WM_CLEAR.
#include "ui/edit.h"

#include <algorithm>

#include "ui/dialog.h"

namespace ps::ui {
namespace {

// Cuts text to at most maxBytes without splitting a UTF-8 sequence.
std::string_view CutToLimit(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

void Edit::SetWindowText(std::string_view text) {
  const bool changed = GetWindowText() != text;
  SetTextSilently(text);
  selStart_ = selEnd_ = 0;
  if (changed) NotifyChanged(Change::Text);
  // WM_SETTEXT sends EN_CHANGE even for the same text.
  NotifyParent(Notify::TextChanged);
}

void Edit::SetReadOnly(BOOL readOnly) {
  const bool next = readOnly != FALSE;
  if (next == readOnly_) return;
  readOnly_ = next;
  NotifyChanged(Change::Style);
}

void Edit::SetLimitText(UINT nMax) {
  limit_ = nMax == 0 ? kDefaultLimit : nMax;
  NotifyChanged(Change::Style);
}

void Edit::SetSel(int start, int end) {
  const int length = GetWindowTextLength();
  if (start < 0) {
    // No selection; the caret stays where the selection ended.
    selStart_ = selEnd_;
  } else {
    selStart_ = std::min(start, length);
    selEnd_ = (end < 0 || end > length) ? length : end;
    if (selEnd_ < selStart_) std::swap(selStart_, selEnd_);
  }
  NotifyChanged(Change::State);
}

void Edit::GetSel(int& start, int& end) const {
  start = selStart_;
  end = selEnd_;
}

void Edit::ScrollCaret() { NotifyChanged(Change::State); }

void Edit::Clear() {
  if (readOnly_ || selStart_ == selEnd_) return;
  std::string text = GetWindowText();
  text.erase(static_cast<size_t>(selStart_), static_cast<size_t>(selEnd_ - selStart_));
  SetTextSilently(text);
  selEnd_ = selStart_;
  NotifyChanged(Change::Text);
  NotifyParent(Notify::TextChanged);
}

void Edit::ReplaceSel(std::string_view replacement) {
  std::string text = GetWindowText();
  text.replace(static_cast<size_t>(selStart_), static_cast<size_t>(selEnd_ - selStart_),
               replacement);
  SetTextSilently(text);
  selStart_ = selEnd_ = selStart_ + static_cast<int>(replacement.size());
  NotifyChanged(Change::Text);
  NotifyParent(Notify::TextChanged);
}

bool Edit::UserSetText(std::string_view text) {
  if (readOnly_ || !IsWindowEnabled() || !IsWindowVisible()) return false;
  const std::string before = GetWindowText();
  // Typing cannot make a text longer than the limit; a text already longer (set by code)
  // may only get shorter.
  const size_t allowed = std::max<size_t>(limit_, std::min(before.size(), text.size()));
  const std::string_view accepted = CutToLimit(text, allowed);
  if (accepted == before) {
    NotifyChanged(Change::Text);  // the widget may hold a longer text: set it back
    return false;
  }
  SetTextSilently(accepted);
  selStart_ = selEnd_ = static_cast<int>(accepted.size());
  NotifyChanged(Change::Text);
  NotifyParent(Notify::TextChanged);
  return true;
}

void Edit::UserSetSel(int start, int end) {
  const int length = GetWindowTextLength();
  selStart_ = std::clamp(std::min(start, end), 0, length);
  selEnd_ = std::clamp(std::max(start, end), 0, length);
}

}  // namespace ps::ui
