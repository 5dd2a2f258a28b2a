// ScriptedHost: dialogs without windows, driven by a test's scripts, on a virtual clock.
#include "ui_support/scripted_host.h"

#include <poll.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace ps::ui {
namespace {

// Plays the window system for dialogs under test: each dialog gets a view that tracks whether it
// needs painting, and its modal loop runs a queued script instead of waiting for a user.
// Expectations are consumed from the front, so they must be queued in the order the dialogs and
// boxes appear. Timers and poll wake-ups are 32-bit millisecond instants on a virtual clock that
// AdvanceClock and an idle PeekAndDispatch move. User actions go to the active dialog, then
// deliver queued input and repaint. Broken expectations are collected as failures, and those never
// met are reported on destruction.
constexpr int kIdlePeeksBeforeWarning = 1000000;
// Steps at one virtual instant after which a source that keeps asking for a step at once is
// a fault of the source (it would spin a real event loop), not something to wait out.
constexpr int kStepsAtOneInstant = 100000;

// Compares by signed difference so that the order survives the wrap of the 32-bit clock: due 5
// against limit 0xFFFFFFF0 gives 21, so it is still to come although 5 is the smaller number. This
// holds while the two are less than 2^31 ms apart.
bool DueBy(DWORD due, DWORD limit) { return static_cast<std::int32_t>(due - limit) <= 0; }

std::string DialogName(const Dialog& dialog) {
  return "dialog " + std::to_string(dialog.TemplateId());
}

// Draws nothing: it notes the address of the image list, the index and the position, and drops the
// style.
class RecordingDC final : public PaintDC {
 public:
  explicit RecordingDC(std::vector<ScriptedHost::DrawnImage>& out) : out_(out) {}
  void DrawImage(const ImageList& list, int index, Point at, UINT /*style*/) override {
    out_.push_back({&list, index, at});
  }

 private:
  std::vector<ScriptedHost::DrawnImage>& out_;
};

}  // namespace

// The window of one dialog: remembers what needs painting and what was shown.
class ScriptedHost::View final : public DialogView {
 public:
  View(ScriptedHost& host, Dialog& dialog, std::optional<Script> script, bool expected)
      : host_(host), dialog_(dialog), script_(std::move(script)), expected_(expected) {}
  // Ties the host's records to the life of the window: once the view is gone, no timer or poll
  // source can reach the dialog.
  ~View() override { host_.ForgetDialog(dialog_); }

  void ControlChanged(Control&, Change what) override {
    if (what == Change::Appearance) dirty_ = true;
  }
  void DialogChanged() override {}
  void FocusChanged(Control*) override {}
  void Invalidate(const Rect*, bool) override { dirty_ = true; }
  // An update of one control is only noted by its id. Without a control the dialog is painted at
  // once, but just when something was invalidated since the last paint.
  void Update(Control* control) override {
    if (control) {
      host_.updated_.push_back(control->GetDlgCtrlID());
    } else if (dirty_) {
      host_.Paint(dialog_);
    }
  }
  // Every byte counts as one base unit of width, so with units of 6 by 13 a five-byte text
  // measures 30 by 13. A multi-byte UTF-8 character is as wide as its bytes.
  Size TextExtent(std::string_view text) override {
    return {static_cast<int>(text.size()) * dialog_.BaseUnits().cx, dialog_.BaseUnits().cy};
  }

  bool dirty_ = true;
  ScriptedHost& host_;
  Dialog& dialog_;
  std::optional<Script> script_;
  // False when the dialog did not match the front of the queue; RunModalLoop then cancels it
  // without running anything.
  bool expected_;
};

// Keeps the previous host and box handler for the destructor to put back, so nested hosts must go
// in reverse order of creation. Message boxes raised without a dialog pass through the same
// expectations as the others.
ScriptedHost::ScriptedHost() {
  previousHost_ = SetDialogHost(this);
  previousBoxHandler_ =
      ps::platform::SetMessageBoxHandler([this](const ps::platform::MessageBoxRequest& request) {
        return MessageBox(nullptr, request.text, request.caption, request.type);
      });
}

ScriptedHost::~ScriptedHost() {
  ps::platform::SetMessageBoxHandler(std::move(previousBoxHandler_));
  SetDialogHost(previousHost_);
  for (const DialogExpectation& expectation : dialogs_) {
    Fail("expected dialog " + std::to_string(expectation.templateId) + " never opened");
  }
  for (const MessageBoxExpectation& expectation : boxes_) {
    Fail("expected message box \"" + expectation.text + "\" was never shown");
  }
  // Leftover files give a single failure however many are queued, unlike dialogs and boxes, which
  // are reported one by one.
  if (!files_.empty()) Fail("an expected open-file dialog was never shown");
}

// Records and reports but does not stop the caller, so each caller must carry on with a harmless
// result of its own.
void ScriptedHost::Fail(const std::string& message) {
  failures_.push_back(message);
  if (onFailure_) {
    onFailure_(message);
  } else {
    std::fprintf(stderr, "ScriptedHost: %s\n", message.c_str());
  }
}

void ScriptedHost::ExpectDialog(int templateId, Script script) {
  dialogs_.push_back({templateId, std::move(script)});
}

void ScriptedHost::ExpectMessageBox(std::string text, int answer,
                                    std::optional<std::string> caption, std::optional<UINT> type) {
  boxes_.push_back({std::move(text), answer, std::move(caption), type});
}

void ScriptedHost::ExpectOpenFile(std::optional<std::string> path) {
  files_.push_back(std::move(path));
}

// --- The dialogs --------------------------------------------------------------------------------

Size ScriptedHost::DialogBaseUnits(std::string_view, int) { return {6, 13}; }

// A queued template id of 0 accepts whichever dialog opens. A view is made in every case, since
// the dialog must be able to open and close even when it was not expected.
std::unique_ptr<DialogView> ScriptedHost::CreateView(Dialog& dialog) {
  std::optional<Script> script;
  bool expected = false;
  if (dialogs_.empty()) {
    Fail(DialogName(dialog) + " opened, but no dialog was expected");
  } else if (dialogs_.front().templateId != 0 &&
             dialogs_.front().templateId != dialog.TemplateId()) {
    Fail("expected dialog " + std::to_string(dialogs_.front().templateId) + ", but " +
         DialogName(dialog) + " opened");
    // The expectation is used up by the wrong dialog too, so that one mistake does not spoil the
    // rest: with 102 and 3002 queued, an opening 15010 costs 102, and 3002 still matches.
    dialogs_.pop_front();
  } else {
    script = std::move(dialogs_.front().script);
    dialogs_.pop_front();
    expected = true;
  }
  stack_.push_back(&dialog);
  return std::make_unique<View>(*this, dialog, std::move(script), expected);
}

void ScriptedHost::RunModalLoop(Dialog& dialog) {
  auto* view = static_cast<View*>(dialog.View());
  if (!view || !view->expected_) {
    // Ended at once, so that DoModal returns to the code under test instead of waiting for a
    // script that does not exist.
    dialog.EndDialog(ps::platform::IDCANCEL);
    return;
  }
  // Painted before the script, so that the script can already look at the images drawn.
  Paint(dialog);
  // Tests both the optional and the function inside it, because calling an empty std::function
  // throws.
  if (view->script_ && *view->script_) (*view->script_)();
  // Input the script queued but nobody pumped is handled by the dialog's own loop.
  while (!dialog.HasEnded() && DeliverQueuedInput()) {
  }
  // A script that forgets to close its dialog gets a failure and a cancel rather than a hang.
  if (!dialog.HasEnded()) {
    Fail(DialogName(dialog) + " was left open by its script");
    dialog.EndDialog(ps::platform::IDCANCEL);
  }
}

void ScriptedHost::ForgetDialog(Dialog& dialog) {
  stack_.erase(std::remove(stack_.begin(), stack_.end(), &dialog), stack_.end());
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                               [&](const Timer& timer) { return timer.dialog == &dialog; }),
                timers_.end());
  std::erase_if(polls_, [&](const PollWatch& watch) { return watch.dialog == &dialog; });
}

// Just the latest paint is kept, whichever dialog it was for.
void ScriptedHost::Paint(Dialog& dialog) {
  lastPaint_.clear();
  RecordingDC dc(lastPaint_);
  dialog.DispatchPaint(dc);
  ++paintCount_;
  // Cleared after the dispatch, so an invalidation made while painting does not ask for another
  // paint.
  if (auto* view = static_cast<View*>(dialog.View())) view->dirty_ = false;
}

// --- Services ---------------------------------------------------------------------------------

int ScriptedHost::MessageBox(Dialog*, std::string_view text, std::string_view caption, UINT type) {
  // Noted before the expectation is checked, so unexpected boxes show up in the record as well.
  messageBoxes_.push_back({std::string(text), std::string(caption), type});
  if (boxes_.empty()) {
    Fail("unexpected message box \"" + std::string(text) + "\" (caption \"" + std::string(caption) +
         "\")");
    return ps::platform::IDCANCEL;
  }
  // Mismatches are reported, yet the queued answer is still returned and the code under test goes
  // on along the planned path. An empty expected text matches any text; caption and type are
  // compared only when they were given.
  MessageBoxExpectation expectation = std::move(boxes_.front());
  boxes_.pop_front();
  if (!expectation.text.empty() && expectation.text != text) {
    Fail("expected message box \"" + expectation.text + "\", but \"" + std::string(text) +
         "\" was shown");
  }
  if (expectation.caption && *expectation.caption != caption) {
    Fail("message box \"" + std::string(text) + "\": expected caption \"" + *expectation.caption +
         "\", got \"" + std::string(caption) + "\"");
  }
  if (expectation.type && *expectation.type != type) {
    Fail("message box \"" + std::string(text) + "\": expected type " +
         std::to_string(*expectation.type) + ", got " + std::to_string(type));
  }
  return expectation.answer;
}

void ScriptedHost::MessageBeep(UINT) { ++beeps_; }

bool ScriptedHost::SetTimer(Dialog& dialog, UINT_PTR id, UINT elapseMs) {
  // USER_TIMER_MINIMUM: Windows never fires faster than every 10 ms.
  const UINT period = std::max<UINT>(elapseMs, 10);
  // Setting a timer that already runs restarts it with the new period instead of adding a second
  // one, as on Windows. With the clock at 100, a request for 3 ms becomes a period of 10, due at
  // 110.
  for (Timer& timer : timers_) {
    if (timer.dialog == &dialog && timer.id == id) {
      timer.period = period;
      timer.due = now_ + period;
      return true;
    }
  }
  timers_.push_back({&dialog, id, period, now_ + period});
  return true;
}

// One erase is enough, because SetTimer keeps at most one timer for each dialog and id.
bool ScriptedHost::KillTimer(Dialog& dialog, UINT_PTR id) {
  auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& timer) {
    return timer.dialog == &dialog && timer.id == id;
  });
  if (it == timers_.end()) return false;
  timers_.erase(it);
  return true;
}

bool ScriptedHost::HasTimer(UINT_PTR id) const {
  return std::any_of(timers_.begin(), timers_.end(),
                     [&](const Timer& timer) { return timer.id == id; });
}

std::optional<std::string> ScriptedHost::GetOpenFileName(Dialog*, const OpenFileOptions&) {
  if (files_.empty()) {
    Fail("unexpected open-file dialog");
    return std::nullopt;
  }
  // A queued nullopt stands for the user cancelling the file dialog; unlike the empty queue above,
  // it is no failure.
  std::optional<std::string> path = std::move(files_.front());
  files_.pop_front();
  return path;
}

int ScriptedHost::ShellOpen(std::string_view target) {
  opened_.emplace_back(target);
  return shellOpenSucceeds_ ? 42 : 2;  // above 32: success; 2: SE_ERR_FNF
}

UINT_PTR ScriptedHost::OpenHelpPage(Dialog*, const std::filesystem::path& page) {
  helpPages_.push_back(page);
  // The number of pages so far serves as the handle. The page was added just before, so a
  // successful open never returns 0, which is the failure value.
  return shellOpenSucceeds_ ? helpPages_.size() : 0;
}

void ScriptedHost::CloseHelp(UINT_PTR) {}

// --- Time and the queue -----------------------------------------------------------------------

void ScriptedHost::FireDueTimers() {
  // Fires one timer per round, the earliest due, and scans again each time because a handler may
  // set or kill timers. On a tie the one that stands first in the list goes first.
  for (;;) {
    const Timer* next = nullptr;
    for (const Timer& timer : timers_) {
      if (static_cast<std::int32_t>(timer.due - now_) <= 0 &&
          (!next || static_cast<std::int32_t>(timer.due - next->due) < 0)) {
        next = &timer;
      }
    }
    if (!next) return;
    // Copied out, and the timer is re-armed before the dispatch: the handler can change the list
    // and leave the pointer dangling, and its own SetTimer or KillTimer must have the last word.
    Dialog* dialog = next->dialog;
    const UINT_PTR id = next->id;
    // The next firing is one period after this one, but never in the past.
    const_cast<Timer*>(next)->due += next->period;
    // Missed firings are dropped, not made up for. With period 10, due 100 and the clock at 135,
    // the next instant 110 has passed, so it becomes 145. That also lets the loop end, as a fired
    // timer is always ahead of the clock.
    if (static_cast<std::int32_t>(next->due - now_) <= 0) {
      const_cast<Timer*>(next)->due = now_ + next->period;
    }
    ++timerFirings_;
    dialog->DispatchTimer(id);
  }
}

// The earliest instant not after the limit, overdue ones included, or nullopt when nothing falls
// within it.
std::optional<DWORD> ScriptedHost::NextDue(DWORD limit) const {
  std::optional<DWORD> next;
  auto consider = [&](DWORD due) {
    if (DueBy(due, limit) && (!next || static_cast<std::int32_t>(due - *next) < 0)) next = due;
  };
  for (const Timer& timer : timers_) consider(timer.due);
  for (const PollWatch& watch : polls_) {
    if (watch.due) consider(*watch.due);
  }
  return next;
}

// Goes from one due instant to the next rather than straight to the target, so handlers see the
// clock at the time they were due. Going from 100 to 300 with a timer at 240 and a wake-up at 250
// runs the timer at 240, then the source at 250.
void ScriptedHost::AdvanceClock(DWORD ms) {
  const DWORD target = now_ + ms;
  DWORD instant = now_;
  int stepsAtInstant = 0;
  for (;;) {
    // What waits on a socket is handled at the time it is seen, before what comes due later.
    PollSockets(0);
    const std::optional<DWORD> next = NextDue(target);
    if (!next) break;
    // Something overdue is handled at the present time; the clock must not run backwards.
    if (static_cast<std::int32_t>(*next - now_) > 0) now_ = *next;
    if (now_ != instant) {
      instant = now_;
      // The count covers rounds at one instant, so a source that lets the time move on never
      // reaches the limit.
      stepsAtInstant = 0;
    } else if (++stepsAtInstant == kStepsAtOneInstant) {
      Fail("a poll source keeps asking for a step at once; it is no longer watched");
      // Drops every watch due by now, not just a particular one. Without this the loop would find
      // the same instant again and never reach the target.
      std::erase_if(polls_,
                    [&](const PollWatch& watch) { return watch.due && DueBy(*watch.due, now_); });
    }
    // At the same instant timers run before poll sources.
    FireDueTimers();
    StepDueSources();
  }
  now_ = target;
  // Loops over a copy, since painting runs dialog code that could change the stack.
  for (Dialog* dialog : std::vector<Dialog*>(stack_)) {
    auto* view = static_cast<View*>(dialog->View());
    if (view && view->dirty_) Paint(*dialog);
  }
}

// --- Poll sources -------------------------------------------------------------------------------

std::chrono::steady_clock::time_point ScriptedHost::Now() {
  // The virtual clock as a steady_clock time: 1500 ms on the clock is 1.5 s after that clock's
  // epoch.
  return std::chrono::steady_clock::time_point(std::chrono::milliseconds(now_));
}

// Watching the same pair again adds no second entry but reads the wake-up anew, which is how a
// source whose wake-up changed outside a step makes it known.
bool ScriptedHost::WatchPollSource(Dialog& dialog, PollSource& source) {
  auto it = std::find_if(polls_.begin(), polls_.end(), [&](const PollWatch& watch) {
    return watch.dialog == &dialog && watch.source == &source;
  });
  if (it == polls_.end()) {
    polls_.push_back({&dialog, &source, std::nullopt});
    it = std::prev(polls_.end());
  }
  Rearm(*it);
  return true;
}

void ScriptedHost::UnwatchPollSource(Dialog& dialog, PollSource& source) {
  std::erase_if(polls_, [&](const PollWatch& watch) {
    return watch.dialog == &dialog && watch.source == &source;
  });
}

// Carries over the distance to the wake-up, not its absolute time, so the source's clock may have
// another origin than the host's. A wake-up 2.3 ms ahead with the host at 100 is due at 103; one
// already past is due now.
void ScriptedHost::Rearm(PollWatch& watch) {
  const std::optional<PollSource::Clock::time_point> wakeup = watch.source->NextWakeup();
  if (!wakeup) {
    watch.due.reset();
    return;
  }
  const PollSource::Clock::time_point now = watch.source->Now();
  std::int64_t waitMs = 0;
  if (*wakeup > now) {
    // Rounded up, as a real host's timer is: it never fires before the wake-up.
    waitMs = std::chrono::ceil<std::chrono::milliseconds>(*wakeup - now).count();
  }
  // The wait is capped at INT32_MAX because a longer one would look overdue to the signed
  // comparisons.
  watch.due = now_ + static_cast<DWORD>(std::min<std::int64_t>(waitMs, INT32_MAX));
}

void ScriptedHost::StepSource(Dialog* dialog, PollSource* source) {
  // Searches by dialog and source each time instead of keeping an iterator, which a step that adds
  // or removes watches would invalidate.
  auto find = [&] {
    return std::find_if(polls_.begin(), polls_.end(), [&](const PollWatch& watch) {
      return watch.dialog == dialog && watch.source == source;
    });
  };
  auto it = find();
  if (it == polls_.end()) return;  // unwatched by an earlier step
  // Cleared before the step, so that a step which pumps the host itself is not entered again for
  // the same wake-up.
  it->due.reset();
  source->Step();
  // The step may have unwatched it, or ended its dialog.
  it = find();
  if (it != polls_.end()) Rearm(*it);
}

int ScriptedHost::StepDueSources() {
  // Collected first, because steps can change the list being walked. The count returned is of the
  // sources found due, even if an earlier step unwatched one of them.
  std::vector<std::pair<Dialog*, PollSource*>> due;
  for (const PollWatch& watch : polls_) {
    if (watch.due && DueBy(*watch.due, now_)) due.emplace_back(watch.dialog, watch.source);
  }
  for (const auto& [dialog, source] : due) StepSource(dialog, source);
  return static_cast<int>(due.size());
}

int ScriptedHost::PollSockets(int realWaitMs) {
  std::vector<pollfd> descriptors;
  // Runs parallel to the descriptors: entry i names the watch that descriptor i belongs to.
  std::vector<std::pair<Dialog*, PollSource*>> owners;
  for (const PollWatch& watch : polls_) {
    for (int fd : watch.source->Descriptors()) {
      if (fd < 0) continue;
      descriptors.push_back(pollfd{fd, POLLIN, 0});
      owners.emplace_back(watch.dialog, watch.source);
    }
  }
  if (descriptors.empty()) return 0;
  // Waits in real time and leaves the virtual clock alone. A negative wait is raised to 0, since
  // poll would take it as no limit; a timeout and an error both give 0.
  if (poll(descriptors.data(), descriptors.size(), std::max(realWaitMs, 0)) <= 0) return 0;
  std::vector<std::pair<Dialog*, PollSource*>> ready;
  for (std::size_t i = 0; i < descriptors.size(); ++i) {
    // Errors and hang-ups count as ready too, so the source gets to see them in its step. A source
    // with several ready sockets is stepped once.
    if ((descriptors[i].revents & (POLLIN | POLLERR | POLLHUP)) != 0 &&
        std::find(ready.begin(), ready.end(), owners[i]) == ready.end()) {
      ready.push_back(owners[i]);
    }
  }
  for (const auto& [dialog, source] : ready) StepSource(dialog, source);
  return static_cast<int>(ready.size());
}

// --- The queue ------------------------------------------------------------------------------

bool ScriptedHost::DeliverQueuedInput() {
  // False means only that the queue was empty; an entry that finds no dialog or no button is used
  // up and still gives true.
  if (queue_.empty()) return false;
  // Removed before it is dispatched, because the handler may queue more or pump the queue again.
  // The dialog active at delivery gets the input, whichever was active when it was queued.
  QueuedInput input = queue_.front();
  queue_.pop_front();
  Dialog* dialog = ActiveDialog();
  if (!dialog) return true;
  if (input.kind == QueuedInput::Kind::Click) {
    // A click that reaches a disabled or hidden window is lost, as on Windows.
    if (auto* button = dialog->GetButton(input.id)) button->UserClick();
  } else {
    Msg msg;
    msg.message = WM_KEYDOWN;
    msg.wParam = input.vk;
    msg.modifiers = input.modifiers;
    dialog->DispatchKeyMessage(msg);
  }
  return true;
}

// Does the first kind of work it finds and returns true: one queued input, one repaint, the due
// timers, the due sources, then readable sockets. An idle call returns false and lets one
// millisecond pass.
bool ScriptedHost::PeekAndDispatch() {
  if (DeliverQueuedInput()) return true;
  for (Dialog* dialog : std::vector<Dialog*>(stack_)) {
    auto* view = static_cast<View*>(dialog->View());
    if (view && view->dirty_) {
      Paint(*dialog);
      return true;
    }
  }
  const size_t before = timerFirings_;
  FireDueTimers();
  if (timerFirings_ != before) return true;
  if (StepDueSources() > 0 || PollSockets(0) > 0) return true;
  // Nothing pending: a millisecond of virtual time passes, so that a loop waiting for a timer
  // or a wake-up gets there.
  const bool anyWakeup = std::any_of(polls_.begin(), polls_.end(),
                                     [](const PollWatch& watch) { return watch.due.has_value(); });
  if (timers_.empty() && !anyWakeup) {
    // With no timer and no wake-up, passing time cannot end a waiting loop, so a million such idle
    // calls are reported. The equality makes it one report per run of idle calls.
    if (++idlePeeks_ == kIdlePeeksBeforeWarning) {
      Fail("PeekAndDispatch keeps finding nothing and no timer is running");
    }
  } else {
    idlePeeks_ = 0;
  }
  ++now_;
  return false;
}

void ScriptedHost::QueueClick(int id) { queue_.push_back({QueuedInput::Kind::Click, id, 0, 0}); }

void ScriptedHost::QueueKey(UINT vk, UINT modifiers) {
  queue_.push_back({QueuedInput::Kind::Key, 0, vk, modifiers});
}

// --- The user's actions --------------------------------------------------------------------

Control* ScriptedHost::Find(int id) const {
  // Looks quietly: a missing dialog or control is null here, while Require and RequireAny also
  // report a failure.
  Dialog* dialog = ActiveDialog();
  return dialog ? dialog->GetDlgItem(id) : nullptr;
}

Control* ScriptedHost::Require(int id, ControlKind kind, const char* what) const {
  Control* control = RequireAny(id, what);
  if (!control) return nullptr;
  const bool isButton = control->Kind() == ControlKind::PushButton ||
                        control->Kind() == ControlKind::CheckBox ||
                        control->Kind() == ControlKind::RadioButton;
  // Asking for a push button accepts check boxes and radio buttons as well, so Click serves all
  // three; other kinds must match exactly.
  const bool matches = kind == ControlKind::PushButton ? isButton : control->Kind() == kind;
  if (!matches) {
    const_cast<ScriptedHost*>(this)->Fail(std::string(what) + ": control " + std::to_string(id) +
                                          " is of another kind");
    return nullptr;
  }
  return control;
}

Control* ScriptedHost::RequireAny(int id, const char* what) const {
  auto* self = const_cast<ScriptedHost*>(this);
  Dialog* dialog = ActiveDialog();
  if (!dialog) {
    self->Fail(std::string(what) + " " + std::to_string(id) + ": no dialog is open");
    return nullptr;
  }
  // A dialog that has ended may still be on the stack, but acting on it is a mistake in the
  // script.
  if (dialog->HasEnded()) {
    self->Fail(std::string(what) + " " + std::to_string(id) + ": " + DialogName(*dialog) +
               " has already ended");
    return nullptr;
  }
  Control* control = dialog->GetDlgItem(id);
  if (!control) {
    self->Fail(std::string(what) + ": " + DialogName(*dialog) + " has no control " +
               std::to_string(id));
  }
  return control;
}

// Takes null, so the result of Require can be passed straight in. A disabled or hidden control
// makes the action return false without a failure, so tests can check that it is refused.
bool ScriptedHost::Usable(Control* control) const {
  return control && control->IsWindowEnabled() && control->IsWindowVisible();
}

void ScriptedHost::AfterAction() {
  // Looks up the active dialog anew for each input, as one may open or close a dialog. Input left
  // when the active dialog has ended stays in the queue.
  while (Dialog* dialog = ActiveDialog()) {
    if (dialog->HasEnded() || !DeliverQueuedInput()) break;
  }
  for (Dialog* dialog : std::vector<Dialog*>(stack_)) {
    auto* view = static_cast<View*>(dialog->View());
    if (view && view->dirty_) Paint(*dialog);
  }
}

bool ScriptedHost::Click(int id) {
  Control* control = Require(id, ControlKind::PushButton, "Click");
  if (!Usable(control)) return false;
  const bool done = static_cast<Button*>(control)->UserClick();
  AfterAction();
  return done;
}

bool ScriptedHost::Type(int id, std::string_view text) {
  Control* control = Require(id, ControlKind::Edit, "Type");
  if (!Usable(control)) return false;
  control->UserFocus();
  const bool done = static_cast<Edit*>(control)->UserSetText(text);
  AfterAction();
  return done;
}

bool ScriptedHost::TypeChars(int id, std::string_view chars) {
  Control* control = Require(id, ControlKind::Edit, "TypeChars");
  if (!Usable(control)) return false;
  control->UserFocus();
  bool any = false;
  for (char c : chars) {
    // Found again for every character, because the change handler may have closed the dialog or
    // opened another.
    auto* edit = static_cast<Edit*>(Find(id));
    if (!edit) break;
    // The call stands before the || so that it runs for each character; the other way round,
    // typing would stop after the first accepted one. Typing "ab" into "x" sets "xa", then "xab".
    any = edit->UserSetText(edit->GetWindowText() + c) || any;
  }
  AfterAction();
  return any;
}

bool ScriptedHost::SelectCombo(int id, int index) {
  Control* control = Require(id, ControlKind::ComboBox, "SelectCombo");
  if (!Usable(control)) return false;
  const bool done = static_cast<ComboBox*>(control)->UserSelect(index);
  AfterAction();
  return done;
}

bool ScriptedHost::SelectRow(int id, int row) {
  Control* control = Require(id, ControlKind::ListView, "SelectRow");
  if (!Usable(control)) return false;
  const bool done = static_cast<ListView*>(control)->UserSelect(row);
  AfterAction();
  return done;
}

bool ScriptedHost::SelectListItem(int id, int index) {
  Control* control = Require(id, ControlKind::CheckListBox, "SelectListItem");
  if (!Usable(control)) return false;
  const bool done = static_cast<CheckListBox*>(control)->UserSelect(index);
  AfterAction();
  return done;
}

bool ScriptedHost::ToggleListCheck(int id, int index) {
  Control* control = Require(id, ControlKind::CheckListBox, "ToggleListCheck");
  if (!Usable(control)) return false;
  const bool done = static_cast<CheckListBox*>(control)->UserToggleCheck(index);
  AfterAction();
  return done;
}

bool ScriptedHost::TypeIpField(int id, int field, std::string_view text) {
  Control* control = Require(id, ControlKind::IpAddress, "TypeIpField");
  if (!Usable(control)) return false;
  control->UserFocus();
  const bool done = static_cast<IpAddressCtrl*>(control)->UserSetField(field, text);
  AfterAction();
  return done;
}

bool ScriptedHost::TypeIpAddress(int id, std::string_view dotted) {
  Control* control = Require(id, ControlKind::IpAddress, "TypeIpAddress");
  if (!Usable(control)) return false;
  std::vector<std::string_view> parts;
  while (parts.size() < 3) {
    const size_t dot = dotted.find('.');
    if (dot == std::string_view::npos) break;
    parts.push_back(dotted.substr(0, dot));
    dotted.remove_prefix(dot + 1);
  }
  parts.push_back(dotted);
  if (parts.size() != 4) {
    Fail("TypeIpAddress " + std::to_string(id) + ": \"" + std::string(dotted) +
         "\" does not have four parts");
    return false;
  }
  control->UserFocus();
  bool any = false;
  for (int field = 0; field < 4; ++field) {
    // Looked up before each field, since filling one may run a handler that closes the dialog.
    auto* ip = static_cast<IpAddressCtrl*>(Find(id));
    if (!ip) break;
    any = ip->UserSetField(field, parts[field]) || any;
  }
  AfterAction();
  return any;
}

bool ScriptedHost::Focus(int id) {
  Control* control = RequireAny(id, "Focus");
  if (!Usable(control)) return false;
  control->UserFocus();
  AfterAction();
  return true;
}

bool ScriptedHost::MouseDown(int id) {
  Control* control = RequireAny(id, "MouseDown");
  // A control that does not take the mouse returns false without a failure, like a disabled one.
  if (!Usable(control) || !control->TakesMouse()) return false;
  const bool handled = control->UserMouseDown();
  AfterAction();
  return handled;
}

bool ScriptedHost::ShowsHandCursor(int id) const {
  Control* control = Find(id);
  return control && control->WantsHandCursor();
}

bool ScriptedHost::PressKey(UINT vk, UINT modifiers) {
  Dialog* dialog = ActiveDialog();
  if (!dialog || dialog->HasEnded()) {
    Fail("PressKey: no open dialog");
    return false;
  }
  Msg msg;
  msg.message = WM_KEYDOWN;
  msg.wParam = vk;
  msg.modifiers = modifiers;
  const bool consumed = dialog->DispatchKeyMessage(msg) != FALSE;
  // Reached only when the dialog left the key alone and is still open. The result stays false even
  // if the space clicks a button, because it tells whether the dialog consumed the key.
  if (!consumed && vk == VK_SPACE && !dialog->HasEnded()) {
    // Space on a focused button clicks it (the button's own key handling).
    Control* focus = dialog->GetFocus();
    if (focus &&
        (focus->Kind() == ControlKind::PushButton || focus->Kind() == ControlKind::CheckBox ||
         focus->Kind() == ControlKind::RadioButton)) {
      static_cast<Button*>(focus)->UserClick();
    }
  }
  AfterAction();
  return consumed;
}

bool ScriptedHost::CloseBox() {
  Dialog* dialog = ActiveDialog();
  if (!dialog || dialog->HasEnded()) {
    Fail("CloseBox: no open dialog");
    return false;
  }
  // A disabled close command makes the box do nothing, which is an answer for the test and not a
  // failure.
  if (!dialog->IsCloseCommandEnabled()) return false;
  dialog->DispatchClose();
  AfterAction();
  return true;
}

// --- What can be seen ------------------------------------------------------------------------

bool ScriptedHost::IsEnabled(int id) const {
  // This and the queries below report no failure: without a dialog or control they give false, an
  // empty text or 0, so a wrong id looks like a disabled or empty control.
  Control* control = Find(id);
  return control && control->IsWindowEnabled();
}

bool ScriptedHost::IsVisible(int id) const {
  Control* control = Find(id);
  return control && control->IsWindowVisible();
}

bool ScriptedHost::IsChecked(int id) const {
  Dialog* dialog = ActiveDialog();
  // A check box in the indeterminate state does not count as checked.
  return dialog && dialog->IsDlgButtonChecked(id) == BST_CHECKED;
}

std::string ScriptedHost::Text(int id) const {
  Control* control = Find(id);
  return control ? control->GetWindowText() : std::string();
}

int ScriptedHost::FocusId() const {
  Dialog* dialog = ActiveDialog();
  Control* focus = dialog ? dialog->GetFocus() : nullptr;
  return focus ? focus->GetDlgCtrlID() : 0;
}

}  // namespace ps::ui
