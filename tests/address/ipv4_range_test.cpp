// The inclusive IPv4 range comparisons: the first differing octet decides, octets compare as
// unsigned bytes, equal addresses are inside.
#include "address/ipv4_range.h"

#include <gtest/gtest.h>

namespace ps {
namespace {

TEST(IPv4Range, ComparesOctetByOctetInclusively) {
  struct Case {
    IPv4Octets a;
    IPv4Octets b;
    int atOrAbove;
    int atOrBelow;
  };
  const Case kCases[] = {
      {{10, 0, 0, 5}, {10, 0, 0, 5}, 1, 1},  // equal: both ends are inside
      {{10, 0, 0, 6}, {10, 0, 0, 5}, 1, 0},
      {{10, 0, 0, 4}, {10, 0, 0, 5}, 0, 1},
      {{10, 0, 1, 0}, {10, 0, 0, 255}, 1, 0},  // an earlier octet decides
      {{9, 255, 255, 255}, {10, 0, 0, 0}, 0, 1},
      {{200, 0, 0, 0}, {100, 255, 255, 255}, 1, 0},  // unsigned: 200 > 100
      {{128, 0, 0, 1}, {127, 255, 255, 255}, 1, 0},
      {{0, 0, 0, 0}, {255, 255, 255, 255}, 0, 1},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(IsAtOrAbove(c.a, c.b), c.atOrAbove)
        << FormatIPv4Octets(c.a) << " vs " << FormatIPv4Octets(c.b);
    EXPECT_EQ(IsAtOrBelow(c.a, c.b), c.atOrBelow)
        << FormatIPv4Octets(c.a) << " vs " << FormatIPv4Octets(c.b);
  }
}

TEST(IPv4Range, BothBoundsOfARangeAreInside) {
  const IPv4Octets from{198, 51, 100, 10};
  const IPv4Octets to{198, 51, 100, 20};
  auto inside = [&](const IPv4Octets& a) {
    return IsAtOrBelow(a, to) == 1 && IsAtOrAbove(a, from) == 1;
  };
  EXPECT_TRUE(inside(from));
  EXPECT_TRUE(inside(to));
  EXPECT_TRUE(inside({198, 51, 100, 15}));
  EXPECT_FALSE(inside({198, 51, 100, 9}));
  EXPECT_FALSE(inside({198, 51, 100, 21}));
}

}  // namespace
}  // namespace ps
