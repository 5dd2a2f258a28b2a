// CDseDiscoveryDlg's search: Start Discovery's two phases, the animation and start timers,
// the closing step with its settle timer, and the request loop the host drives meanwhile.
//
// The first phase puts the waiting state on the screen and arms the timers, and the network
// work starts at once on the dialog's request loop (the host's event loop steps it; no
// handler waits on the network): every pass and identification runs together and the rows
// come out in the order of one pass after another (DiscoveryRun). The second phase, started
// by the start timer or a second press, only waits for what is still running; then the
// closing step gives the controls back after its settle time and writes the history.
#include <array>
#include <utility>

#include "dialogs/discovery_dlg.h"
#include "discovery/discovery_run.h"
#include "modules/language_library.h"
#include "modules/string_ids.h"
#include "snmpsettings/caller_context.h"
#include "ui/dialog_host.h"
#include "ui/dialog_ids/dlg15010.h"

namespace ps {

using namespace ps::ui;
using namespace ps::ids::dlg15010;

namespace {

constexpr UINT kAnimationPeriodMs = 250;
constexpr UINT kStartDelayMs = 3000;
constexpr UINT kSettlePeriodMs = 101;
// The animation's frames while a search waits run 2, 3, 4, 5, 6, 2, ...; 1 is the idle one.
constexpr int kFirstWaitingFrame = 2;
constexpr int kPastLastWaitingFrame = 7;

// Controls a waiting search disables, and those the closing step disables and gives back.
constexpr std::array kDisabledWhileWaiting{IDC_ADVANCED, IDC_MANUAL_SELECTION, platform::IDOK,
                                           platform::IDCANCEL, IDC_DEVICE_LINK};
constexpr std::array kDisabledWhileClosing{IDC_START_DISCOVERY, platform::IDOK, platform::IDCANCEL,
                                           IDC_ADVANCED, IDC_MANUAL_SELECTION};

// Timer ids come from the tick count; 0 would mean no timer.
UINT_PTR TimerIdFrom(DWORD tick) { return tick != 0 ? tick : 1; }

}  // namespace

// The selection goes with the rows (a list sends no change of state for rows it deletes).
void CDseDiscoveryDlg::DeleteAllDeviceRows() {
  state_.ClearDeviceRows();
  SelectedIndex = -1;
}

// The settings cannot change while a search waits (Discovery Settings is disabled), so the
// plan made at the first press answers for the second as well.
void CDseDiscoveryDlg::OnStartDiscovery() {
  if (SearchInProgress != 0) {
    RunSecondPhase();
    return;
  }
  SearchPlan plan = PlanSearch(state_);
  if (!plan.searches) {
    DeleteAllDeviceRows();
    return;
  }
  RunFirstPhase(std::move(plan));
}

void CDseDiscoveryDlg::BeginSearchScreen() {
  if (state_.Language() == nullptr) {
    ShowLanguageLibraryMissing(*this);
    return;
  }
  EnableCloseCommand(FALSE);
  SettleDone = 0;
  for (int nId : kDisabledWhileWaiting) EnableDlgItem(nId, FALSE);
  if (Control* link = GetDlgItem(IDC_DEVICE_LINK)) link->SetWindowPos(0, 0, 0, 24, SWP_NOMOVE);
  SetDlgItemText(IDC_START_DISCOVERY, Text(ids::kSearchNowButton));
  SetDlgItemText(IDC_STATUS_TEXT, Text(ids::kStatusSearching));
  DeleteAllDeviceRows();
  SearchInProgress = 1;
}

void CDseDiscoveryDlg::RunFirstPhase(SearchPlan plan) {
  BeginSearchScreen();
  DeleteAllDeviceRows();
  UpdateWindow();
  if (SearchInProgress != 1) return;
  AnimationTimerId = TimerIdFrom(Host().GetTickCount());
  SetTimer(AnimationTimerId, kAnimationPeriodMs);
  StartTimerId = AnimationTimerId + 1;
  SetTimer(StartTimerId, kStartDelayMs);
  // Nothing the user can change before the second phase affects the search: its work starts
  // now, and the second phase only waits for it.
  SecondPhaseBegun = false;
  state_.ClearDiscoveredAddresses();
  Search = std::make_unique<DiscoveryRun>(state_, SearchLoop);
  Search->Start(std::move(plan));
  WatchPollSource(SearchLoopSource);
}

void CDseDiscoveryDlg::RunSecondPhase() {
  if (SecondPhaseBegun) return;  // a press after the second phase began starts nothing
  SecondPhaseBegun = true;
  if (StartTimerId != 0) KillTimer(StartTimerId);
  StartTimerId = 0;
  FinishSearchWhenDone();
}

// The host reads the loop's sockets and wake-up anew after each step by itself.
void CDseDiscoveryDlg::OnSearchLoopStepped() { FinishSearchWhenDone(); }

void CDseDiscoveryDlg::FinishSearchWhenDone() {
  if (!SecondPhaseBegun || !Search || !Search->Finished() || SettleTimerId != 0) return;
  UnwatchPollSource(SearchLoopSource);
  if (AnimationTimerId != 0) KillTimer(AnimationTimerId);
  if (StartTimerId != 0) KillTimer(StartTimerId);
  AnimationTimerId = 0;
  StartTimerId = 0;
  EndSearch();
}

void CDseDiscoveryDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == AnimationTimerId && AnimationTimerId != 0) {
    if (++AnimationFrame == kPastLastWaitingFrame) AnimationFrame = kFirstWaitingFrame;
    InvalidateAnimation();
    UpdateWindow();
  }
  if (nIDEvent == SettleTimerId && SettleTimerId != 0) {
    SettleDone = 1;
    EndSearchAfterSettle();
  } else if (nIDEvent == StartTimerId && StartTimerId != 0) {
    RunSecondPhase();
  }
}

void CDseDiscoveryDlg::InvalidateAnimation() {
  if (const Control* animation = GetDlgItem(IDC_ANIMATION)) {
    const Rect place = animation->GetWindowRect();
    InvalidateRect(&place, FALSE);
  }
}

// The closing step, first half: the controls held for the settle time. Input the user gives
// meanwhile finds them disabled.
void CDseDiscoveryDlg::EndSearch() {
  if (AnimationTimerId != 0) KillTimer(AnimationTimerId);
  AnimationTimerId = 0;
  SetDlgItemText(IDC_START_DISCOVERY, Text(ids::kStartDiscoveryButton));
  for (int nId : kDisabledWhileClosing) EnableDlgItem(nId, FALSE);
  SetDlgItemText(IDC_STATUS_TEXT, Text(ids::kStatusFinishing));
  SettleTimerId = TimerIdFrom(Host().GetTickCount());
  SetTimer(SettleTimerId, kSettlePeriodMs);
  Host().BeginWaitCursor();
}

// The closing step, second half, once the settle timer has fired.
void CDseDiscoveryDlg::EndSearchAfterSettle() {
  Host().EndWaitCursor();
  KillTimer(SettleTimerId);
  SettleTimerId = 0;
  EnableDlgItem(platform::IDCANCEL, TRUE);
  for (int nId : kDisabledWhileClosing) EnableDlgItem(nId, TRUE);
  SetDlgItemText(IDC_STATUS_TEXT, Text(ids::kStatusSearchDone));
  UpdateWindow();
  SearchInProgress = 0;
  if (SelectedIndex >= 0) EnableDlgItem(platform::IDOK, TRUE);
  AnimationFrame = 1;
  InvalidateAnimation();
  EnableCloseCommand(TRUE);
  UpdateWindow();
  const ListView* list = GetListView(IDC_DEVICE_LIST);
  EnableDlgItem(platform::IDOK, list != nullptr && list->GetSelectedCount() >= 1);
  state_.WriteDiscoveryHistory();
  if (Control* start = GetDlgItem(IDC_START_DISCOVERY)) GotoDlgCtrl(start);
}

}  // namespace ps
