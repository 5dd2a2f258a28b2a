// IPv6 texts with a dotted IPv4 tail: the tail as two hexadecimal groups, the expansion and
// the check that takes the full form with such a tail.
#include "address/ipv6_dotted_tail.h"

#include <cstdio>

#include "address/ipv4_address.h"
#include "address/ipv6_check.h"
#include "address/ipv6_text.h"

namespace ps {

// The first dot and the last colon decide everything: a text without a dot comes back as it is,
// unchecked, so callers still have to validate the result.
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
  return std::string(text.substr(0, lastColon + 1)) + szGroups;
}

std::optional<std::string> FullIPv6FormOf(std::string_view text) {
  const std::optional<std::string> hexOnly = ReplaceDottedIPv4Tail(text);
  if (!hexOnly) return std::nullopt;
  char szFull[kIPv6OutputSize] = {};
  if (ExpandIPv6Text(hexOnly->c_str(), szFull) == 0) return std::nullopt;
  return std::string(szFull);
}

bool IsValidIPv6TextWithDottedFullForm(std::string_view text) {
  const std::string copy(text);
  if (text.size() <= kIPv6FullFormLength) return IsValidIPv6Text(copy.c_str());
  if (text.size() > kIPv6DottedFullFormLength || text.find(' ') != std::string_view::npos ||
      text.find('.') == std::string_view::npos) {
    return false;
  }
  const std::optional<std::string> hexOnly = ReplaceDottedIPv4Tail(text);
  return hexOnly && IsValidIPv6Text(hexOnly->c_str());
}

}  // namespace ps
