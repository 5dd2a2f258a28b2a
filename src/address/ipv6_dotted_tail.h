// An IPv6 text may end in an IPv4 address in dotted decimals (::ffff:10.1.2.3, as an
// IPv4-mapped address is often written). The expansion to the full form takes hexadecimal
// groups only, so such a tail is first written as the two groups it stands for. Both the
// Manual Selection dialog and the IPv6 range bounds take such texts.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ps {

// The longest writing of an address with a dotted tail: six groups of four digits, their
// colons and a 15-character IPv4 address (0000:0000:0000:0000:0000:ffff:192.168.100.200).
inline constexpr std::size_t kIPv6DottedFullFormLength = 45;

// The text with a dotted IPv4 tail after its last colon written as two hexadecimal groups
// ("::ffff:10.1.2.3" gives "::ffff:a01:203"); a text without a "." unchanged. Nullopt when
// the part after the last colon is not a dotted IPv4 address (ParseIPv4Octets) or a "."
// stands before the last colon.
std::optional<std::string> ReplaceDottedIPv4Tail(std::string_view text);

// The expansion (ExpandIPv6Text: lower case, eight four-digit groups where the text has a
// "::" or eight groups) of an IPv6 text whose dotted IPv4 tail, if any, is first written as
// two groups. Nullopt when the tail is not an IPv4 address or the expansion rejects the text.
// "2001:DB8::1" and "2001:0DB8:0000:0000:0000:0000:0000:0001" give the same text, and
// "::ffff:10.1.2.3" gives "0000:0000:0000:0000:0000:ffff:0a01:0203".
std::optional<std::string> FullIPv6FormOf(std::string_view text);

// IsValidIPv6Text, which takes at most 39 characters, widened to the full form with a dotted
// tail: a text of 40 to 45 characters passes when it has no space, ends in a dotted IPv4
// address and its writing with the tail as two groups passes IsValidIPv6Text.
bool IsValidIPv6TextWithDottedFullForm(std::string_view text);

}  // namespace ps
