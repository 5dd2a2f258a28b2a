// The IPv6 range test of the discovery run: an answering address is kept when it lies between
// the two range bounds of the search settings, both inclusive.
//
// The test compares full forms (eight four-digit groups, 39 characters, lower case) as plain
// text. A bound or an address in any other writing of an address (short, in capitals, with a
// dotted IPv4 tail) is first brought to the full form, so that the same address compares the
// same however it was typed.
#pragma once

#include <string>
#include <string_view>

namespace ps {

// The text as the range test compares it: its full form (FullIPv6FormOf: any case, a dotted
// IPv4 tail written as two groups) when it is an address that expands, otherwise the text
// unchanged. The discovery keeps the bounds' working copies (IPv6RangeFromExpanded,
// IPv6RangeToExpanded) in this form, and the Discovery Settings dialog checks the range
// order on it.
std::string ExpandedIPv6RangeText(std::string_view text);

// True when IPv6RangeFrom <= address <= IPv6RangeTo, each in the form of
// ExpandedIPv6RangeText, compared byte by byte (as unsigned bytes). A zone of the address
// ("%eth0" of a link-local answer) names the interface it answered on, not a part of the
// address, and is left out of the comparison: fe80::11%eth0 lies in the range fe80::1 to
// fe80::11.
bool IsInIPv6Range(std::string_view address, std::string_view rangeFrom, std::string_view rangeTo);

}  // namespace ps
