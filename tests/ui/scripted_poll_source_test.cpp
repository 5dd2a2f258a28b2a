// Poll sources on ScriptedHost: a watched source is stepped when its socket has data and when
// its wake-up comes due on the virtual clock (at that virtual time, in order with the
// timers), never after it was unwatched or its dialog's window went; and a real request loop
// runs through the adapter of the dialogs folder, timing out on the virtual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "../snmp/fake_agent.h"
#include "dialogs/request_loop_source.h"
#include "snmp/request_loop.h"
#include "test_dialog.h"
#include "ui_support/fake_poll_source.h"
#include "ui_support/scripted_host_gtest.h"

namespace ps::ui {
namespace {

using ps::platform::IDCANCEL;
using ps::platform::IDOK;
using std::chrono::milliseconds;
using testing::DatagramWaits;
using testing::FakePollSource;
using testing::SocketPair;
using testing::TestDialog;
using Clock = PollSource::Clock;

TEST(ScriptedPollSource, StepsWhenDataArrivesAndAtTheWakeupNeverAfterUnwatch) {
  GTestScriptedHost host;
  SocketPair sockets;
  ASSERT_TRUE(sockets.reader.IsOpen());
  FakePollSource source([&] { return host.Now(); }, sockets.reader.get());
  TestDialog dlg(102);
  std::vector<std::string> order;  // timers and steps as they ran
  source.onStep = [&] { order.push_back("step"); };
  dlg.MapTimer([&](UINT_PTR) { order.push_back("timer"); });
  EXPECT_FALSE(dlg.WatchPollSource(source)) << "no window yet";
  EXPECT_EQ(host.WatchedSourceCount(), 0u);
  host.ExpectDialog(102, [&] {
    const Clock::time_point start = host.Now();
    source.WakeAt(start + milliseconds(250));
    ASSERT_TRUE(dlg.WatchPollSource(source));
    EXPECT_EQ(host.WatchedSourceCount(), 1u);
    host.AdvanceClock(100);
    EXPECT_EQ(source.Steps(), 0) << "no data, not yet due";

    ASSERT_TRUE(sockets.Send("first"));
    host.AdvanceClock(0);
    ASSERT_EQ(source.Steps(), 1) << "a readable socket is stepped at once";
    EXPECT_EQ(source.stepTimes[0], start + milliseconds(100));
    EXPECT_EQ(source.datagrams, 1);
    EXPECT_EQ(source.wakeupsTaken, 0);

    // The wake-up at 250 comes between the timer firings at 240 and 260.
    dlg.SetTimer(7, 140);  // 240, 380, ...
    host.AdvanceClock(200);
    ASSERT_EQ(source.Steps(), 2);
    EXPECT_EQ(source.stepTimes[1], start + milliseconds(250)) << "stepped at its wake-up";
    EXPECT_EQ(source.wakeupsTaken, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"step", "timer", "step"}));
    dlg.KillTimer(7);

    // Nothing to wait for: the host does not step it again on its own.
    host.AdvanceClock(10000);
    EXPECT_EQ(source.Steps(), 2);

    source.WakeAt(host.Now() + milliseconds(5));
    dlg.WatchPollSource(source);  // reads the wake-up anew
    dlg.UnwatchPollSource(source);
    EXPECT_EQ(host.WatchedSourceCount(), 0u);
    ASSERT_TRUE(sockets.Send("after"));
    host.AdvanceClock(1000);
    EXPECT_EQ(host.PollSockets(), 0);
    host.PeekAndDispatch();
    EXPECT_EQ(source.Steps(), 2) << "never stepped after unwatch";
    EXPECT_TRUE(DatagramWaits(sockets.reader.get())) << "the datagram was left unread";
    host.Click(IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST(ScriptedPollSource, AWaitPumpedWithPeekAndDispatchGetsTheStep) {
  GTestScriptedHost host;
  SocketPair sockets;
  FakePollSource source([&] { return host.Now(); }, sockets.reader.get());
  TestDialog dlg(102);
  host.ExpectDialog(102, [&] {
    source.WakeAt(host.Now() + milliseconds(30));
    dlg.WatchPollSource(source);
    // An idle PeekAndDispatch moves the virtual clock by a millisecond.
    int peeks = 0;
    while (source.wakeupsTaken == 0 && peeks < 1000) {
      host.PeekAndDispatch();
      ++peeks;
    }
    EXPECT_EQ(source.wakeupsTaken, 1);
    ASSERT_TRUE(sockets.Send("x"));
    EXPECT_TRUE(host.PeekAndDispatch()) << "a readable socket is pending input";
    EXPECT_EQ(source.datagrams, 1);
    host.Click(IDCANCEL);
  });
  dlg.DoModal();
}

TEST(ScriptedPollSource, TheWatchEndsWithTheWindowAndAStepMayEndItItself) {
  GTestScriptedHost host;
  SocketPair sockets;
  FakePollSource source([&] { return host.Now(); }, sockets.reader.get());
  TestDialog dlg(102);
  host.ExpectDialog(102, [&] {
    dlg.WatchPollSource(source);
    // The step that ends the dialog is the last one, though data keeps coming.
    source.onStep = [&] { dlg.EndDialog(IDOK); };
    ASSERT_TRUE(sockets.Send("end"));
    host.AdvanceClock(1);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(source.Steps(), 1);
  EXPECT_EQ(host.WatchedSourceCount(), 0u) << "the window took the watch with it";
  ASSERT_TRUE(sockets.Send("late"));
  source.WakeAt(host.Now());
  host.AdvanceClock(100);
  host.PollSockets();
  EXPECT_EQ(source.Steps(), 1);

  // A source that unwatches itself inside its step.
  TestDialog again(102);
  FakePollSource self([&] { return host.Now(); }, sockets.reader.get());
  self.onStep = [&] { again.UnwatchPollSource(self); };
  host.ExpectDialog(102, [&] {
    self.WakeAt(host.Now() + milliseconds(10));
    again.WatchPollSource(self);
    host.AdvanceClock(10);
    EXPECT_EQ(self.Steps(), 1);
    self.WakeAt(host.Now());
    ASSERT_TRUE(sockets.Send("more"));
    host.AdvanceClock(100);
    EXPECT_EQ(self.Steps(), 1);
    host.Click(IDCANCEL);
  });
  again.DoModal();
}

TEST(ScriptedPollSource, ASourceThatAlwaysWantsAStepAtOnceIsAFailureNotAHang) {
  ScriptedHost host;
  std::vector<std::string> failures;
  host.SetFailureHandler([&](const std::string& message) { failures.push_back(message); });
  SocketPair sockets;
  FakePollSource spinning([&] { return host.Now(); }, sockets.reader.get());
  spinning.onStep = [&] { spinning.WakeAt(host.Now()); };
  TestDialog dlg(102);
  host.ExpectDialog(102, [&] {
    spinning.WakeAt(host.Now());
    dlg.WatchPollSource(spinning);
    host.AdvanceClock(5);
    EXPECT_EQ(host.WatchedSourceCount(), 0u);
    host.Click(IDCANCEL);
  });
  dlg.DoModal();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("keeps asking for a step at once"), std::string::npos);
}

// The SNMP request loop through its adapter, on the host's clock: a GET to a loopback port
// that never answers is outstanding until its timeout has passed on the virtual clock, and
// its completion runs in a step the host makes, with the dialog still modal.
TEST(ScriptedPollSource, ARequestLoopTimesOutOnTheVirtualClock) {
  GTestScriptedHost host;
  testing::LoopbackUdp silent;  // bound, never answers
  ASSERT_TRUE(silent.reader.IsOpen());
  TestDialog dlg(102);
  snmp::RequestLoop loop({.maxInFlight = 4, .clock = [&] { return host.Now(); }});
  int afterSteps = 0;
  RequestLoopSource source(loop, [&] { ++afterSteps; });
  std::optional<snmp::Response> response;
  host.ExpectDialog(102, [&] {
    snmp::Request request;
    request.target.address =
        *snmp::PeerAddress::Parse("127.0.0.1:" + std::to_string(ntohs(silent.address.sin_port)));
    request.target.timeout = milliseconds(2000);
    request.target.retries = 0;
    request.oids = {"1.3.6.1.2.1.1.5.0"};
    loop.Submit(request, [&](const snmp::Response& r) { response = r; });
    ASSERT_TRUE(dlg.WatchPollSource(source));
    host.AdvanceClock(0);  // the loop starts the request: its socket is watched now
    EXPECT_GE(afterSteps, 1);
    EXPECT_EQ(source.Descriptors().size(), 1u);
    host.AdvanceClock(1990);
    EXPECT_FALSE(response.has_value());
    EXPECT_TRUE(DatagramWaits(silent.reader.get())) << "the GET went out on loopback";
    host.AdvanceClock(20);
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->status, snmp::Status::kTimeout);
    EXPECT_EQ(loop.Outstanding(), 0u);
    EXPECT_FALSE(source.NextWakeup().has_value());
    EXPECT_TRUE(source.Descriptors().empty());
    host.Click(IDCANCEL);
  });
  dlg.DoModal();
}

// The answer of an agent on loopback (its own thread, so real time) arrives while the
// dialog is modal; the host steps the loop when the loop's socket is readable and the
// completion runs in that step.
TEST(ScriptedPollSource, ARequestLoopAnswerIsHandledWhenItsSocketIsReadable) {
  GTestScriptedHost host;
  snmp::testing::FakeAgent agent([](const snmp::testing::ReceivedRequest& request,
                                    const snmp::testing::FakeAgent::Reply& reply) {
    reply(snmp::testing::BuildResponse(request, "Norra 9100"), false);
  });
  TestDialog dlg(102);
  snmp::RequestLoop loop({.maxInFlight = 4, .clock = [&] { return host.Now(); }});
  RequestLoopSource source(loop);
  std::optional<std::string> name;
  host.ExpectDialog(102, [&] {
    snmp::Request request;
    request.target.address = *snmp::PeerAddress::Parse("127.0.0.1:" + std::to_string(agent.port()));
    request.target.timeout = milliseconds(5000);
    request.oids = {"1.3.6.1.2.1.1.5.0"};
    loop.Submit(request, [&](const snmp::Response& r) {
      if (const std::string* text = r.ValueText()) name = *text;
    });
    dlg.WatchPollSource(source);
    host.AdvanceClock(0);  // sends the GET
    // Real time for the agent's thread to answer; the virtual clock stands still.
    for (int i = 0; i < 100 && !name; ++i) host.PollSockets(100);
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(*name, "Norra 9100");
    EXPECT_EQ(loop.Outstanding(), 0u);
    host.Click(IDCANCEL);
  });
  dlg.DoModal();
}

}  // namespace
}  // namespace ps::ui
