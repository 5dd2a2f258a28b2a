// The typing rules of one field of an IP address control, shared by the control (what a field
// takes) and the hosts (when the caret moves on): a field holds up to three digits, a value
// from 0 to 255; a larger value is refused with a message, as the Windows control refuses it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ps::ui {

inline constexpr int kIpFieldDigits = 3;
inline constexpr int kIpFieldMax = 255;

// The number a typed field text stands for: its first three digits (anything else is
// dropped); nothing when it holds no digit. The number may be above 255.
std::optional<int> ParseIpField(std::string_view text);

// The message a value above 255 gets: "300 is not a valid entry. Please specify a value
// between 0 and 255."
std::string IpFieldRangeMessage(int value);

// Whether typing this text into a field moves the caret on to the next field: three digits
// that make a valid value (a value the control refuses keeps the caret in its field).
bool IpFieldIsComplete(std::string_view text);

// Whether "." typed into a field moves on to the next field: only when the field holds
// something the user typed or kept, not when it is empty or wholly selected (just entered,
// for one after its previous field filled up), so that a dotted address typed in one go
// lands field by field.
bool IpFieldDotMovesOn(std::string_view text, bool wholeTextSelected);

}  // namespace ps::ui
