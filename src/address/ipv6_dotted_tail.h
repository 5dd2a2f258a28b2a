// An IPv6 text may end in an IPv4 address in dotted decimals (::ffff:10.1.2.3, as an
// IPv4-mapped address is often written). The expansion to the full form takes hexadecimal
// groups only, so such a tail is first written as the two groups it stands for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ps {

// The text with a dotted IPv4 tail after its last colon written as two hexadecimal groups
// ("::ffff:10.1.2.3" gives "::ffff:a01:203"); a text without a "." unchanged. Nullopt when
// the part after the last colon is not a dotted IPv4 address (ParseIPv4Octets) or a "."
// stands before the last colon.
std::optional<std::string> ReplaceDottedIPv4Tail(std::string_view text);

}  // namespace ps
