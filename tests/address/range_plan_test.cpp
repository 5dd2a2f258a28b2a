// The split of a search's ranges between the local networks and the remote part, the skipped
// addresses, and the walk over the remote addresses.
#include "address/range_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ps {
namespace {

RangeAddress V4(std::string_view text) { return *ParseRangeAddress(text, RangeFamily::kIPv4); }
RangeAddress V6(std::string_view text) { return *ParseRangeAddress(text, RangeFamily::kIPv6); }

std::vector<AddressBlock> Ranges(std::string_view list) {
  RangeListParse parse = ParseSearchRangeList(list);
  EXPECT_EQ(parse.refusal, RangeRefusal::kNone) << list;
  return parse.blocks;
}

std::vector<std::string> Walk(const RangePlan& plan, RangeFamily family) {
  std::vector<std::string> texts;
  RangePlan::Cursor cursor = plan.RemoteAddresses(family);
  while (const auto address = cursor.Next()) texts.push_back(RangeAddressText(family, *address));
  return texts;
}

// This host: 192.0.2.10/24 and 2001:db8:1::10/64.
const std::vector<LocalNetwork> kLocal = {
    {RangeFamily::kIPv4, V4("192.0.2.10"), 24},
    {RangeFamily::kIPv6, V6("2001:db8:1::10"), 64},
};

TEST(RangePlan, SplitsLocalFromRemote) {
  struct Case {
    const char* ranges;
    bool local;
    std::uint64_t remote;
  };
  const Case kCases[] = {
      {"192.0.2.1-192.0.2.200", true, 0},        // inside: as today, nothing by unicast
      {"203.0.113.1-203.0.113.254", false, 254},  // outside: every address
      {"192.0.2.250-192.0.3.5", true, 6},         // both: the part outside by unicast
      {"192.0.0.0/22", true, 1024 - 256 - 2},     // /22 less the local /24 and its ends
      {"203.0.113.0/24", false, 254},             // network and broadcast skipped
      {"203.0.113.0/31", false, 2},               // no ends to skip on a /31
      {"203.0.113.4/30", false, 2},
  };
  for (const Case& c : kCases) {
    const RangePlan plan(Ranges(c.ranges), kLocal);
    EXPECT_EQ(plan.HasLocalPart(RangeFamily::kIPv4), c.local) << c.ranges;
    EXPECT_EQ(plan.RemoteCount(RangeFamily::kIPv4), c.remote) << c.ranges;
    EXPECT_EQ(Walk(plan, RangeFamily::kIPv4).size(), c.remote) << c.ranges;
    EXPECT_FALSE(plan.HasRemotePart(RangeFamily::kIPv6)) << c.ranges;
  }
}

TEST(RangePlan, WalksAscendingWithoutTheSkippedAddresses) {
  // Overlapping ranges are asked once; the CIDR ends and this host's own addresses never.
  const std::vector<LocalNetwork> local = {{RangeFamily::kIPv4, V4("203.0.113.6"), 32}};
  const RangePlan plan(Ranges("203.0.113.0/29 203.0.113.5-203.0.113.9"), local);
  EXPECT_EQ(Walk(plan, RangeFamily::kIPv4),
            (std::vector<std::string>{"203.0.113.1", "203.0.113.2", "203.0.113.3", "203.0.113.4",
                                      "203.0.113.5", "203.0.113.8", "203.0.113.9"}));
}

TEST(RangePlan, IPv6SplitsByPrefixAndLinkLocal) {
  const RangePlan plan(Ranges("2001:db8:1::1-2001:db8:1::ff, 2001:db8:2::/126, fe80::1-fe80::9"),
                       kLocal);
  EXPECT_TRUE(plan.HasLocalPart(RangeFamily::kIPv6));
  // The /126 keeps all but its subnet-router anycast address; the local prefix and the
  // link-local range go to the multicast.
  EXPECT_EQ(Walk(plan, RangeFamily::kIPv6),
            (std::vector<std::string>{"2001:db8:2::1", "2001:db8:2::2", "2001:db8:2::3"}));
}

TEST(RangePlan, MemoryDoesNotGrowWithTheRange) {
  // A /16 is one interval walked by the cursor: its 65,534 hosts, the ends skipped.
  const RangePlan plan(Ranges("198.51.0.0/16"), kLocal);
  EXPECT_EQ(plan.RemoteCount(RangeFamily::kIPv4), 65534U);
  RangePlan::Cursor cursor = plan.RemoteAddresses(RangeFamily::kIPv4);
  std::uint64_t count = 0;
  RangeAddress last = 0;
  while (const auto address = cursor.Next()) {
    last = *address;
    ++count;
  }
  EXPECT_EQ(count, 65534U);
  EXPECT_EQ(RangeAddressText(RangeFamily::kIPv4, last), "198.51.255.254");
}

}  // namespace
}  // namespace ps
