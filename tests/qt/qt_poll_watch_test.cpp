// QtHost drives a poll source while a dialog is modal: a datagram on a loopback UDP socket
// and the source's wake-up each bring a step from Qt's event loop (a socket notifier, a
// single-shot timer), nothing steps it while it has nothing to wait for, and nothing after
// it was unwatched or its window went. A step may end the dialog or unwatch its source.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <optional>
#include <string>

#include "../snmp/fake_agent.h"
#include "dialogs/request_loop_source.h"
#include "qt_test_support.h"
#include "snmp/request_loop.h"
#include "ui_support/fake_poll_source.h"

namespace ps::ui {
namespace {

using ps::platform::IDCANCEL;
using ps::platform::IDOK;
using std::chrono::milliseconds;
using testing::DatagramWaits;
using testing::FakePollSource;
using testing::LoopbackUdp;
using testing::RunShown;

// What QTest::qWaitFor may wait for at most: a bound, so that a fault fails instead of
// hanging; nothing here depends on how long it takes.
constexpr int kPatienceMs = 5000;

TEST(QtPollWatch, StepsOnDataAndAtTheWakeupWhileTheDialogIsModal) {
  DialogHost& host = testing::QtHostForTests();
  LoopbackUdp udp;
  ASSERT_TRUE(udp.reader.IsOpen());
  FakePollSource source([&host] { return host.Now(); }, udp.reader.get());
  Dialog dlg(3002);
  RunShown(dlg, [&](QWidget*) {
    ASSERT_TRUE(dlg.WatchPollSource(source));
    ASSERT_TRUE(udp.Send("first"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return source.datagrams == 1; }, kPatienceMs));
    EXPECT_EQ(source.Steps(), 1) << "one step for one datagram";

    source.WakeAt(host.Now() + milliseconds(20));
    dlg.WatchPollSource(source);  // the new wake-up
    EXPECT_TRUE(QTest::qWaitFor([&] { return source.wakeupsTaken == 1; }, kPatienceMs));
    EXPECT_GE(source.stepTimes.back() - source.stepTimes.front(), milliseconds(20))
        << "not before the wake-up";
    const int steps = source.Steps();
    QTest::qWait(60);
    EXPECT_EQ(source.Steps(), steps) << "nothing to wait for: no step, no spinning";

    dlg.UnwatchPollSource(source);
    ASSERT_TRUE(udp.Send("after"));
    source.WakeAt(host.Now());
    QTest::qWait(60);
    EXPECT_EQ(source.Steps(), steps) << "never stepped after unwatch";
    EXPECT_TRUE(DatagramWaits(udp.reader.get()));
    dlg.EndDialog(IDCANCEL);
  });
}

TEST(QtPollWatch, AStepMayEndTheDialogAndTheWatchGoesWithTheWindow) {
  DialogHost& host = testing::QtHostForTests();
  LoopbackUdp udp;
  FakePollSource source([&host] { return host.Now(); }, udp.reader.get());
  Dialog dlg(3002);
  int result = RunShown(dlg, [&](QWidget*) {
    dlg.WatchPollSource(source);
    source.onStep = [&] { dlg.EndDialog(IDOK); };
    ASSERT_TRUE(udp.Send("done"));
    // The modal loop runs on; the step ends it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.HasEnded(); }, kPatienceMs));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(source.Steps(), 1);
  ASSERT_TRUE(udp.Send("late"));
  source.WakeAt(host.Now());
  QTest::qWait(60);
  EXPECT_EQ(source.Steps(), 1) << "the window took the watch with it";

  // A source that unwatches itself inside its step.
  Dialog again(3002);
  FakePollSource self([&host] { return host.Now(); }, udp.reader.get());
  self.onStep = [&] { again.UnwatchPollSource(self); };
  RunShown(again, [&](QWidget*) {
    self.WakeAt(host.Now());
    again.WatchPollSource(self);
    EXPECT_TRUE(QTest::qWaitFor([&] { return self.Steps() == 1; }, kPatienceMs));
    self.WakeAt(host.Now());
    ASSERT_TRUE(udp.Send("more"));
    QTest::qWait(60);
    EXPECT_EQ(self.Steps(), 1);
    again.EndDialog(IDCANCEL);
  });
}

// A completion that shows a message box runs a modal loop inside the step: the source is not
// stepped again from inside it (its socket has data the step has not read), and the data that
// came meanwhile is handled once the step has returned.
TEST(QtPollWatch, AMessageBoxInsideAStepDoesNotReenterTheSource) {
  DialogHost& host = testing::QtHostForTests();
  LoopbackUdp udp;
  FakePollSource source([&host] { return host.Now(); }, udp.reader.get());
  Dialog dlg(3002);
  int stepsSeenInsideTheBox = -1;
  source.onStep = [&] {
    if (source.Steps() != 1) return;
    QTimer::singleShot(0, [&] { udp.Send("while the box is up"); });
    QTimer::singleShot(100, [&] {
      stepsSeenInsideTheBox = source.Steps();
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
          box->button(QMessageBox::Ok)->click();
        }
      }
    });
    dlg.MessageBox("A device answered", "", ps::platform::MB_OK);
  };
  RunShown(dlg, [&](QWidget*) {
    dlg.WatchPollSource(source);
    ASSERT_TRUE(udp.Send("first"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return source.datagrams == 2; }, kPatienceMs));
    EXPECT_EQ(stepsSeenInsideTheBox, 1) << "no step from inside the step's message box";
    EXPECT_EQ(source.Steps(), 2);
    dlg.EndDialog(IDCANCEL);
  });
}

// The SNMP request loop through its adapter on Qt's event loop: one GET answered by an agent
// on loopback (a readable socket), one to a silent agent that times out (the timer), both
// completing in steps QtHost makes while the dialog is modal.
TEST(QtPollWatch, ARequestLoopRunsOnQtsEventLoop) {
  DialogHost& host = testing::QtHostForTests();
  using snmp::testing::FakeAgent;
  using snmp::testing::ReceivedRequest;
  FakeAgent agent([](const ReceivedRequest& request, const FakeAgent::Reply& reply) {
    reply(snmp::testing::BuildResponse(request, "Norra 9100"), false);
  });
  FakeAgent silent([](const ReceivedRequest&, const FakeAgent::Reply&) {});
  snmp::RequestLoop loop({.maxInFlight = 4, .clock = [&host] { return host.Now(); }});
  int steps = 0;
  RequestLoopSource source(loop, [&] { ++steps; });
  auto get = [](const FakeAgent& to, milliseconds timeout) {
    snmp::Request request;
    request.target.address = *snmp::PeerAddress::Parse("127.0.0.1:" + std::to_string(to.port()));
    request.target.timeout = timeout;
    request.target.retries = 0;
    request.oids = {"1.3.6.1.2.1.1.5.0"};
    return request;
  };
  std::optional<std::string> name;
  std::optional<snmp::Status> silentStatus;
  Dialog dlg(3002);
  RunShown(dlg, [&](QWidget*) {
    loop.Submit(get(agent, milliseconds(5000)), [&](const snmp::Response& response) {
      name = response.ValueText() ? *response.ValueText() : "";
    });
    loop.Submit(get(silent, milliseconds(150)),
                [&](const snmp::Response& response) { silentStatus = response.status; });
    ASSERT_TRUE(dlg.WatchPollSource(source));
    EXPECT_TRUE(QTest::qWaitFor([&] { return name && silentStatus; }, kPatienceMs));
    EXPECT_EQ(name.value_or("(none)"), "Norra 9100");
    EXPECT_EQ(silentStatus, snmp::Status::kTimeout);
    EXPECT_EQ(loop.Outstanding(), 0u);
    EXPECT_GE(steps, 2);
    dlg.EndDialog(IDCANCEL);
  });
}

}  // namespace
}  // namespace ps::ui
