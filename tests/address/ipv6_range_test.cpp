// The IPv6 range test of the discovery run: which bounds and addresses are expanded (any case,
// dotted tails), the byte-wise comparison and its inclusive bounds.
#include "address/ipv6_range.h"

#include <gtest/gtest.h>

#include <string>

namespace ps {
namespace {

TEST(ExpandedIPv6RangeText, ExpandsEveryWritingOfAnAddress) {
  struct Case {
    const char* text;
    const char* compared;
  };
  for (const Case& c : {
           Case{"2001:db8::1", "2001:0db8:0000:0000:0000:0000:0000:0001"},
           Case{"2001:DB8::1", "2001:0db8:0000:0000:0000:0000:0000:0001"},  // lower-cased
           // 39 characters in capitals: lower-cased like a short form.
           Case{"2001:0DB8:0000:0000:0000:0000:0000:0001",
                "2001:0db8:0000:0000:0000:0000:0000:0001"},
           // A dotted IPv4 tail, short or in the 45-character full form.
           Case{"::ffff:192.168.100.200", "0000:0000:0000:0000:0000:ffff:c0a8:64c8"},
           Case{"0000:0000:0000:0000:0000:FFFF:192.168.100.200",
                "0000:0000:0000:0000:0000:ffff:c0a8:64c8"},
           // Longer than 39 without a tail: never expanded.
           Case{"2001:0db8:0000:0000:0000:0000:0000:00001",
                "2001:0db8:0000:0000:0000:0000:0000:00001"},
           // Texts that do not expand stay as they are.
           Case{"1::2::3", "1::2::3"},
           Case{"::ffff:1.2.3", "::ffff:1.2.3"},
           Case{"fe80::1%eth0", "fe80::1%eth0"},
           Case{"", ""},
       }) {
    EXPECT_EQ(ExpandedIPv6RangeText(c.text), c.compared) << c.text;
  }
}

TEST(IsInIPv6Range, ComparesTheFullFormsByteWiseWithBothBoundsInclusive) {
  const std::string from = "2001:db8:51::10";
  const std::string to = "2001:db8:51::20";
  struct Case {
    const char* address;
    bool inRange;
  };
  for (const Case& c : {
           Case{"2001:0db8:0051:0000:0000:0000:0000:0010", true},  // the lower bound
           Case{"2001:0db8:0051:0000:0000:0000:0000:0020", true},  // the upper bound
           Case{"2001:db8:51::20", true},                          // short form expanded
           Case{"2001:0db8:0051:0000:0000:0000:0000:0015", true},
           Case{"2001:0db8:0051:0000:0000:0000:0000:000f", false},
           Case{"2001:0db8:0051:0000:0000:0000:0000:0021", false},
           Case{"2001:0db8:0051:0000:0000:0000:0000:001a", true},  // 'a' after '9'
       }) {
    EXPECT_EQ(IsInIPv6Range(c.address, from, to), c.inRange) << c.address;
  }
}

TEST(IsInIPv6Range, ABoundInCapitalsOrWithADottedTailComparesAsItsAddress) {
  // Capital letters sort below lower-case ones ('D' 0x44 < 'd' 0x64): a capital bound
  // compared as typed would keep the printers inside the range out.
  const std::string capitalTo = "2001:0DB8:0051:0000:0000:0000:0000:00FF";
  ASSERT_EQ(capitalTo.size(), 39u);
  EXPECT_TRUE(IsInIPv6Range("2001:db8:51::ff", "2001:db8:51::1", capitalTo));
  EXPECT_TRUE(IsInIPv6Range("2001:db8:51::10", "2001:db8:51::1", capitalTo));
  EXPECT_FALSE(IsInIPv6Range("2001:db8:51::100", "2001:db8:51::1", capitalTo));
  // As a lower bound it keeps the addresses below it out.
  EXPECT_FALSE(IsInIPv6Range("2001:db8:51::1", capitalTo, "2001:db8:51::ffff"));
  EXPECT_TRUE(IsInIPv6Range("2001:db8:51::100", capitalTo, "2001:db8:51::ffff"));
  // A short bound in capitals.
  EXPECT_TRUE(IsInIPv6Range("2001:db8:51::ff", "2001:db8:51::1", "2001:DB8:51::FF"));
  // IPv4-mapped bounds with dotted tails, short and full.
  const std::string from = "::ffff:192.168.100.10";
  const std::string to = "0000:0000:0000:0000:0000:ffff:192.168.100.200";
  EXPECT_TRUE(IsInIPv6Range("::ffff:c0a8:6414", from, to));  // 192.168.100.20
  EXPECT_TRUE(IsInIPv6Range("::ffff:c0a8:64c8", from, to));  // the upper bound
  EXPECT_FALSE(IsInIPv6Range("::ffff:c0a8:64c9", from, to));
  EXPECT_FALSE(IsInIPv6Range("::ffff:c0a8:6409", from, to));
}

TEST(IsInIPv6Range, ABoundThatDoesNotExpandIsComparedAsItStands) {
  // "1::2::3" stays as it is: '1' < '2', so every 2001:... address is above it and, as an
  // upper bound, keeps them all out.
  EXPECT_FALSE(IsInIPv6Range("2001:db8::1", "::", "1::2::3"));
  EXPECT_TRUE(IsInIPv6Range("2001:db8::1", "1::2::3", "ffff::"));
  // An empty bound compares below everything.
  EXPECT_TRUE(IsInIPv6Range("::1", "", "::1"));
  EXPECT_FALSE(IsInIPv6Range("::1", "::", ""));
}

TEST(IsInIPv6Range, TheZoneOfALinkLocalAnswerIsNotComparedButTheAddressIs) {
  const std::string from = "fe80::1";
  const std::string to = "fe80::11";
  EXPECT_TRUE(IsInIPv6Range("fe80:0000:0000:0000:0000:0000:0000:0011%eth0", from, to));
  EXPECT_TRUE(IsInIPv6Range("fe80::11%eth0", from, to));  // short form with a zone
  EXPECT_TRUE(IsInIPv6Range("fe80::1%2", from, to));
  EXPECT_FALSE(IsInIPv6Range("fe80::12%eth0", from, to));
  EXPECT_FALSE(IsInIPv6Range("fe80::%eth0", from, to));
}

}  // namespace
}  // namespace ps
