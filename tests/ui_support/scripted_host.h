// ScriptedHost: the window-less DialogHost of the tests. A test installs one (it installs
// itself for its lifetime), says what happens in each dialog that will open, and then runs
// the code under test:
//
//   ps::ui::ScriptedHost host;
//   host.ExpectDialog(3002, [&] {          // runs once the dialog has been initialised
//     host.Click(3021);
//     EXPECT_FALSE(host.IsEnabled(1));
//     host.ExpectMessageBox("bad ID file", IDOK);
//     host.Click(3028);
//     host.Click(2);                        // ends the dialog
//   });
//   EXPECT_EQ(dlg.DoModal(), IDCANCEL);
//
// Every action works on the innermost open dialog, as the user works on the top window. A
// dialog that opens without an expectation, a message box that was not expected, or a
// dialog left open by its script is a failure: it is reported through the failure handler
// (tests install one that calls ADD_FAILURE; scripted_host_gtest.h does it) and the dialog
// ends with IDCANCEL, the message box answers IDCANCEL, so a test never hangs.
//
// Time is virtual: GetTickCount (and Now) starts at an arbitrary non-zero value and moves
// only with AdvanceClock (and by 1 ms per idle PeekAndDispatch, so that a loop that waits for
// a timer comes to an end). Timers fire in due order, each at most once per period passed.
//
// Poll sources a dialog watches (a request loop) run on that clock with real descriptors: a
// source is stepped when its wake-up comes due on the virtual clock (in order with the
// timers), and when one of its descriptors is readable, which the host asks poll() without
// waiting at each step of AdvanceClock, in PeekAndDispatch and in PollSockets. So a test that
// sends a datagram and then advances the clock sees it handled at a known virtual time; only
// PollSockets(wait) waits real time, for answers from another process.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/message_box.h"
#include "ui/dialog.h"
#include "ui/dialog_host.h"
#include "ui/poll_source.h"

namespace ps::ui {

class ScriptedHost : public DialogHost {
 public:
  using Script = std::function<void()>;
  using FailureHandler = std::function<void(const std::string& message)>;

  // Installs this host (SetDialogHost) and routes platform::MessageBoxA to it; the destructor
  // restores both and reports expectations that were never met.
  ScriptedHost();
  ~ScriptedHost() override;
  ScriptedHost(const ScriptedHost&) = delete;
  ScriptedHost& operator=(const ScriptedHost&) = delete;

  // Failures go here; the default writes them to stderr and keeps them in Failures().
  void SetFailureHandler(FailureHandler handler) { onFailure_ = std::move(handler); }
  const std::vector<std::string>& Failures() const { return failures_; }

  // --- What will happen --------------------------------------------------------------------
  // The next dialog to open must have this template id (0: any); the script runs once its
  // OnInitDialog has returned. A dialog that ends during OnInitDialog still consumes its
  // expectation, without running the script.
  void ExpectDialog(int templateId, Script script);
  // The next message box must show this text (compared whole; empty matches any text) and
  // optionally caption and type; it answers `answer`.
  void ExpectMessageBox(std::string text, int answer = ps::platform::IDOK,
                        std::optional<std::string> caption = std::nullopt,
                        std::optional<UINT> type = std::nullopt);
  // The next open-file dialog returns this path (nothing: the user cancels).
  void ExpectOpenFile(std::optional<std::string> path);
  // Result of ShellOpen and OpenHelpPage from now on (default: success).
  void SetShellOpenSucceeds(bool succeeds) { shellOpenSucceeds_ = succeeds; }

  // --- What the user does, in the innermost open dialog ---------------------------------------
  // Each returns false (and changes nothing) when the control is missing, disabled or hidden,
  // as a click on such a window does nothing; a missing control is also a failure.
  bool Click(int id);
  // Replaces an edit's whole text as typed (one TextChanged; cut to the edit's limit).
  bool Type(int id, std::string_view text);
  // Types character by character onto the current text (one TextChanged per character).
  bool TypeChars(int id, std::string_view chars);
  // Chooses a combo item, clicks a list-view row (-1: empty space), selects a check-list item,
  // toggles a check-list item's check box.
  bool SelectCombo(int id, int index);
  bool SelectRow(int id, int row);
  bool SelectListItem(int id, int index);
  bool ToggleListCheck(int id, int index);
  // Types into one field of an IP address control, or all four from "a.b.c.d" (an empty
  // part leaves its field blank; a part above 255 is refused with the control's message box,
  // which the test expects).
  bool TypeIpField(int id, int field, std::string_view text);
  bool TypeIpAddress(int id, std::string_view dotted);
  // Moves the focus as a click into the control would.
  bool Focus(int id);
  // A left mouse button press on a control that takes clicks through its hook (a hyperlink
  // static); returns whether the hook handled it.
  bool MouseDown(int id);
  // Whether the hand cursor shows over the control.
  bool ShowsHandCursor(int id) const;
  // A key press in the control with the focus: PreTranslateMessage, the dialog keys, and for
  // Space on a focused button its click. Returns whether the dialog consumed the key.
  bool PressKey(UINT vk, UINT modifiers = 0);
  // The close box (WM_CLOSE); ignored while the Close command is grey.
  bool CloseBox();
  // Input that waits in the queue until the code under test pumps messages
  // (PeekAndDispatch) or the current action returns to the host.
  void QueueClick(int id);
  void QueueKey(UINT vk, UINT modifiers = 0);

  // --- Time ------------------------------------------------------------------------------------
  // Moves the virtual clock on by ms, firing every timer that comes due, in order.
  void AdvanceClock(DWORD ms);
  bool HasTimer(UINT_PTR id) const;
  size_t TimerCount() const { return timers_.size(); }
  // Steps every watched source with a readable descriptor, once, after waiting at most
  // realWaitMs of real time (0: not at all) for one to become readable. The virtual clock
  // does not move. Returns the number of steps.
  int PollSockets(int realWaitMs = 0);
  // Poll sources watched now.
  size_t WatchedSourceCount() const { return polls_.size(); }

  // --- What can be seen -----------------------------------------------------------------------
  Dialog* ActiveDialog() const { return stack_.empty() ? nullptr : stack_.back(); }
  Control* Find(int id) const;  // in the active dialog
  bool IsEnabled(int id) const;
  bool IsVisible(int id) const;
  bool IsChecked(int id) const;
  std::string Text(int id) const;
  int FocusId() const;  // id of the control with the focus, 0 for none

  struct ShownMessageBox {
    std::string text;
    std::string caption;
    UINT type = 0;
  };
  const std::vector<ShownMessageBox>& MessageBoxes() const { return messageBoxes_; }
  const std::vector<std::string>& OpenedTargets() const { return opened_; }
  const std::vector<std::filesystem::path>& OpenedHelpPages() const { return helpPages_; }
  int BeepCount() const { return beeps_; }
  int WaitCursorDepth() const { return waitCursor_; }
  // Images drawn by the last OnPaint of the active dialog.
  struct DrawnImage {
    const ImageList* list;
    int index;
    Point at;
  };
  const std::vector<DrawnImage>& LastPaint() const { return lastPaint_; }
  int PaintCount() const { return paintCount_; }
  // Controls repainted at once (Control::UpdateWindow), by id, in order.
  const std::vector<int>& UpdatedControls() const { return updated_; }

  // --- DialogHost ------------------------------------------------------------------------------
  bool CanShowDialogs() const override { return true; }
  // 6 by 13 pixels: MS Sans Serif 8 at 96 dpi.
  Size DialogBaseUnits(std::string_view fontFace, int fontPoints) override;
  std::unique_ptr<DialogView> CreateView(Dialog& dialog) override;
  void RunModalLoop(Dialog& dialog) override;
  int MessageBox(Dialog* owner, std::string_view text, std::string_view caption,
                 UINT type) override;
  void MessageBeep(UINT type) override;
  bool SetTimer(Dialog& dialog, UINT_PTR id, UINT elapseMs) override;
  bool KillTimer(Dialog& dialog, UINT_PTR id) override;
  DWORD GetTickCount() override { return now_; }
  // The virtual clock as a time point (tests never run it for the 49 days after which the
  // tick count wraps).
  std::chrono::steady_clock::time_point Now() override;
  bool WatchPollSource(Dialog& dialog, PollSource& source) override;
  void UnwatchPollSource(Dialog& dialog, PollSource& source) override;
  std::optional<std::string> GetOpenFileName(Dialog* owner,
                                             const OpenFileOptions& options) override;
  int ShellOpen(std::string_view target) override;
  UINT_PTR OpenHelpPage(Dialog* owner, const std::filesystem::path& page) override;
  void CloseHelp(UINT_PTR helpWindow) override;
  void BeginWaitCursor() override { ++waitCursor_; }
  void EndWaitCursor() override {
    if (waitCursor_ > 0) --waitCursor_;
  }
  bool PeekAndDispatch() override;

 private:
  class View;
  struct DialogExpectation {
    int templateId;
    Script script;
  };
  struct MessageBoxExpectation {
    std::string text;
    int answer;
    std::optional<std::string> caption;
    std::optional<UINT> type;
  };
  struct Timer {
    Dialog* dialog;
    UINT_PTR id;
    UINT period;
    DWORD due;  // virtual time of the next firing
  };
  struct PollWatch {
    Dialog* dialog;
    PollSource* source;
    std::optional<DWORD> due;  // virtual time of the next wake-up
  };
  struct QueuedInput {
    enum class Kind { Click, Key } kind;
    int id;
    UINT vk;
    UINT modifiers;
  };

  void Fail(const std::string& message);
  // The control of the open, not yet ended, active dialog (a failure otherwise); Require
  // also checks its kind (PushButton stands for any button).
  Control* Require(int id, ControlKind kind, const char* what) const;
  Control* RequireAny(int id, const char* what) const;
  // What the dialog's loop does after each action: queued input, then painting.
  void AfterAction();
  bool Usable(Control* control) const;
  void FireDueTimers();
  // The earliest timer or wake-up due at or before `limit`, if any.
  std::optional<DWORD> NextDue(DWORD limit) const;
  // Steps each source whose wake-up is due now, once; returns the number of steps.
  int StepDueSources();
  // Steps the source (if still watched) and reads its wake-up anew.
  void StepSource(Dialog* dialog, PollSource* source);
  void Rearm(PollWatch& watch);
  bool DeliverQueuedInput();
  void ForgetDialog(Dialog& dialog);
  void Paint(Dialog& dialog);

  FailureHandler onFailure_;
  std::vector<std::string> failures_;
  std::deque<DialogExpectation> dialogs_;
  std::deque<MessageBoxExpectation> boxes_;
  std::deque<std::optional<std::string>> files_;
  std::deque<QueuedInput> queue_;
  std::vector<Dialog*> stack_;
  std::vector<Timer> timers_;
  std::vector<PollWatch> polls_;
  std::vector<ShownMessageBox> messageBoxes_;
  std::vector<std::string> opened_;
  std::vector<std::filesystem::path> helpPages_;
  std::vector<DrawnImage> lastPaint_;
  std::vector<int> updated_;
  DialogHost* previousHost_ = nullptr;
  ps::platform::MessageBoxHandler previousBoxHandler_;
  DWORD now_ = 1000000;
  int idlePeeks_ = 0;
  size_t timerFirings_ = 0;
  int beeps_ = 0;
  int waitCursor_ = 0;
  int paintCount_ = 0;
  bool shellOpenSucceeds_ = true;
};

}  // namespace ps::ui
