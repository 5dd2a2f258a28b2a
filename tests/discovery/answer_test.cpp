// What the discovery run makes of each answer: its address text, whether it is kept, and the
// debug line of the SNMPv3 pass over IPv4.
#include <gtest/gtest.h>

#include <string>

#include "discovery/answer_filter.h"
#include "discovery/answer_text.h"
#include "platform/platform_test_support.h"  // tests/platform: ScopedEnv

namespace ps {
namespace {

// Each row gives a transport, the printable text of an answer and the address expected from it.
// For IPv4 and IPv6 the "/161" goes when present, and for IPv6 the brackets go too. The last row
// bounds the length: 300 characters without a slash come back as their first 259.
TEST(AnswerAddressText, FromThePrintableTextOfEachTransport) {
  struct Case {
    SearchTransport transport;
    std::string printable;
    std::string address;
  };
  const std::string kLinkLocal = "fe80:0000:0000:0000:1808:f7ff:fed8:a3e5";
  for (const Case& c : {
           // For IPX only the first dash becomes a colon: "00000001-0000-0001/36879" gives
           // "00000001:0000-0001", with the second dash left in place. A text that already has the
           // colon just loses its "/36879".
           Case{SearchTransport::Ipx, "00000001-000000000001/36879", "00000001:000000000001"},
           Case{SearchTransport::Ipx, "00000001:000000000001/36879", "00000001:000000000001"},
           Case{SearchTransport::Ipx, "00000001-0000-0001/36879", "00000001:0000-0001"},  // first
           Case{SearchTransport::IPv4, "198.51.100.11/161", "198.51.100.11"},
           Case{SearchTransport::IPv4, "198.51.100.11", "198.51.100.11"},
           Case{SearchTransport::IPv6, "[2001:0db8:0051:0000:0000:0000:0000:0011]/161",
                "2001:0db8:0051:0000:0000:0000:0000:0011"},
           // A link-local answer keeps the interface it came in on.
           Case{SearchTransport::IPv6, "[" + kLinkLocal + "%eth0]/161", kLinkLocal + "%eth0"},
           Case{SearchTransport::IPv6, "[fe80::1%veth-c1]/161", "fe80::1%veth-c1"},
           Case{SearchTransport::IPv6, "", ""},
           Case{SearchTransport::IPv4, std::string(300, '1'), std::string(259, '1')},
       }) {
    EXPECT_EQ(AnswerAddressText(c.transport, c.printable), c.address) << c.printable;
  }
}

TEST(KeepsAnswer, IpxAlwaysIPv4ByItsRangeTestIPv6BySubnetOrRange) {
  AnswerRange range;
  // The two ends use different notations on purpose. Compared as plain text, "2001:0db8..." sorts
  // before "2001:db8..." because '0' comes before 'd', and the inside address below would be
  // dropped.
  range.IPv6RangeFrom = "2001:db8:51::10";
  range.IPv6RangeTo = "2001:0db8:0051:0000:0000:0000:0000:0020";
  std::string tested;
  // Stands in for the IPv4 range and records what it was asked, so the test can check both the
  // verdict and the text passed in.
  range.IPv4InRange = [&tested](const std::string& address) {
    tested = address;
    return address == "192.168.1.20";
  };

  // The range test above would refuse this text, so a kept answer shows that IPX does not go
  // through it.
  EXPECT_TRUE(KeepsAnswer(SearchTransport::Ipx, "00000001:000000000001", range));

  EXPECT_TRUE(KeepsAnswer(SearchTransport::IPv4, "192.168.1.20", range));
  EXPECT_EQ(tested, "192.168.1.20");
  EXPECT_FALSE(KeepsAnswer(SearchTransport::IPv4, "192.168.1.21", range));
  // "Search local subnet" changes nothing for IPv4: its range is then the subnet's.
  range.UseSubnet = 1;
  EXPECT_FALSE(KeepsAnswer(SearchTransport::IPv4, "192.168.1.21", range));

  // The upper end belongs to the range: ...0020 equals IPv6RangeTo and is kept, ...0021 is one
  // past it and is not.
  const std::string inside = "2001:0db8:0051:0000:0000:0000:0000:0020";
  const std::string outside = "2001:0db8:0051:0000:0000:0000:0000:0021";
  EXPECT_TRUE(KeepsAnswer(SearchTransport::IPv6, outside, range));  // every one with the subnet
  range.UseSubnet = 0;
  EXPECT_TRUE(KeepsAnswer(SearchTransport::IPv6, inside, range));
  EXPECT_FALSE(KeepsAnswer(SearchTransport::IPv6, outside, range));
}

TEST(KeepsAnswer, WithoutAnIPv4RangeTestNoIPv4AnswerIsKept) {
  AnswerRange range;
  // With the subnet switch on, a refusal shows that the switch does not stand in for the missing
  // range test.
  range.UseSubnet = 1;
  EXPECT_FALSE(KeepsAnswer(SearchTransport::IPv4, "192.168.1.20", range));
}

TEST(HandOverDebugLine, OnlyTheSnmpV3PassOverIPv4WritesTheAddress) {
  platform::testing::ScopedEnv debug("PRINTSCOUT_DEBUG", "1");
  // Captures stderr around a single call, so each expectation sees the output of its own pass
  // only. gtest allows one stderr capture at a time, and GetCapturedStderr ends it.
  auto written = [](SearchTransport transport, int versionSelector) {
    SearchPass pass;
    pass.transport = transport;
    pass.versionSelector = versionSelector;
    ::testing::internal::CaptureStderr();
    WriteHandOverDebugLine(pass, "198.51.100.11");
    return ::testing::internal::GetCapturedStderr();
  };
  EXPECT_EQ(written(SearchTransport::IPv4, 3), "198.51.100.11\n");
  EXPECT_EQ(written(SearchTransport::IPv4, 1), "");
  EXPECT_EQ(written(SearchTransport::IPv6, 3), "");
  EXPECT_EQ(written(SearchTransport::Ipx, 3), "");
}

TEST(AddressToHandOver, TextOfEachKeptAnswerAndTheDebugLineOfTheKeptOnesOnly) {
  platform::testing::ScopedEnv debug("PRINTSCOUT_DEBUG", "1");
  AnswerRange range;
  range.IPv4InRange = [](const std::string& address) { return address == "192.168.1.20"; };
  // A range of one address, given without an interface. The answer ending in 0011%eth0 still
  // matches it and keeps its "%eth0" in the returned text.
  range.IPv6RangeFrom = range.IPv6RangeTo = "fe80::11";
  SearchPass v3;
  v3.transport = SearchTransport::IPv4;
  v3.versionSelector = 3;

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(AddressToHandOver(v3, "192.168.1.20/161", range), "192.168.1.20");
  EXPECT_EQ(AddressToHandOver(v3, "192.168.1.21/161", range), std::nullopt);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "192.168.1.20\n");

  SearchPass v6;
  v6.transport = SearchTransport::IPv6;
  EXPECT_EQ(AddressToHandOver(v6, "[fe80:0000:0000:0000:0000:0000:0000:0011%eth0]/161", range),
            "fe80:0000:0000:0000:0000:0000:0000:0011%eth0");
  EXPECT_EQ(AddressToHandOver(v6, "[fe80:0000:0000:0000:0000:0000:0000:0012%eth0]/161", range),
            std::nullopt);
  SearchPass ipx;
  ipx.transport = SearchTransport::Ipx;
  EXPECT_EQ(AddressToHandOver(ipx, "00000001-000000000001/36879", range), "00000001:000000000001");
}

}  // namespace
}  // namespace ps
