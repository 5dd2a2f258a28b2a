// The discovery's result collection and what the broadcast functions do without sending:
// printable texts, clear(), results of the IPX pass (no provider on Linux) and of selectors
// that send nothing. (The broadcasts themselves run in the lab tests.)
#include "discovery/broadcast_discovery.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace ps {
namespace {

using Clock = std::chrono::steady_clock;

DiscoveredAddress Found(const char* text, std::string engineId = {}) {
  return DiscoveredAddress(snmp::Responder{*snmp::PeerAddress::Parse(text), std::move(engineId)});
}

TEST(SnmpCollection, HoldsResponderTextsInOrderUntilCleared) {
  SnmpCollection addresses;
  EXPECT_EQ(addresses.size(), 0);
  addresses.append(Found("198.51.100.12"));
  const char* first = addresses[0].get_printable();
  addresses.append(Found("2001:db8:51::11", "\x80\x00\x1f\x88"));
  for (int i = 0; i < 100; ++i) addresses.append(Found("198.51.100.12"));  // duplicates stay
  EXPECT_EQ(addresses.size(), 102);
  EXPECT_STREQ(first, "198.51.100.12/161");  // earlier elements stay where they are
  EXPECT_EQ(first, addresses[0].get_printable());
  EXPECT_STREQ(addresses[1].get_printable(), "[2001:0db8:0051:0000:0000:0000:0000:0011]/161");
  EXPECT_EQ(addresses[1].engineId(), "\x80\x00\x1f\x88");
  EXPECT_EQ(addresses[1].peer(), *snmp::PeerAddress::Parse("2001:db8:51::11"));
  addresses.clear();
  EXPECT_EQ(addresses.size(), 0);
}

TEST(BroadcastDiscovery, IpxFindsNothingWithoutAProvider) {
  for (int selector : {1, 3}) {
    SnmpCollection addresses;
    const auto started = Clock::now();
    EXPECT_EQ(BroadcastDiscoverIPX(3, addresses, selector, "public"), 1);
    EXPECT_EQ(addresses.size(), 0);
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(200));
  }
}

// Selectors other than 1 and 3 send nothing, wait for nothing and leave the collection
// empty; the result still tells that the target text is valid.
TEST(BroadcastDiscovery, OtherSelectorsSendNothing) {
  for (int selector : {0, 2, 4, -1, 13}) {
    SnmpCollection addresses;
    const auto started = Clock::now();
    EXPECT_EQ(BroadcastDiscoverIPv4(3, addresses, selector, "public"), 1);
    EXPECT_EQ(BroadcastDiscoverIPv6(3, addresses, selector, nullptr), 1);
    EXPECT_EQ(BroadcastDiscoverIPX(3, addresses, selector, ""), 1);
    EXPECT_EQ(addresses.size(), 0);
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(100));

    snmp::RequestLoop loop;
    bool done = false;
    EXPECT_EQ(SubmitBroadcastDiscoverIPv4(loop, 3, addresses, selector, "public",
                                          [&done] { done = true; }),
              1);
    EXPECT_TRUE(done);
    EXPECT_EQ(loop.Outstanding(), 0u);
  }
}

}  // namespace
}  // namespace ps
