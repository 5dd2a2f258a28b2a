// The zone of an IPv6 text and which addresses are link-local.
#include "address/ipv6_zone.h"

#include <gtest/gtest.h>

namespace ps {
namespace {

// The three results differ in the zone: a text after the percent sign, no value without the sign,
// and an empty text when nothing follows it.
TEST(SplitIPv6Zone, CutsAtTheFirstPercent) {
  IPv6ZoneSplit split = SplitIPv6Zone("fe80::1%eth0");
  EXPECT_EQ(split.address, "fe80::1");
  EXPECT_EQ(split.zone, "eth0");
  split = SplitIPv6Zone("fe80::1");
  EXPECT_EQ(split.address, "fe80::1");
  EXPECT_FALSE(split.zone.has_value());
  // An empty zone still counts as a zone, so a caller that refuses empty zones has to look at the
  // text, not just at has_value().
  split = SplitIPv6Zone("fe80::1%");
  EXPECT_EQ(split.zone, "");
  split = SplitIPv6Zone("fe80::1%a%b");
  EXPECT_EQ(split.address, "fe80::1");
  EXPECT_EQ(split.zone, "a%b");
}

TEST(IsLinkLocalIPv6FullForm, IsFe80To10Bits) {
  struct Case {
    const char* text;
    bool linkLocal;
  };
  // A /10 fixes the top ten bits, so the first group runs from fe80 to febf: febf & ffc0 is fe80,
  // while fec0 stays fec0 and fe7f gives fe40. A short form such as fe80::1 gives false, so it has
  // to be expanded before the call.
  for (const Case& c : {
           Case{"fe80:0000:0000:0000:0000:0000:0000:0001", true},
           Case{"FE80:0000:0000:0000:0000:0000:0000:0001", true},
           Case{"febf:ffff:0000:0000:0000:0000:0000:0001", true},
           Case{"fec0:0000:0000:0000:0000:0000:0000:0001", false},  // site-local
           Case{"fe7f:0000:0000:0000:0000:0000:0000:0001", false},
           Case{"ff02:0000:0000:0000:0000:0000:0000:0001", false},
           Case{"2001:0db8:0000:0000:0000:0000:0000:0001", false},
           Case{"fe80::1", false},  // not the full form
           Case{"", false},
       }) {
    EXPECT_EQ(IsLinkLocalIPv6FullForm(c.text), c.linkLocal) << c.text;
  }
}

}  // namespace
}  // namespace ps
