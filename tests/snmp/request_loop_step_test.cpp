// The request loop driven the way a host's event loop drives it: Step() when a socket of
// Sockets() is readable or NextWakeup() has come, never blocking, never spinning; and on a
// virtual clock, on which a request times out and a broadcast's wait ends without real waiting.
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "fake_agent.h"
#include "snmp/request_loop.h"

namespace ps::snmp {
namespace {

using testing::BuildResponse;
using testing::FakeAgent;
using testing::ReceivedRequest;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

PeerAddress AgentAddress(const FakeAgent& agent) {
  return *PeerAddress::Parse("127.0.0.1:" + std::to_string(agent.port()));
}

Request GetTo(const FakeAgent& agent, milliseconds timeout, int retries = 0) {
  Request request;
  request.target.address = AgentAddress(agent);
  request.target.timeout = timeout;
  request.target.retries = retries;
  request.oids = {"1.3.6.1.2.1.1.5.0"};
  return request;
}

// What a host does: wait on the loop's sockets until its next wake-up, then step it. Returns
// the number of steps it took until nothing was outstanding.
int DriveWithPoll(RequestLoop& loop, int maxSteps = 1000) {
  int steps = 0;
  while (loop.Outstanding() > 0 && steps < maxSteps) {
    std::vector<pollfd> sockets = loop.Sockets();
    int timeoutMs = -1;
    if (const std::optional<Clock::time_point> wakeup = loop.NextWakeup()) {
      const auto wait = std::chrono::ceil<milliseconds>(*wakeup - loop.Now());
      timeoutMs = static_cast<int>(std::max<std::int64_t>(wait.count(), 0));
    }
    EXPECT_TRUE(!sockets.empty() || timeoutMs >= 0) << "nothing to wait for";
    poll(sockets.data(), sockets.size(), timeoutMs);
    loop.Step(loop.Now());
    ++steps;
  }
  return steps;
}

// A clock that moves only when told to.
struct VirtualClock {
  Clock::time_point now = Clock::time_point{} + std::chrono::hours(1);
  RequestLoop::Options Options() {
    RequestLoop::Options options;
    options.clock = [this] { return now; };
    return options;
  }
};

TEST(RequestLoopStep, AnIdleLoopHasNothingToWaitFor) {
  RequestLoop loop;
  EXPECT_TRUE(loop.Sockets().empty());
  EXPECT_FALSE(loop.NextWakeup().has_value());
  loop.Step(loop.Now() + std::chrono::hours(1));  // returns at once: nothing to do
  EXPECT_EQ(loop.Outstanding(), 0u);
}

TEST(RequestLoopStep, SubmittedWorkAsksForAStepAtOnceAndThenWaitsOnItsSocket) {
  FakeAgent agent([](const ReceivedRequest&, const FakeAgent::Reply&) {});  // silent
  RequestLoop loop;
  loop.Submit(GetTo(agent, milliseconds(5000)), [](const Response&) {});
  const std::optional<Clock::time_point> first = loop.NextWakeup();
  ASSERT_TRUE(first.has_value());
  EXPECT_LE(*first, loop.Now());  // queued: start it
  EXPECT_TRUE(loop.Sockets().empty());

  const auto before = Clock::now();
  loop.Step(loop.Now());
  EXPECT_LT(Clock::now() - before, milliseconds(1000)) << "Step(Now()) must not wait";
  const std::vector<pollfd> sockets = loop.Sockets();
  ASSERT_EQ(sockets.size(), 1u);
  EXPECT_GE(sockets[0].fd, 0);
  EXPECT_EQ(sockets[0].events, POLLIN);
  // Nothing is due before the request's own timers: a host that waits until then does not
  // spin.
  const auto now = loop.Now();
  const std::optional<Clock::time_point> next = loop.NextWakeup();
  ASSERT_TRUE(next.has_value());
  EXPECT_GT(*next, now + milliseconds(1000));
  EXPECT_LE(*next, loop.Now() + milliseconds(5000));
}

TEST(RequestLoopStep, AHostPollingTheSocketsGetsEveryAnswerInAFewSteps) {
  FakeAgent agent([](const ReceivedRequest& request, const FakeAgent::Reply& reply) {
    reply(BuildResponse(request, "stepped"), false);
  });
  FakeAgent silent([](const ReceivedRequest&, const FakeAgent::Reply&) {});
  RequestLoop loop;
  std::vector<std::string> values;
  std::vector<Status> statuses;
  for (int i = 0; i < 5; ++i) {
    loop.Submit(GetTo(agent, milliseconds(3000)), [&](const Response& response) {
      ASSERT_NE(response.ValueText(), nullptr);
      values.push_back(*response.ValueText());
      // Work submitted from a completion is started within the same step.
      if (values.size() == 5) {
        loop.Submit(GetTo(agent, milliseconds(3000)),
                    [&](const Response& next) { statuses.push_back(next.status); });
      }
    });
  }
  loop.Submit(GetTo(silent, milliseconds(300)),
              [&](const Response& response) { statuses.push_back(response.status); });
  const int steps = DriveWithPoll(loop);
  EXPECT_EQ(values, std::vector<std::string>(5, "stepped"));
  ASSERT_EQ(statuses.size(), 2u);
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), Status::kTimeout), 1);
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), Status::kOk), 1);
  // One step per socket that became readable and per timer, not one per poll round of a busy
  // loop (which would be thousands within the silent agent's 300 ms).
  EXPECT_LT(steps, 30);
}

TEST(RequestLoopStep, AStepWaitsForAnAnswerButNotPastItsDeadline) {
  FakeAgent silent([](const ReceivedRequest&, const FakeAgent::Reply&) {});
  RequestLoop loop;
  bool done = false;
  loop.Submit(GetTo(silent, milliseconds(5000)), [&](const Response&) { done = true; });
  loop.Step(loop.Now());  // sends
  const auto before = Clock::now();
  loop.Step(loop.Now() + milliseconds(150));
  const auto waited = Clock::now() - before;
  EXPECT_GE(waited, milliseconds(140));
  EXPECT_LT(waited, milliseconds(2000));
  EXPECT_FALSE(done);

  FakeAgent agent([](const ReceivedRequest& request, const FakeAgent::Reply& reply) {
    reply(BuildResponse(request, "here"), false);
  });
  std::string value;
  loop.Submit(GetTo(agent, milliseconds(5000)), [&](const Response& response) {
    if (response.ValueText() != nullptr) value = *response.ValueText();
  });
  loop.Step(loop.Now());  // sends
  // The answer ends the wait long before the deadline.
  for (int i = 0; i < 10 && value.empty(); ++i) loop.Step(loop.Now() + milliseconds(3000));
  EXPECT_EQ(value, "here");
  EXPECT_FALSE(done);
}

TEST(RequestLoopStep, OnAVirtualClockARequestTimesOutWithoutRealWaiting) {
  FakeAgent silent([](const ReceivedRequest&, const FakeAgent::Reply&) {});
  VirtualClock clock;
  RequestLoop loop(clock.Options());
  std::optional<Status> status;
  loop.Submit(GetTo(silent, milliseconds(30'000)),
              [&](const Response& response) { status = response.status; });
  const auto started = Clock::now();
  const auto virtualStart = clock.now;
  loop.Step(loop.Now());
  EXPECT_EQ(loop.Now(), virtualStart);
  ASSERT_TRUE(loop.NextWakeup().has_value());
  EXPECT_LE(*loop.NextWakeup(), virtualStart + milliseconds(30'000));

  clock.now += milliseconds(29'000);
  loop.Step(loop.Now());
  EXPECT_FALSE(status.has_value()) << "not before its timeout";

  clock.now += milliseconds(1'000);
  loop.Step(loop.Now());
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, Status::kTimeout);
  EXPECT_EQ(loop.Outstanding(), 0u);
  EXPECT_FALSE(loop.NextWakeup().has_value());
  EXPECT_LT(Clock::now() - started, milliseconds(5000));  // 30 virtual seconds
}

TEST(RequestLoopStep, OnAVirtualClockABroadcastsWaitEndsWithoutRealWaiting) {
  // A discovery request sent to one agent instead of a broadcast address: the loop collects
  // its answer as a responder and ends the wait on the loop's clock.
  FakeAgent agent([](const ReceivedRequest& request, const FakeAgent::Reply& reply) {
    reply(BuildResponse(request, "sysDescr"), false);
  });
  VirtualClock clock;
  RequestLoop loop(clock.Options());
  BroadcastRequest request;
  request.target = AgentAddress(agent);
  request.wait = milliseconds(3000);
  std::vector<std::string> seen;
  std::optional<BroadcastResult> result;
  loop.SubmitBroadcast(
      request, [&](const BroadcastResult& found) { result = found; },
      [&](const Responder& responder) { seen.push_back(responder.address.PrintableText()); });
  const auto started = Clock::now();
  loop.Step(loop.Now());
  // The answer arrives while virtual time stands still.
  for (int i = 0; i < 50 && seen.empty(); ++i) {
    std::vector<pollfd> sockets = loop.Sockets();
    ASSERT_EQ(sockets.size(), 1u);
    poll(sockets.data(), sockets.size(), 100);
    loop.Step(loop.Now());
  }
  const std::string expected = "127.0.0.1/" + std::to_string(agent.port());
  EXPECT_EQ(seen, std::vector<std::string>{expected});
  EXPECT_FALSE(result.has_value()) << "the wait is not over";
  ASSERT_TRUE(loop.NextWakeup().has_value());
  EXPECT_EQ(*loop.NextWakeup(), clock.now + milliseconds(3000));

  clock.now += milliseconds(3000);
  loop.Step(loop.Now());
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->sent);
  ASSERT_EQ(result->responders.size(), 1u);
  EXPECT_EQ(result->responders[0].address.PrintableText(), expected);
  EXPECT_LT(Clock::now() - started, milliseconds(2500));
}

TEST(RequestLoopStep, StepInsideACompletionOrRunReturnsAtOnce) {
  FakeAgent agent([](const ReceivedRequest& request, const FakeAgent::Reply& reply) {
    reply(BuildResponse(request, "nested"), false);
  });
  RequestLoop loop;
  int completed = 0;
  loop.Submit(GetTo(agent, milliseconds(3000)), [&](const Response&) {
    ++completed;
    loop.Submit(GetTo(agent, milliseconds(3000)), [&](const Response&) { ++completed; });
    const auto before = Clock::now();
    loop.Step(loop.Now() + milliseconds(2000));  // nested: returns at once, runs nothing
    EXPECT_LT(Clock::now() - before, milliseconds(500));
    EXPECT_EQ(completed, 1);
  });
  loop.Run();
  EXPECT_EQ(completed, 2);
}

}  // namespace
}  // namespace ps::snmp
