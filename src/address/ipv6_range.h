// The IPv6 range test of the discovery run: an answering address is kept when it lies between
// the two range bounds of the search settings, both inclusive.
//
// The settings keep the bounds in the full form (eight four-digit groups, 39 characters), so
// that the test is a plain text comparison; a bound or an address in a shorter form is first
// expanded to the full form. A text that is already 39 characters long is compared exactly as
// it stands, byte by byte and case-sensitively: a bound typed in capital letters compares
// with the lower-case expansion of an address by the bytes' values.
#pragma once

#include <string>
#include <string_view>

namespace ps {

// The text as the range test compares it: expanded with ExpandIPv6Text when it is shorter
// than 39 characters and the expansion succeeds, otherwise unchanged. The discovery keeps the
// bounds' working copies (IPv6RangeFromExpanded, IPv6RangeToExpanded) in this form.
std::string ExpandedIPv6RangeText(std::string_view text);

// True when IPv6RangeFrom <= address <= IPv6RangeTo, each in the form of
// ExpandedIPv6RangeText, compared byte by byte (as unsigned bytes, case-sensitive). A zone of
// the address ("%eth0" of a link-local answer) names the interface it answered on, not a
// part of the address, and is left out of the comparison: fe80::11%eth0 lies in the range
// fe80::1 to fe80::11.
bool IsInIPv6Range(std::string_view address, std::string_view rangeFrom, std::string_view rangeTo);

}  // namespace ps
