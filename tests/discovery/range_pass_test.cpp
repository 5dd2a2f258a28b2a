// The passes beyond the local networks: stored lists taken whole or not at all, where the
// passes join the plan, the shares of the rate, and the requests a range pass sends.
#include "discovery/range_pass.h"

#include <gtest/gtest.h>

#include "discovery/local_transports.h"
#include "discovery/search_plan.h"

namespace ps {
namespace {

// Dereferences the parse result unchecked, so the text must be a well-formed IPv4 address.
RangeAddress V4(std::string_view text) { return *ParseRangeAddress(text, RangeFamily::kIPv4); }

const std::vector<LocalNetwork> kLocal = {{RangeFamily::kIPv4, V4("192.0.2.10"), 24}};

TEST(RemoteSearchList, IsTakenWholeOrNotAtAll) {
  // The list mixes both separators, a comma with a blank and a blank alone. The broadcast entry
  // lands in its own list, which leaves two ranges, one of each family.
  const RemoteSearchParse list =
      ParseRemoteSearchList("203.0.113.0/24, broadcast=203.0.112.255 2001:db8::/120");
  ASSERT_TRUE(list.search);
  EXPECT_EQ(list.search->ranges.size(), 2U);
  EXPECT_EQ(list.search->broadcastAddresses, std::vector<std::string>{"203.0.112.255"});

  struct Case {
    const char* list;
    RangeRefusal refusal;
    const char* offending;
  };
  // Where a valid entry stands before or after the bad one, no search comes back at all. The
  // offending text is the entire entry, with its "broadcast=" prefix where it has one. A semicolon
  // does not separate entries, so the last list is a single malformed one.
  const Case kCases[] = {
      {"203.0.113.0/24 broadcast=224.0.0.1", RangeRefusal::kMulticast, "broadcast=224.0.0.1"},
      {"broadcast=203.0.112.0/24", RangeRefusal::kMalformed, "broadcast=203.0.112.0/24"},
      {"broadcast=2001:db8::ff", RangeRefusal::kWrongFamily, "broadcast=2001:db8::ff"},
      {"broadcast=203.0.112.255, 10.0.0.0/8", RangeRefusal::kPrefixTooShort, "10.0.0.0/8"},
      {"203.0.113.0/24;198.51.100.0/24", RangeRefusal::kMalformed,
       "203.0.113.0/24;198.51.100.0/24"},
  };
  for (const Case& c : kCases) {
    const RemoteSearchParse parse = ParseRemoteSearchList(c.list);
    EXPECT_FALSE(parse.search) << c.list;
    EXPECT_EQ(parse.refusal, c.refusal) << c.list;
    EXPECT_EQ(parse.offending, c.offending) << c.list;
  }
}

TEST(RemoteSearchOfSettings, AsksTheRangeOnlyWithoutTheSubnetAndWhenItMayBeAsked) {
  // With the subnet flag at 1 even a well-formed range yields nothing; the next call differs only
  // in that flag and yields one range.
  EXPECT_TRUE(RemoteSearchOfSettings(1, "203.0.113.1", "203.0.113.9", "", "").Empty());
  EXPECT_EQ(RemoteSearchOfSettings(0, "203.0.113.1", "203.0.113.9", "", "").ranges.size(), 1U);
  // Too large, or no range at all: searched as before, where the broadcast reaches.
  EXPECT_TRUE(RemoteSearchOfSettings(0, "10.0.0.0", "10.255.255.255", "", "").Empty());
  EXPECT_TRUE(RemoteSearchOfSettings(0, "", "", "", "").Empty());
  const RemoteSearch both =
      RemoteSearchOfSettings(0, "203.0.113.1", "203.0.113.9", "2001:db8::1", "2001:db8::ff");
  // Stops the test here on a wrong count, since the next line indexes the second range; IPv4 comes
  // before IPv6.
  ASSERT_EQ(both.ranges.size(), 2U);
  EXPECT_EQ(both.ranges[1].family, RangeFamily::kIPv6);
}

TEST(WithRemotePasses, FollowEachLocalPassOfTheirFamilyAndShareTheRate) {
  SearchSettings settings;
  settings.TcpIpSearch = settings.IPv4Search = settings.IPv6Search = 1;
  const std::vector<SearchPass> local =
      PlanSearchPasses(13, {.TcpIpAvailable = 1, .IPv6Available = 1}, settings, 6);
  RemoteSearch remote;
  // 254 IPv4 addresses beyond the subnet, and 255 IPv6 ones (the /120 less its anycast).
  remote.ranges = ParseSearchRanges({"203.0.113.0/24", "2001:db8::/120"}).blocks;
  remote.broadcastAddresses = {"198.51.100.255"};
  // Both families are searched with versions 1 and 3, so the range passes ask 2 * (254 + 255) =
  // 1018 addresses; at 1018 a second that takes one second.
  remote.rate = 1018;
  const std::vector<SearchPass> passes = WithRemotePasses(local, remote, kLocal);
  struct Expected {
    SearchTransport transport;
    int version;
    PassKind kind;
  };
  // The directed broadcast is an IPv4 address, so it appears after the IPv4 broadcasts only;
  // within a version it precedes the range pass.
  const Expected kOrder[] = {
      {SearchTransport::IPv4, 1, PassKind::kBroadcast},
      {SearchTransport::IPv4, 1, PassKind::kDirectedBroadcast},
      {SearchTransport::IPv4, 1, PassKind::kRemoteRange},
      {SearchTransport::IPv4, 3, PassKind::kBroadcast},
      {SearchTransport::IPv4, 3, PassKind::kDirectedBroadcast},
      {SearchTransport::IPv4, 3, PassKind::kRemoteRange},
      {SearchTransport::IPv6, 1, PassKind::kBroadcast},
      {SearchTransport::IPv6, 1, PassKind::kRemoteRange},
      {SearchTransport::IPv6, 3, PassKind::kBroadcast},
      {SearchTransport::IPv6, 3, PassKind::kRemoteRange},
  };
  ASSERT_EQ(passes.size(), std::size(kOrder));
  unsigned rates = 0;
  for (std::size_t i = 0; i < passes.size(); ++i) {
    EXPECT_EQ(passes[i].transport, kOrder[i].transport) << i;
    EXPECT_EQ(passes[i].versionSelector, kOrder[i].version) << i;
    EXPECT_EQ(passes[i].kind, kOrder[i].kind) << i;
    if (passes[i].kind == PassKind::kRemoteRange) rates += passes[i].rate;
  }
  // Four range passes of 254 and 255 addresses: together at most the run's rate, all done
  // sending after about total / rate.
  EXPECT_LE(rates, remote.rate);
  // Shares are whole numbers, so each of the four range passes may lose up to one request per
  // second to rounding.
  EXPECT_GE(rates, remote.rate - 4);
  // The 10 ms leave room for that rounding: a pass of 254 addresses given a share of 253 needs
  // about 1004 ms.
  EXPECT_NEAR(static_cast<double>(RangeSendTime(passes).count()), 1000.0, 10.0);
}

TEST(RangeRequestOf, AsksEachRemoteAddressOnPort161AsTheLocalPassWould) {
  SearchPass pass;
  pass.versionSelector = 3;
  pass.kind = PassKind::kRemoteRange;
  pass.remote = std::make_shared<const RangePlan>(
      ParseSearchRanges({"192.0.2.250-192.0.3.1"}).blocks, kLocal);
  pass.rate = 7;
  std::optional<snmp::RangeRequest> request = RangeRequestOf(pass);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->kind, snmp::DiscoveryKind::kV3Report);
  EXPECT_EQ(request->rate, 7U);
  // The pass leaves its wait unset, so this is the default wait.
  EXPECT_EQ(request->wait, std::chrono::seconds(kSearchWaitSeconds));
  std::vector<std::string> asked;
  while (const auto peer = request->next()) asked.push_back(peer->PrintableText());
  EXPECT_EQ(asked, (std::vector<std::string>{"192.0.3.0/161", "192.0.3.1/161"}));
  // Each request builder returns empty for a pass of the other's kind; the directed broadcast
  // below checks the opposite direction.
  EXPECT_FALSE(BroadcastRequestOf(pass));

  SearchPass directed;
  directed.kind = PassKind::kDirectedBroadcast;
  directed.broadcastAddress = "203.0.113.255";
  const std::optional<snmp::BroadcastRequest> broadcast = BroadcastRequestOf(directed);
  ASSERT_TRUE(broadcast);
  EXPECT_EQ(broadcast->target.PrintableText(), "203.0.113.255/161");
  EXPECT_FALSE(RangeRequestOf(directed));
}

}  // namespace
}  // namespace ps
