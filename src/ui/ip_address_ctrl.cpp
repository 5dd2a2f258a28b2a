// IP address controls: four fields, the packed address and the fields' typing rules.
#include "ui/ip_address_ctrl.h"

#include "ui/dialog.h"
#include "ui/ip_address_field.h"

namespace ps::ui {

void IpAddressCtrl::SetAddress(DWORD packed) {
  // Each cast keeps only the low byte of the shifted value, so 0xC0A8010A fills the fields with
  // 192, 168, 1 and 10.
  SetAddress(static_cast<BYTE>(packed >> 24), static_cast<BYTE>(packed >> 16),
             static_cast<BYTE>(packed >> 8), static_cast<BYTE>(packed));
}

void IpAddressCtrl::SetAddress(BYTE f0, BYTE f1, BYTE f2, BYTE f3) {
  const std::array<std::optional<BYTE>, 4> next{f0, f1, f2, f3};
  if (next == fields_) return;
  fields_ = next;
  NotifyChanged(Change::State);
}

int IpAddressCtrl::GetAddress(DWORD& packed) const {
  packed = 0;
  int filled = 0;
  for (const auto& field : fields_) {
    // Shifting before adding moves earlier fields up: 10, blank, 0, 5 gives 0x0A000005 and a count
    // of 3. The count alone tells a blank from a typed 0.
    packed = (packed << 8) | field.value_or(0);
    if (field) ++filled;
  }
  return filled;
}

int IpAddressCtrl::GetAddress(BYTE& f0, BYTE& f1, BYTE& f2, BYTE& f3) const {
  DWORD packed = 0;
  const int filled = GetAddress(packed);
  f0 = static_cast<BYTE>(packed >> 24);
  f1 = static_cast<BYTE>(packed >> 16);
  f2 = static_cast<BYTE>(packed >> 8);
  f3 = static_cast<BYTE>(packed);
  return filled;
}

void IpAddressCtrl::ClearAddress() {
  if (IsBlank()) return;
  fields_ = {};
  NotifyChanged(Change::State);
}

bool IpAddressCtrl::IsBlank() const {
  for (const auto& field : fields_) {
    if (field) return false;
  }
  return true;
}

std::optional<BYTE> IpAddressCtrl::GetField(int field) const {
  if (field < 0 || field > 3) return std::nullopt;
  return fields_[field];
}

std::string IpAddressCtrl::FormatDotted() const {
  std::string out;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) out += '.';
    out += std::to_string(fields_[i].value_or(0));
  }
  return out;
}

std::string IpAddressCtrl::GetWindowText() const {
  std::string out;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) out += '.';
    if (fields_[i]) out += std::to_string(*fields_[i]);
  }
  return out;
}

bool IpAddressCtrl::UserSetField(int field, std::string_view text) {
  if (!IsWindowEnabled() || !IsWindowVisible() || field < 0 || field > 3) return false;
  const std::optional<int> number = ParseIpField(text);
  if (number && *number > kIpFieldMax) {
    NotifyChanged(Change::State);  // the widget shows the value the field keeps
    Owner().MessageBox(IpFieldRangeMessage(*number), "Error",
                       ps::platform::MB_OK | ps::platform::MB_ICONEXCLAMATION);
    return false;
  }
  std::optional<BYTE> value;
  if (number) value = static_cast<BYTE>(*number);
  if (value == fields_[field]) {
    NotifyChanged(Change::State);  // the widget may show a text we did not take
    return false;
  }
  fields_[field] = value;
  NotifyChanged(Change::State);
  NotifyInfo info;
  info.id = GetDlgCtrlID();
  info.code = Notify::FieldChanged;
  info.field = field;
  NotifyParent(info);
  NotifyParent(Notify::TextChanged);
  return true;
}

}  // namespace ps::ui
