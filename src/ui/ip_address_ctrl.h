// IP address controls (CIPAddressCtrl): four octet fields, each blank or 0..255. The packed
// value of IPM_SETADDRESS / IPM_GETADDRESS holds the first field in its high byte; a blank
// field reads as 0.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "ui/control.h"

namespace ps::ui {

class IpAddressCtrl : public Control {
 public:
  using Control::Control;

  // IPM_SETADDRESS with the packed value: fills every field.
  void SetAddress(DWORD packed);
  void SetAddress(BYTE f0, BYTE f1, BYTE f2, BYTE f3);
  // IPM_GETADDRESS: the packed value (blank fields as 0); returns the number of non-blank
  // fields.
  int GetAddress(DWORD& packed) const;
  int GetAddress(BYTE& f0, BYTE& f1, BYTE& f2, BYTE& f3) const;
  // IPM_CLEARADDRESS / IPM_ISBLANK.
  void ClearAddress();
  bool IsBlank() const;

  // A field's value, nothing when blank.
  std::optional<BYTE> GetField(int field) const;
  // "%d.%d.%d.%d" with blank fields as 0.
  std::string FormatDotted() const;
  // The four fields as the control shows them ("1..3.4" for a blank second field).
  std::string GetWindowText() const override;

  // Host side: the user typed `text` into field 0..3. Digits only (others are dropped), at
  // most three (ip_address_field.h); an empty text leaves the field blank. A value above 255
  // is refused: the dialog shows IpFieldRangeMessage and the field keeps its value. Sends
  // FieldChanged and then TextChanged (EN_CHANGE) when the field changed.
  bool UserSetField(int field, std::string_view text);

 private:
  std::array<std::optional<BYTE>, 4> fields_{};
};

}  // namespace ps::ui
