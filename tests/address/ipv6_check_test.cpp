// The IPv6 text check as a table of texts it must accept and texts it must refuse.
#include "address/ipv6_check.h"

#include <gtest/gtest.h>

#include <string>

namespace ps {
namespace {

struct CheckCase {
  std::string text;
  bool bValid;
};

TEST(IsValidIPv6Text, AcceptsIPv6AddressesOnly) {
  const CheckCase kCases[] = {
      {"::", true},
      {"1::2", true},
      {"1:2:3:4:5:6:7:8", true},
      {"::ffff:10.1.2.3", true},
      {"::0.1.2.3", true},
      {"::1", true},
      {"fe80::", true},
      {"FE80::202:B3FF:FE1E:8329", true},
      {"2001:0db8:0000:0000:0000:0000:0000:0001", true},
      {"1:2:3:4:5:6:255.255.255.255", true},
      {"::01.2.3.4", true},  // a part with a leading zero counts by its value
      {"1::2:3:4:5:6:7", true},
      // Without a colon, or with too few or too many.
      {"1.2.3.4", false},
      {"abcd", false},
      {"1:2", false},
      {"1:2:3:4:5:6:7:8:9", false},
      {"1:2:3:4:5:6:7::8", false},
      // Groups and parts.
      {"12345::", false},
      {"1::g", false},
      {"::1.2.3", false},
      {"::1.2.3.4.5", false},
      {"::00.1.2.3", false},
      {"::000.1.2.3", false},
      {"::1.2.3.256", false},
      {"::1.2.3.", false},
      {"::.1.2.3", false},
      {"::1a.2.3.4", false},
      {"::1234.2.3.4", false},
      {"::1.2.3.4:5", false},  // a colon after a dot
      {"fe80::1%4", false},
      // The gap.
      {"1:::2", false},
      {":::", false},
      {"1::2::3", false},
      // Not 16 bytes without a gap.
      {"1:2:3:4:5:6:7", false},
      {"1:2:3:4:5:6:1.2.3.4:", false},
      // A single colon at either end leaves an empty group.
      {":1::2", false},
      {"1::2:", false},
      {":1:2:3:4:5:6:7", false},
      {"1:2:3:4:5:6:7:", false},
      // Length and spaces.
      {"", false},
      {"2001:0db8:0000:0000:0000:0000:0000:00001", false},  // 40 characters
      {" ::1", false},
      {"::1 ", false},
      {":: 1", false},
      {std::string(61, ':'), false},
  };
  for (const CheckCase& c : kCases) EXPECT_EQ(IsValidIPv6Text(c.text.c_str()), c.bValid) << c.text;
  EXPECT_FALSE(IsValidIPv6Text(nullptr));
}

}  // namespace
}  // namespace ps
