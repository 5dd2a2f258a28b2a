// The inclusive IPv4 range comparisons: the first octet that differs decides.
#include "address/ipv4_range.h"

#include <algorithm>

namespace ps {

int IsAtOrAbove(const IPv4Octets& a, const IPv4Octets& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end()) ? 0 : 1;
}

int IsAtOrBelow(const IPv4Octets& a, const IPv4Octets& b) {
  return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end()) ? 0 : 1;
}

}  // namespace ps
