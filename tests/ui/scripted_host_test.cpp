// ScriptedHost itself: message boxes answered in turn, failures for what a test did not
// expect, the virtual clock and its timers, the message pump and queued input, and the
// desktop services it records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/message_box.h"
#include "test_dialog.h"
#include "ui_support/scripted_host_gtest.h"

namespace ps::ui {
namespace {

using ps::platform::IDCANCEL;
using ps::platform::IDNO;
using ps::platform::IDOK;
using ps::platform::IDYES;
using ps::platform::MB_ICONSTOP;
using ps::platform::MB_YESNO;
using testing::TestDialog;

// A host whose failures are collected, for the cases that expect failures.
class CollectingHost : public ScriptedHost {
 public:
  CollectingHost() {
    // The handler keeps a pointer to this object, and seen is destroyed before the base class
    // reports expectations never met. Each test that uses this host therefore has to use up its
    // expectations first.
    SetFailureHandler([this](const std::string& message) { seen.push_back(message); });
  }
  std::vector<std::string> seen;
};

// Comparing a part of the text keeps the tests independent of the wording around it. With no
// messages the result is false, even for an empty part.
bool AnyContains(const std::vector<std::string>& messages, const std::string& part) {
  for (const std::string& message : messages) {
    if (message.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST(ScriptedMessageBoxes, AreAnsweredInTurnAndRecorded) {
  GTestScriptedHost host;
  TestDialog dlg(102);
  std::vector<int> answers;
  // The handler blocks on four boxes in a row, two through the dialog and two without one. They
  // all draw on the same queue of answers, so the script has to list them in this order.
  dlg.MapCommand(3039, Notify::Clicked, [&] {
    answers.push_back(dlg.MessageBox("first?", "Caption", MB_YESNO));
    answers.push_back(dlg.MessageBox("second", "Error", MB_ICONSTOP));
    // Messages without a dialog, through the platform's service, are scripted too.
    answers.push_back(ps::platform::MessageBoxA(nullptr, "third", "", 0));
    answers.push_back(ShowMessageBox("fourth", "", 0));
  });
  host.ExpectDialog(102, [&] {
    host.ExpectMessageBox("first?", IDNO, std::string("Caption"), MB_YESNO);
    // A caption and type that are left out are not checked either, so this entry accepts the box
    // with "Error" and MB_ICONSTOP.
    host.ExpectMessageBox("", IDOK);  // any text
    host.ExpectMessageBox("third", IDYES);
    host.ExpectMessageBox("fourth", IDCANCEL);
    host.Click(3039);
    host.Click(IDCANCEL);
  });
  dlg.DoModal();
  EXPECT_EQ(answers, (std::vector<int>{IDNO, IDOK, IDYES, IDCANCEL}));
  ASSERT_EQ(host.MessageBoxes().size(), 4u);
  EXPECT_EQ(host.MessageBoxes()[1].text, "second");
  EXPECT_EQ(host.MessageBoxes()[1].caption, "Error");
  EXPECT_EQ(host.MessageBoxes()[1].type, MB_ICONSTOP);
}

TEST(ScriptedFailures, UnexpectedOrWrongMessageBoxesFail) {
  CollectingHost host;
  // An unexpected box is still answered, with IDCANCEL, so the calling code goes on and the
  // failure is reported instead of a hang.
  EXPECT_EQ(ShowMessageBox("surprise", "", 0), IDCANCEL);
  EXPECT_TRUE(AnyContains(host.seen, "unexpected message box \"surprise\""));
  host.ExpectMessageBox("expected", IDOK, std::string("Cap"), MB_ICONSTOP);
  // A box that does not match still uses up the expectation and gets its scripted answer, IDOK.
  // Text, caption and type are compared separately, so one box can report three failures; type 16
  // is MB_ICONSTOP in decimal.
  EXPECT_EQ(ShowMessageBox("other", "Not cap", 0), IDOK);
  EXPECT_TRUE(AnyContains(host.seen, "expected message box \"expected\", but \"other\""));
  EXPECT_TRUE(AnyContains(host.seen, "expected caption \"Cap\""));
  EXPECT_TRUE(AnyContains(host.seen, "expected type 16"));
}

TEST(ScriptedFailures, UnexpectedDialogsAndDialogsLeftOpenEndWithCancel) {
  CollectingHost host;
  TestDialog dlg(102);
  // With no script to close it, the dialog would run forever, so the host ends it with IDCANCEL
  // after reporting the failure.
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(AnyContains(host.seen, "dialog 102 opened, but no dialog was expected"));

  // The list is emptied between the cases, so that a message from an earlier one can't satisfy a
  // later check.
  host.seen.clear();
  // The expectation is used up even though another dialog opened. Otherwise it would still be
  // first in line for the next case.
  host.ExpectDialog(3002, [] {});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(AnyContains(host.seen, "expected dialog 3002, but dialog 102 opened"));

  host.seen.clear();
  host.ExpectDialog(102, [] {});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(AnyContains(host.seen, "dialog 102 was left open by its script"));
}

TEST(ScriptedFailures, ActionsOnMissingControlsAndEndedDialogsFail) {
  CollectingHost host;
  TestDialog dlg(102);
  host.ExpectDialog(102, [&] {
    EXPECT_FALSE(host.Click(4711));
    EXPECT_FALSE(host.Type(3012, "a radio is no edit"));
    // Cancel ends the dialog, but the script goes on to its last line, so a later action finds a
    // dialog that is still there but has ended. It is refused and reported.
    host.Click(IDCANCEL);
    EXPECT_FALSE(host.Click(IDOK));
  });
  dlg.DoModal();
  EXPECT_TRUE(AnyContains(host.seen, "has no control 4711"));
  EXPECT_TRUE(AnyContains(host.seen, "control 3012 is of another kind"));
  EXPECT_TRUE(AnyContains(host.seen, "has already ended"));
}

TEST(ScriptedFailures, ExpectationsNeverMetAreReportedAtTheEnd) {
  // The list is declared outside the block because the host reports from its destructor, at the
  // closing brace. Each of the three kinds of expectation adds one message.
  std::vector<std::string> seen;
  {
    ScriptedHost host;
    host.SetFailureHandler([&](const std::string& message) { seen.push_back(message); });
    host.ExpectDialog(3002, [] {});
    host.ExpectMessageBox("never", IDOK);
    host.ExpectOpenFile(std::nullopt);
  }
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_TRUE(AnyContains(seen, "expected dialog 3002 never opened"));
  EXPECT_TRUE(AnyContains(seen, "\"never\" was never shown"));
}

TEST(ScriptedHostInstallation, InstallsItselfAndTheMessageBoxServiceForItsLifetime) {
  // Hosts nest like a stack: each remembers the one it replaced and puts it back when destroyed,
  // so they have to be destroyed in reverse order.
  DialogHost* before = &CurrentHost();
  {
    GTestScriptedHost host;
    EXPECT_EQ(&CurrentHost(), &host);
    {
      GTestScriptedHost inner;
      EXPECT_EQ(&CurrentHost(), &inner);
    }
    EXPECT_EQ(&CurrentHost(), &host);
  }
  EXPECT_EQ(&CurrentHost(), before);
}

TEST(VirtualClock, FiresTimersInDueOrderAsTimePasses) {
  GTestScriptedHost host;
  TestDialog dlg(15010);
  std::vector<std::pair<UINT_PTR, DWORD>> fired;
  dlg.MapTimer([&](UINT_PTR id) { fired.push_back({id, host.GetTickCount()}); });
  host.ExpectDialog(15010, [&] {
    const DWORD start = host.GetTickCount();
    EXPECT_NE(start, 0u);
    // The discovery dialog's ids are tick counts: the animation and the start timers.
    dlg.SetTimer(start, 250);
    dlg.SetTimer(start + 1, 3000);
    // The two steps test the exact limit: nothing at 249 ms, the first timer at 250 ms.
    host.AdvanceClock(249);
    EXPECT_TRUE(fired.empty());
    host.AdvanceClock(1);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0], (std::pair<UINT_PTR, DWORD>{start, start + 250}));
    // The clock now stands at 250 + 2750 = 3000 ms. The short timer has fired 3000 / 250 = 12
    // times and the long one once, which makes 13 entries.
    host.AdvanceClock(2750);
    ASSERT_EQ(fired.size(), 13u);  // 12 animation frames by 3000 ms, and the start timer
    EXPECT_EQ(fired[11], (std::pair<UINT_PTR, DWORD>{start, start + 3000}))
        << "a tie goes to the timer due first";
    EXPECT_EQ(fired[12], (std::pair<UINT_PTR, DWORD>{start + 1, start + 3000}));
    EXPECT_EQ(host.GetTickCount(), start + 3000);
    // Setting an existing id again restarts it.
    fired.clear();
    // The new period replaces the old one and counts from now. After 100 ms it has fired once,
    // while the long timer, which repeats, is not due again for 3000 ms and still exists.
    dlg.SetTimer(start, 100);
    host.AdvanceClock(100);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_TRUE(host.HasTimer(start + 1));
    host.Click(IDCANCEL);
  });
  dlg.DoModal();
}

TEST(VirtualClock, TimerHandlersMayKillAndSetTimers) {
  GTestScriptedHost host;
  TestDialog dlg(15010);
  std::vector<UINT_PTR> fired;
  dlg.MapTimer([&](UINT_PTR id) {
    fired.push_back(id);
    // A timer repeats until it is killed, so without this call timer 1 would fire every 10 ms of
    // the 1000. Timer 2, set from within the handler, is still served by the same AdvanceClock, at
    // 20 ms.
    dlg.KillTimer(id);
    if (id == 1) dlg.SetTimer(2, 10);
  });
  host.ExpectDialog(15010, [&] {
    dlg.SetTimer(1, 10);
    host.AdvanceClock(1000);
    host.Click(IDCANCEL);
  });
  dlg.DoModal();
  EXPECT_EQ(fired, (std::vector<UINT_PTR>{1, 2}));
}

TEST(MessagePump, AWaitForASettleTimerEndsAndQueuedInputToDisabledButtonsIsLost) {
  GTestScriptedHost host;
  TestDialog dlg(15010);
  bool settled = false;
  int advanced = 0;
  dlg.MapCommand(3, Notify::Clicked, [&] { ++advanced; });
  dlg.MapTimer([&](UINT_PTR) { settled = true; });
  dlg.MapCommand(301, Notify::Clicked, [&] {
    // The closing step of a search: buttons disabled, then queued input drains behind a
    // 101 ms timer.
    dlg.EnableDlgItem(3, FALSE);
    // The wait ends only through this timer. Nothing here advances the clock by hand, so
    // PeekAndDispatch has to move it on to the next due timer once the queue is empty.
    dlg.SetTimer(host.GetTickCount(), 101);
    const DWORD start = host.GetTickCount();
    host.BeginWaitCursor();
    while (!settled) host.PeekAndDispatch();
    host.EndWaitCursor();
    EXPECT_GE(host.GetTickCount() - start, 101u);
    // The button is enabled only after the queue has drained. Enabled any earlier, it would accept
    // the click that was queued during the search.
    dlg.EnableDlgItem(3, TRUE);
  });
  host.ExpectDialog(15010, [&] {
    host.QueueClick(3);  // clicked during the blocking search
    host.Click(301);
    EXPECT_TRUE(settled);
    EXPECT_EQ(advanced, 0);
    EXPECT_EQ(host.WaitCursorDepth(), 0);
    // This click finds the button enabled, but it waits in the queue until the next action, which
    // is the Cancel that ends the dialog.
    host.QueueClick(3);
    EXPECT_FALSE(dlg.HasEnded());
    host.Click(IDCANCEL);
  });
  dlg.DoModal();
  EXPECT_EQ(advanced, 0) << "input queued behind Cancel is not delivered to an ended dialog";
}

TEST(MessagePump, QueuedInputIsDeliveredWhenTheActionReturns) {
  GTestScriptedHost host;
  TestDialog dlg(102);
  std::vector<int> order;
  dlg.MapCommand(3039, Notify::Clicked, [&] { order.push_back(3039); });
  dlg.MapCommand(3012, Notify::Clicked, [&] { order.push_back(3012); });
  host.ExpectDialog(102, [&] {
    // Queuing delivers nothing by itself. The click on 3039 is handled first, then the queue in
    // its own order: the click on 3012, then Escape.
    host.QueueClick(3012);
    host.QueueKey(VK_ESCAPE);
    host.Click(3039);
    EXPECT_TRUE(dlg.HasEnded()) << "the queued Escape cancelled";
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(order, (std::vector<int>{3039, 3012}));
}

TEST(DesktopServices, OpenFileShellOpenHelpAndBeepAreScripted) {
  GTestScriptedHost host;
  TestDialog dlg(3002);
  std::vector<std::optional<std::string>> chosen;
  std::vector<int> opened;
  dlg.MapCommand(3028, Notify::Clicked, [&] {
    OpenFileOptions options{.filterName = "ID Files (*.id)",
                            .filterPattern = "*.id",
                            .defaultExtension = "id",
                            .initialFile = "*.id"};
    chosen.push_back(dlg.Host().GetOpenFileName(&dlg, options));
    opened.push_back(dlg.Host().ShellOpen("http://192.0.2.1:8080"));
    dlg.Host().MessageBeep(0);
  });
  host.ExpectDialog(3002, [&] {
    host.ExpectOpenFile("/home/u/printer.id");
    host.Click(3028);
    EXPECT_NE(dlg.Host().OpenHelpPage(&dlg, "/usr/share/help.html"), 0u);
    host.ExpectOpenFile(std::nullopt);
    // The switch affects help pages as well as targets opened through the shell, so OpenHelpPage
    // gives 0 from here on.
    host.SetShellOpenSucceeds(false);
    host.Click(3028);
    EXPECT_EQ(dlg.Host().OpenHelpPage(&dlg, "/usr/share/help.html"), 0u);
    host.Click(IDCANCEL);
  });
  dlg.DoModal();
  EXPECT_EQ(chosen, (std::vector<std::optional<std::string>>{"/home/u/printer.id", std::nullopt}));
  ASSERT_EQ(opened.size(), 2u);
  // As with the Windows call ShellExecute, a value above 32 means success and anything up to 32 a
  // failure.
  EXPECT_GT(opened[0], 32);
  EXPECT_LE(opened[1], 32);
  // A failed attempt is recorded too, so both clicks are listed. The help pages are not part of
  // this list.
  EXPECT_EQ(host.OpenedTargets(),
            (std::vector<std::string>{"http://192.0.2.1:8080", "http://192.0.2.1:8080"}));
  EXPECT_EQ(host.BeepCount(), 2);
}

}  // namespace
}  // namespace ps::ui
