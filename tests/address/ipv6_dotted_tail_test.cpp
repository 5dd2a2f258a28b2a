// IPv6 texts with a dotted IPv4 tail: the tail as two groups, the expansion of every writing
// of an address, and the check that also takes the 45-character full form with a tail.
#include "address/ipv6_dotted_tail.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ps {
namespace {

TEST(FullIPv6FormOf, ExpandsShortFullCapitalAndDottedWritings) {
  struct Case {
    const char* text;
    std::optional<std::string> full;
  };
  const std::string mapped = "0000:0000:0000:0000:0000:ffff:c0a8:64c8";
  for (const Case& c : {
           Case{"2001:db8::1", "2001:0db8:0000:0000:0000:0000:0000:0001"},
           Case{"2001:0DB8:0000:0000:0000:0000:0000:0001",
                "2001:0db8:0000:0000:0000:0000:0000:0001"},
           Case{"::ffff:192.168.100.200", mapped},
           Case{"0000:0000:0000:0000:0000:ffff:192.168.100.200", mapped},  // 45 characters
           Case{"::FFFF:192.168.100.200", mapped},
           Case{"64:ff9b::0.0.0.0", "0064:ff9b:0000:0000:0000:0000:0000:0000"},
           // Not addresses: a bad tail, two gaps, a zone, a tail before the last colon.
           Case{"::ffff:192.168.100", std::nullopt},
           Case{"::ffff:192.168.100.256", std::nullopt},
           Case{"::ffff:192.168.001.2", std::nullopt},
           Case{"1::2::3", std::nullopt},
           Case{"fe80::1%eth0", std::nullopt},
           Case{"::1.2.3.4:5", std::nullopt},
       }) {
    EXPECT_EQ(FullIPv6FormOf(c.text), c.full) << c.text;
  }
}

TEST(IsValidIPv6TextWithDottedFullForm, TakesTheFullFormWithATailUpTo45Characters) {
  struct Case {
    const char* text;
    bool valid;
  };
  for (const Case& c : {
           Case{"::ffff:10.1.2.3", true},  // what IsValidIPv6Text takes
           Case{"2001:db8::1", true},
           Case{"1.2.3.4", false},
           Case{"0000:0000:0000:0000:0000:ffff:192.168.100.200", true},  // 45
           Case{"0000:0000:0000:0000:0000:ffff:192.168.1.200", true},    // 43
           Case{"0:0:0:0:0:ffff:192.168.100.200", true},
           // 40 or more characters that are no address.
           Case{"0000:0000:0000:0000:0000:0000:ffff:192.168.100.200", false},  // 18 bytes
           Case{"00000:000:0000:0000:0000:ffff:192.168.100.200", false},
           Case{"0000:0000:0000:0000:0000:ffff:192.168.100.2000", false},  // 46
           Case{"0000:0000:0000:0000:0000:ffff:0000:0000:0000", false},    // no tail
           Case{"0000:0000:0000:0000:0000:ffff: 192.168.10.20", false},
           Case{"0000:0000:0000:0000:0000:ffff:192.168.100.20%eth0", false},
       }) {
    EXPECT_EQ(IsValidIPv6TextWithDottedFullForm(c.text), c.valid) << c.text;
  }
}

}  // namespace
}  // namespace ps
