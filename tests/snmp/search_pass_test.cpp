// How a discovery pass is sent: the broadcast each transport and version selector gives.
#include "discovery/search_pass.h"

#include <gtest/gtest.h>

namespace ps {
namespace {

TEST(SearchPass, EachTransportHasItsTargetAndLocalPort) {
  struct Case {
    SearchTransport transport;
    const char* target;
    std::uint16_t localPort;
  };
  // IPv6 has no broadcast, so its row expects the link-local all-nodes multicast group, written
  // out in full. It is also the only row with a fixed local port, 161; the other two expect 0.
  for (const Case& c :
       {Case{SearchTransport::Ipx, "00000000-ffffffffffff/36879", 0},
        Case{SearchTransport::IPv4, "255.255.255.255/161", 0},
        Case{SearchTransport::IPv6, "[ff02:0000:0000:0000:0000:0000:0000:0001]/161", 161}}) {
    SearchPass pass;
    pass.transport = c.transport;
    const auto request = BroadcastRequestOf(pass);
    // The lines below dereference the optional, so an empty one has to end the test here.
    ASSERT_TRUE(request.has_value()) << c.target;
    EXPECT_EQ(request->target.PrintableText(), c.target);
    EXPECT_EQ(request->localPort, c.localPort) << c.target;
    EXPECT_EQ(PassTargetResult(c.transport), 1) << c.target;
  }
}

TEST(SearchPass, DefaultsAreVersion1PublicAndThreeSeconds) {
  const auto request = BroadcastRequestOf(SearchPass{});
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->kind, snmp::DiscoveryKind::kV1Get);
  EXPECT_EQ(request->community, "public");
  EXPECT_EQ(request->wait, std::chrono::seconds(3));
  EXPECT_EQ(kSearchWaitSeconds, 3);
}

TEST(SearchPass, SelectorChoosesTheRequestAndWhetherTheCommunityIsSent) {
  SearchPass pass;
  pass.community = "private";
  pass.waitSeconds = 7;
  pass.versionSelector = 1;
  auto request = BroadcastRequestOf(pass);
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->kind, snmp::DiscoveryKind::kV1Get);
  EXPECT_EQ(request->community, "private");
  EXPECT_EQ(request->wait, std::chrono::seconds(7));

  // The same pass is reused, so its community is still "private" here. The empty community below
  // therefore shows that selector 3 drops it, not that none was set.
  pass.versionSelector = 3;
  request = BroadcastRequestOf(pass);
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->kind, snmp::DiscoveryKind::kV3Report);
  EXPECT_EQ(request->community, "") << "SNMPv3 discovery carries no community";

  // Neighbours of the two working selectors, a negative and a larger number: an unknown selector
  // gives no request at all instead of falling back to version 1.
  for (int selector : {0, 2, 4, -1, 13}) {
    pass.versionSelector = selector;
    EXPECT_FALSE(BroadcastRequestOf(pass).has_value()) << selector;
  }

  // The loop leaves the selector at 13, which gives no request, so it must go back to 1 before the
  // wait can be tested. A negative wait is raised to zero: -5 becomes 0 seconds.
  pass.versionSelector = 1;
  pass.waitSeconds = -5;
  request = BroadcastRequestOf(pass);
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->wait, std::chrono::seconds(0));
}

TEST(SearchPass, CarriesItsResendScheduleToItsBroadcast) {
  // A pass made outside a plan sends its broadcast once.
  SearchPass pass;
  EXPECT_EQ(BroadcastRequestOf(pass)->resends, 0);
  pass.resend = kSearchResend;
  const auto request = BroadcastRequestOf(pass);
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->resends, kSearchResend.broadcastResends);
  EXPECT_EQ(request->resendEvery, kSearchResend.broadcastResendEvery);
  // Every resend of the searches' schedule falls within the search's wait.
  EXPECT_LT(kSearchResend.broadcastResends * kSearchResend.broadcastResendEvery, request->wait);
}

}  // namespace
}  // namespace ps
