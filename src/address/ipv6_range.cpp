// The IPv6 range test: bounds and address in the full form where they expand, then a
// byte-wise comparison.
#include "address/ipv6_range.h"

#include "address/ipv6_dotted_tail.h"

namespace ps {

std::string ExpandedIPv6RangeText(std::string_view text) {
  return FullIPv6FormOf(text).value_or(std::string(text));
}

bool IsInIPv6Range(std::string_view address, std::string_view rangeFrom, std::string_view rangeTo) {
  const std::string to = ExpandedIPv6RangeText(rangeTo);
  const std::string from = ExpandedIPv6RangeText(rangeFrom);
  const std::string bare = ExpandedIPv6RangeText(address.substr(0, address.find('%')));
  // std::string compares like memcmp: byte by byte, each as an unsigned byte.
  return bare.compare(to) <= 0 && bare.compare(from) >= 0;
}

}  // namespace ps
