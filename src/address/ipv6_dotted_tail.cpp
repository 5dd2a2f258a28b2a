// ReplaceDottedIPv4Tail: the dotted IPv4 tail of an IPv6 text as two hexadecimal groups.
#include "address/ipv6_dotted_tail.h"

#include <cstdio>

#include "address/ipv4_address.h"

namespace ps {

std::optional<std::string> ReplaceDottedIPv4Tail(std::string_view text) {
  const std::size_t firstDot = text.find('.');
  if (firstDot == std::string_view::npos) return std::string(text);
  const std::size_t lastColon = text.rfind(':');
  if (lastColon == std::string_view::npos || lastColon > firstDot) return std::nullopt;
  const std::optional<IPv4Octets> octets = ParseIPv4Octets(text.substr(lastColon + 1));
  if (!octets) return std::nullopt;
  char szGroups[16] = {};
  std::snprintf(szGroups, sizeof szGroups, "%x:%x", ((*octets)[0] << 8) | (*octets)[1],
                ((*octets)[2] << 8) | (*octets)[3]);
  // The last colon is kept, so a "::" directly before the tail survives.
  return std::string(text.substr(0, lastColon + 1)) + szGroups;
}

}  // namespace ps
