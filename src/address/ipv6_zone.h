// The zone of an IPv6 address text ("fe80::1%eth0"): the interface a link-local address is
// reached through, after a "%". A link-local address (fe80::/10) is the same on every link of
// the computer, so without its zone it can be reached on none of them.
#pragma once

#include <optional>
#include <string_view>

namespace ps {

// A text cut at its first "%": the address before it and the zone after it (nullopt when the
// text has no "%"; an empty view for a text that ends in "%"). Views into the text.
struct IPv6ZoneSplit {
  std::string_view address;
  std::optional<std::string_view> zone;
};
IPv6ZoneSplit SplitIPv6Zone(std::string_view text);

// True when the full form (eight four-digit groups, either case) is a link-local unicast
// address: its first group lies in fe80 to febf. False for any other text.
bool IsLinkLocalIPv6FullForm(std::string_view fullForm);

}  // namespace ps
