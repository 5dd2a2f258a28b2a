// The two IPv4 comparisons with which a search keeps an answer inside the user's address
// range: both compare the four octets as unsigned bytes, the first octet first, and count
// equal addresses as inside, so both ends of a range are inclusive. An answer is in the range
// From..To when IsAtOrBelow(answer, To) and IsAtOrAbove(answer, From) both give 1.
#pragma once

#include "address/subnet_range.h"

namespace ps {

// 1 when a is b or above it, else 0.
int IsAtOrAbove(const IPv4Octets& a, const IPv4Octets& b);

// 1 when a is b or below it, else 0.
int IsAtOrBelow(const IPv4Octets& a, const IPv4Octets& b);

}  // namespace ps
