// The IPv6 range test: bounds and address in the full form where they expand, then a
// byte-wise comparison.
#include "address/ipv6_range.h"

#include "address/ipv6_text.h"

namespace ps {

std::string ExpandedIPv6RangeText(std::string_view text) {
  std::string expanded(text);
  if (expanded.size() >= kIPv6FullFormLength) return expanded;
  char szFull[kIPv6OutputSize] = {};
  if (ExpandIPv6Text(expanded.c_str(), szFull) == 1) expanded = szFull;
  return expanded;
}

bool IsInIPv6Range(std::string_view address, std::string_view rangeFrom, std::string_view rangeTo) {
  const std::string to = ExpandedIPv6RangeText(rangeTo);
  const std::string from = ExpandedIPv6RangeText(rangeFrom);
  const std::string bare = ExpandedIPv6RangeText(address.substr(0, address.find('%')));
  // std::string compares like memcmp: byte by byte, each as an unsigned byte.
  return bare.compare(to) <= 0 && bare.compare(from) >= 0;
}

}  // namespace ps
