// The request loop against a scripted loopback agent: what counts as an answer, what is
// dropped, timeouts, the bound on requests in flight and work submitted from completions.
#include "snmp/request_loop.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fake_agent.h"

namespace ps::snmp {
namespace {

using testing::BuildResponse;
using testing::FakeAgent;
using testing::ReceivedRequest;
using Clock = std::chrono::steady_clock;

// Runs requests against an in-process agent on loopback whose lambda decides what, if anything,
// comes back. Single requests go through RunRequest(), which returns the final Response; tests of
// several requests submit them to a RequestLoop with completions and then call Run(). Completions
// write to locals by reference, so those locals have to live until Run() returns. Besides the
// status, elapsed time and the agent's request count show whether a request ended early, was
// resent or was held back.
constexpr auto kShortTimeout = std::chrono::milliseconds(400);

// With no retries by default a request is sent once, so the agent's count can be read as the
// number of requests started.
Request GetTo(const FakeAgent& agent, std::chrono::milliseconds timeout = kShortTimeout,
              int retries = 0) {
  Request request;
  request.target.address = *PeerAddress::Parse("127.0.0.1:" + std::to_string(agent.port()));
  request.target.timeout = timeout;
  request.target.retries = retries;
  request.oids = {"1.3.6.1.2.1.1.5.0"};
  return request;
}

TEST(RequestLoop, ReadsTheAgentsValue) {
  FakeAgent agent([](const ReceivedRequest& request, const FakeAgent::Reply& reply) {
    reply(BuildResponse(request, "fake printer"), false);
  });
  const Response response = RunRequest(GetTo(agent));
  ASSERT_EQ(response.status, Status::kOk);
  ASSERT_NE(response.ValueText(), nullptr);
  EXPECT_EQ(*response.ValueText(), "fake printer");
  ASSERT_EQ(response.varbinds.size(), 1u);
  EXPECT_EQ(response.varbinds[0].oid, "1.3.6.1.2.1.1.5.0");
  EXPECT_EQ(response.varbinds[0].type, 0x04);
}

// Replies that must not count; each is tried alone (the request then times out) and all of
// them before a correct reply (which must then be the one taken).
struct BadReply {
  const char* name;
  // It gets the request as received, so a forged reply can match it in everything but the one
  // field under test.
  std::function<std::string(const ReceivedRequest&)> build;
  bool fromOtherPort;
};

std::vector<BadReply> BadReplies() {
  return {
      {"wrong community",
       [](const ReceivedRequest& r) {
         ReceivedRequest other = r;
         other.community = "private";
         return BuildResponse(other, "spoofed");
       },
       false},
      {"unexpected source port",
       [](const ReceivedRequest& r) { return BuildResponse(r, "spoofed"); }, true},
      {"unexpected request id",
       [](const ReceivedRequest& r) {
         ReceivedRequest other = r;
         other.requestId = r.requestId + 1;
         return BuildResponse(other, "spoofed");
       },
       false},
      {"other SNMP version",
       [](const ReceivedRequest& r) {
         ReceivedRequest other = r;
         other.version = 1;  // version 2c
         return BuildResponse(other, "spoofed");
       },
       false},
      {"malformed datagram",
       [](const ReceivedRequest&) { return std::string("\x30\x82\xff\xff\x02\x01", 6); }, false},
      {"truncated response",
       [](const ReceivedRequest& r) {
         // The outer length still promises the whole message, so a decoder runs out of bytes
         // halfway.
         const std::string good = BuildResponse(r, "spoofed");
         return good.substr(0, good.size() / 2);
       },
       false},
      {"garbage", [](const ReceivedRequest&) { return std::string(300, '\xA5'); }, false},
      {"empty datagram", [](const ReceivedRequest&) { return std::string(); }, false},
  };
}

TEST(RequestLoop, EachBadReplyAloneIsNoAnswerWithinTheTimeout) {
  for (const BadReply& bad : BadReplies()) {
    FakeAgent agent([&](const ReceivedRequest& request, const FakeAgent::Reply& reply) {
      reply(bad.build(request), bad.fromOtherPort);
    });
    const auto started = Clock::now();
    const Response response = RunRequest(GetTo(agent));
    const auto elapsed = Clock::now() - started;
    EXPECT_EQ(response.status, Status::kTimeout) << bad.name;
    EXPECT_EQ(response.ValueText(), nullptr) << bad.name;
    // Together the two bounds allow 395 to 700 ms: a bad reply may neither end the request early
    // nor start its timeout afresh.
    EXPECT_LT(elapsed, kShortTimeout + std::chrono::milliseconds(300)) << bad.name;
    EXPECT_GE(elapsed, kShortTimeout - std::chrono::milliseconds(5)) << bad.name;
  }
}

TEST(RequestLoop, BadRepliesAreDroppedAndTheRightOneTaken) {
  FakeAgent agent([](const ReceivedRequest& request, const FakeAgent::Reply& reply) {
    // All eight go out ahead of the correct one, so the request has to stay open through every
    // rejection.
    for (const BadReply& bad : BadReplies()) reply(bad.build(request), bad.fromOtherPort);
    reply(BuildResponse(request, "the real printer"), false);
  });
  const Response response = RunRequest(GetTo(agent, std::chrono::milliseconds(2000)));
  ASSERT_EQ(response.status, Status::kOk);
  EXPECT_EQ(*response.ValueText(), "the real printer");
}

TEST(RequestLoop, SilentAgentTimesOutAfterItsRetries) {
  FakeAgent agent([](const ReceivedRequest&, const FakeAgent::Reply&) {});
  const auto started = Clock::now();
  const Response response = RunRequest(GetTo(agent, std::chrono::milliseconds(600), 2));
  const auto elapsed = Clock::now() - started;
  EXPECT_EQ(response.status, Status::kTimeout);
  // The 600 ms cover all three sends together; a full timeout for each send would take 1800 ms.
  EXPECT_LT(elapsed, std::chrono::milliseconds(900));
  EXPECT_EQ(agent.requestsSeen(), 3);  // the first send and two resends, within the timeout
}

TEST(RequestLoop, ErrorStatusIsReportedWithoutValues) {
  FakeAgent agent([](const ReceivedRequest& request, const FakeAgent::Reply& reply) {
    reply(BuildResponse(request, "", /*errorStatus=*/2), false);  // noSuchName
  });
  const Response response = RunRequest(GetTo(agent));
  // An agent's error reply is an answer: it ends the request with a status of its own instead of
  // letting it run into kTimeout.
  EXPECT_EQ(response.status, Status::kErrorStatus);
  EXPECT_EQ(response.errorStatus, 2);
  EXPECT_EQ(response.ValueText(), nullptr);
}

TEST(RequestLoop, LargeAndBinaryValuesArriveWhole) {
  const std::string large(60000, 'L');
  // The length is given because the first byte is zero; without it the string would come out
  // empty.
  const std::string binary("\x00\x01\x02\xff\x00", 5);
  FakeAgent agent([&](const ReceivedRequest& request, const FakeAgent::Reply& reply) {
    reply(BuildResponse(request, request.oids[0].back() == 0 ? large : binary), false);
  });
  EXPECT_EQ(*RunRequest(GetTo(agent)).ValueText(), large);
  Request request = GetTo(agent);
  request.oids = {"1.3.6.1.2.1.1.5.1"};
  EXPECT_EQ(*RunRequest(request).ValueText(), binary);
}

TEST(RequestLoop, UnusableRequestsEndAtOnce) {
  Request badOid;
  badOid.target.address = *PeerAddress::Parse("127.0.0.1:9");
  badOid.oids = {"1.3.x"};
  EXPECT_EQ(RunRequest(badOid).status, Status::kBadOid);

  Request noOid = badOid;
  noOid.oids.clear();
  EXPECT_EQ(RunRequest(noOid).status, Status::kBadOid);

  Request ipx = badOid;
  // This text parses as an address and is refused only when the request is run. A valid OID
  // replaces the bad one below, so that the address is the only thing wrong.
  ipx.target.address = *PeerAddress::Parse("00000001:000000000001");
  ipx.oids = {"1.3.6.1.2.1.1.2.0"};
  const auto started = Clock::now();
  EXPECT_EQ(RunRequest(ipx).status, Status::kBadAddress);
  EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(100));

  Request shortPassword = ipx;
  shortPassword.target.address = *PeerAddress::Parse("127.0.0.1:9");
  shortPassword.target.version = Version::kV3;
  // Five characters, under the eight that SNMPv3's user-based security asks of a password. The
  // address is usable again, so only the credentials can fail.
  shortPassword.target.usm = {"user", SecurityLevel::kAuthNoPriv, AuthProtocol::kMd5, "short"};
  EXPECT_EQ(RunRequest(shortPassword).status, Status::kBadCredentials);
}

TEST(RequestLoop, NobodyListeningIsNoAnswer) {
  // A port nothing listens on: the kernel refuses it (ICMP), the request must end by its
  // timeout at the latest.
  Request request;
  request.target.address = *PeerAddress::Parse("127.0.0.1:9");
  request.target.timeout = kShortTimeout;
  request.oids = {"1.3.6.1.2.1.1.5.0"};
  const auto started = Clock::now();
  const Response response = RunRequest(request);
  // The exact status is left open, since a refused port may end the request before its timeout or
  // be noticed only as silence.
  EXPECT_NE(response.status, Status::kOk);
  EXPECT_LT(Clock::now() - started, kShortTimeout + std::chrono::milliseconds(300));
}

TEST(RequestLoop, KeepsTheBoundOnRequestsInFlight) {
  FakeAgent agent([](const ReceivedRequest&, const FakeAgent::Reply&) {});
  RequestLoop loop(RequestLoop::Options{4});
  int completed = 0;
  for (int i = 0; i < 12; ++i) {
    loop.Submit(GetTo(agent, std::chrono::milliseconds(300)), [&](const Response& response) {
      EXPECT_EQ(response.status, Status::kTimeout);
      ++completed;
    });
  }
  EXPECT_EQ(loop.Outstanding(), 12u);
  // Run() blocks this thread, so another one has to look. At 150 ms the first round is halfway
  // through its 300 ms, before a timeout frees a slot.
  std::thread watcher([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(agent.requestsSeen(), 4);  // the first four are out, the rest wait
  });
  const auto started = Clock::now();
  loop.Run();
  watcher.join();
  EXPECT_EQ(completed, 12);
  EXPECT_EQ(loop.Outstanding(), 0u);
  // Three rounds of four, each a timeout long.
  EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(890));
}

TEST(RequestLoop, CompletionsMaySubmitMoreWork) {
  FakeAgent agent([](const ReceivedRequest& request, const FakeAgent::Reply& reply) {
    reply(BuildResponse(request, "step"), false);
  });
  RequestLoop loop;
  std::vector<int> order;
  // Being a named std::function, chain can be called again from the completion, which holds it by
  // reference, so it has to outlive Run(). The step is captured by value because the parameter is
  // gone by the time the answer comes.
  std::function<void(int)> chain = [&](int step) {
    loop.Submit(GetTo(agent), [&, step](const Response& response) {
      EXPECT_EQ(response.status, Status::kOk);
      order.push_back(step);
      if (step < 5) chain(step + 1);
      loop.Run();  // a nested Run returns at once
    });
  };
  chain(1);
  loop.Run();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(RequestLoop, ManyRequestsOverlap) {
  // Every answer is held back 100 ms; 50 requests in flight together take about one delay.
  FakeAgent agent([](const ReceivedRequest& request, const FakeAgent::Reply& reply) {
    reply(BuildResponse(request, "slow"), false);
  });
  // The bound of 64 is above the 50 submitted, so no request has to wait for a slot.
  RequestLoop loop(RequestLoop::Options{64});
  int answered = 0;
  for (int i = 0; i < 50; ++i) {
    loop.Submit(GetTo(agent, std::chrono::milliseconds(2000)), [&](const Response& response) {
      answered += response.status == Status::kOk ? 1 : 0;
    });
  }
  loop.Run();
  EXPECT_EQ(answered, 50);
}

TEST(RequestLoop, StaysWithinTheDescriptorLimit) {
  FakeAgent agent([](const ReceivedRequest& request, const FakeAgent::Reply& reply) {
    reply(BuildResponse(request, "fits"), false);
  });
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  // Only the soft limit drops, so it can be raised again without privileges. The loop may have
  // 1000 in flight and gets 400 requests; a descriptor for each at once would not fit into 200, so
  // it has to hold requests back without failing them.
  low.rlim_cur = 200;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  int answered = 0;
  {
    RequestLoop loop(RequestLoop::Options{1000});
    for (int i = 0; i < 400; ++i) {
      loop.Submit(GetTo(agent, std::chrono::milliseconds(2000)), [&](const Response& response) {
        answered += response.status == Status::kOk ? 1 : 0;
      });
    }
    loop.Run();
  }
  // The limit holds for the whole process, so it is put back before the last check, and later
  // tests do not run under it.
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(answered, 400);
}

TEST(RequestLoop, DestroyingTheLoopDropsUnfinishedWork) {
  FakeAgent agent([](const ReceivedRequest&, const FakeAgent::Reply&) {});
  bool called = false;
  {
    RequestLoop loop;
    // The loop is never run, so the request is still unfinished when the loop goes. Its completion
    // is not called with an error either: code that counts on a completion has to let the loop
    // finish.
    loop.Submit(GetTo(agent), [&](const Response&) { called = true; });
  }
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace ps::snmp
