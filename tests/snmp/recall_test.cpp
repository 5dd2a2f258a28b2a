// Recall under loss: a read with Target::resendEvery is sent again while its timeout lasts and
// a broadcast with resends goes out again during its wait, so an agent whose first request
// was lost still answers; an answer to an earlier send still counts; nothing is taken twice;
// sends past the wait are not made; SearchPass carries the schedule to the broadcast.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "fake_agent.h"
#include "snmp/request_loop.h"

namespace ps::snmp {
namespace {

using std::chrono::milliseconds;
using testing::BuildResponse;
using testing::FakeAgent;
using testing::ReceivedRequest;

// Answers every request after the first `drop` ones (those are lost on the way).
FakeAgent::Script DropFirst(int drop, std::atomic<int>* seen) {
  return [drop, seen](const ReceivedRequest& request, const FakeAgent::Reply& reply) {
    if (++*seen > drop) reply(BuildResponse(request, "recalled printer"), false);
  };
}

PeerAddress AddressOf(const FakeAgent& agent) {
  return *PeerAddress::Parse("127.0.0.1:" + std::to_string(agent.port()));
}

Request ReadOf(const FakeAgent& agent, milliseconds timeout, milliseconds resendEvery,
               Version version = Version::kV1) {
  Request request;
  request.target.address = AddressOf(agent);
  request.target.version = version;
  request.target.timeout = timeout;
  request.target.retries = 0;
  request.target.resendEvery = resendEvery;
  request.oids = {"1.3.6.1.2.1.1.5.0"};
  return request;
}

TEST(ReadRecall, AReadIsSentAgainWhileItsTimeoutLasts) {
  struct Case {
    const char* name;
    int dropped;
    milliseconds timeout, resendEvery;
    Status expected;
    int sends;  // requests the agent saw
  };
  const Case cases[] = {
      {"one send without a schedule: the lost request costs the read", 1, milliseconds(600),
       milliseconds(0), Status::kTimeout, 1},
      {"the second send is answered", 1, milliseconds(1200), milliseconds(200), Status::kOk, 2},
      {"three lost, the fourth answered", 3, milliseconds(1200), milliseconds(200), Status::kOk,
       4},
      {"as many sends as fit in the timeout, then a timeout", 100, milliseconds(1000),
       milliseconds(250), Status::kTimeout, 4},
  };
  for (const Case& c : cases) {
    std::atomic<int> seen{0};
    FakeAgent agent(DropFirst(c.dropped, &seen));
    const Response response = RunRequest(ReadOf(agent, c.timeout, c.resendEvery));
    EXPECT_EQ(response.status, c.expected) << c.name;
    if (c.expected == Status::kOk) {
      ASSERT_NE(response.ValueText(), nullptr) << c.name;
      EXPECT_EQ(*response.ValueText(), "recalled printer") << c.name;
    }
    EXPECT_EQ(agent.requestsSeen(), c.sends) << c.name;
  }
}

TEST(ReadRecall, ALateAnswerToAnEarlierSendCountsOnce) {
  // The agent answers the first send after the second went out, then answers the second
  // too: the read completes once, with the answer, and the duplicate is dropped.
  std::atomic<int> n{0};
  FakeAgent agent([&n](const ReceivedRequest& request, const FakeAgent::Reply& reply) {
    if (++n == 1) std::this_thread::sleep_for(milliseconds(300));
    reply(BuildResponse(request, "slow printer"), false);
  });
  RequestLoop loop;
  int completions = 0;
  Response got;
  loop.Submit(ReadOf(agent, milliseconds(2000), milliseconds(150)), [&](const Response& r) {
    ++completions;
    got = r;
  });
  loop.Run();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(got.status, Status::kOk);
  EXPECT_GE(agent.requestsSeen(), 2);
}

BroadcastRequest BroadcastTo(const FakeAgent& agent, milliseconds wait, int resends,
                             milliseconds every) {
  BroadcastRequest request{AddressOf(agent)};
  request.wait = wait;
  request.resends = resends;
  request.resendEvery = every;
  return request;
}

TEST(BroadcastRecall, TheDiscoveryGoesOutAgainDuringTheWait) {
  struct Case {
    const char* name;
    int dropped;
    milliseconds wait;
    int resends;
    milliseconds every;
    std::size_t responders;
    int sends;
  };
  const Case cases[] = {
      {"one send: the lost request costs the responder", 1, milliseconds(600), 0,
       milliseconds(0), 0, 1},
      {"the first resend is answered", 1, milliseconds(900), 2, milliseconds(200), 1, 3},
      {"every send answered: still one responder", 0, milliseconds(900), 2, milliseconds(200), 1,
       3},
      {"no send at or past the end of the wait", 100, milliseconds(500), 5, milliseconds(200), 0,
       3},
  };
  for (const Case& c : cases) {
    std::atomic<int> seen{0};
    FakeAgent agent(DropFirst(c.dropped, &seen));
    int reported = 0;
    BroadcastResult result;
    RequestLoop loop;
    loop.SubmitBroadcast(
        BroadcastTo(agent, c.wait, c.resends, c.every),
        [&](const BroadcastResult& r) { result = r; }, [&](const Responder&) { ++reported; });
    loop.Run();
    EXPECT_TRUE(result.sent) << c.name;
    EXPECT_EQ(result.responders.size(), c.responders) << c.name;
    EXPECT_EQ(static_cast<std::size_t>(reported), c.responders) << c.name;
    EXPECT_EQ(agent.requestsSeen(), c.sends) << c.name;
  }
}

}  // namespace
}  // namespace ps::snmp
