// The typing rules of an IP address field.
#include "ui/ip_address_field.h"

namespace ps::ui {

std::optional<int> ParseIpField(std::string_view text) {
  int value = 0;
  int digits = 0;
  for (char c : text) {
    if (c < '0' || c > '9' || digits == kIpFieldDigits) continue;
    value = value * 10 + (c - '0');
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return value;
}

std::string IpFieldRangeMessage(int value) {
  return std::to_string(value) + " is not a valid entry. Please specify a value between 0 and " +
         std::to_string(kIpFieldMax) + ".";
}

bool IpFieldIsComplete(std::string_view text) {
  int digits = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') ++digits;
  }
  const std::optional<int> value = ParseIpField(text);
  return digits >= kIpFieldDigits && value && *value <= kIpFieldMax;
}

bool IpFieldDotMovesOn(std::string_view text, bool wholeTextSelected) {
  return !text.empty() && !wholeTextSelected;
}

}  // namespace ps::ui
