// CDseDiscoveryDlg: the discovery dialog (template 15010, "Local Discovery"). It is a dialog
// of the dialog layer that holds the discovery engine's state (DiscoveryState: the language
// library, the local network inspection, the NetWare client check, the search settings, the
// device list) and works through its operations. The installer search, `printscout search`
// and the benchmarks hold a DiscoveryState of their own, without any dialog.
//
// discovery_dlg.cpp holds the window: start-up, data exchange, help, closing, the animation's
// paint and the list view that follows the state's device rows one row at a time;
// discovery_dlg_search.cpp the search (Start Discovery's phases, the timers, the closing step);
// discovery_dlg_selection.cpp the selection: a row chosen in the list (its web link, OK
// enabled), OK handing the selected printer over, and Cancel withdrawing it;
// discovery_dlg_manual.cpp Manual Selection, a printer typed in.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/request_loop_source.h"
#include "dialogs/static_link.h"
#include "discovery/discovery_run.h"
#include "discovery/discovery_state.h"
#include "snmp/request_loop.h"
#include "ui/bitmap.h"
#include "ui/dialog.h"

namespace ps {

enum class HandOverOutcome;

class CDseDiscoveryDlg : public ui::Dialog, private DeviceRowObserver {
 public:
  static constexpr int kTemplateId = 15010;

  // pParent is the owner dialog (null: none, as every caller passes). The dialog works for
  // the caller (not owned; it outlives the dialog): its state reads the NetWare client
  // thresholds under the caller type.
  CDseDiscoveryDlg(ui::Dialog* pParent, CallerContext& caller);
  // The same with a caller context of its own for the code (tests, a program without an
  // entry point).
  CDseDiscoveryDlg(ui::Dialog* pParent, int callerCode);
  ~CDseDiscoveryDlg() override;

  // The discovery engine's state the dialog works on (its settings, transports, rows and
  // language library); owned by the dialog, lives as long as it.
  DiscoveryState& State() { return state_; }
  const DiscoveryState& State() const { return state_; }

  // Column 1 and column 0 of the selected row, taken when the dialog's data is saved (both
  // empty when no row is selected).
  std::string SelectedAddress;
  std::string SelectedName;
  // The selected row, -1 for none.
  int SelectedIndex = -1;

  // The search's waiting state: 1 from the first phase until the closing step ends.
  int SearchInProgress = 0;
  // 1 while a read holds the dialog: OK's port read (until the dialog ends) or Manual
  // Selection's SNMPv3 check. Its buttons and list are disabled meanwhile (it still paints),
  // and Cancel and the close box do nothing.
  int ReadHoldsDialog = 0;
  // The animation frame drawn where control 307 lies: 1 when idle, 2 to 6 while a search
  // waits; AnimationOrigin is that place in client pixels.
  int AnimationFrame = 1;
  ui::Point AnimationOrigin{};

  // The search's timers (0: none; ids from the tick count) and the end of the closing step's
  // settle time.
  ui::UINT_PTR AnimationTimerId = 0;
  ui::UINT_PTR StartTimerId = 0;
  ui::UINT_PTR SettleTimerId = 0;
  int SettleDone = 0;

  // Start Discovery (control 301): the first phase, or the second when the first has run.
  void OnStartDiscovery();
  // WM_TIMER: the animation, the start of the second phase, the end of the settle time.
  void OnTimer(ui::UINT_PTR nIDEvent);

  // The help page's window, 0 when none.
  ui::UINT_PTR HelpWindow = 0;

  CStaticLink DeviceLink;

 protected:
  ui::BOOL OnInitDialog() override;
  void DoDataExchange(ui::CDataExchange* pDX) override;
  ui::BOOL PreTranslateMessage(ui::Msg* pMsg) override;
  void OnPaint(ui::PaintDC& dc) override;
  void OnDestroy() override;
  // Writes the six "Last Selected" values of the selected row (nothing unless exactly one row
  // is selected), closes the help page and ends the dialog with IDOK after saving its data;
  // without the language library only its message, and the dialog stays open. The port is
  // read on the selection loop and holds the dialog (ReadHoldsDialog) until it answers or
  // its 3 s have passed; the dialog ends when the port value is written.
  void OnOK() override;
  // Restores the working ID file, removes the "Last Selected" values, closes the help page
  // and ends the dialog with IDCANCEL.
  void OnCancel() override;

  // LVN_ITEMCHANGED of the device list: a row that became selected is remembered, checked
  // with a read over the configured SNMP credentials and its web address shown in the link
  // (control 600); OK is enabled afterwards. Any other change disables OK. The read goes out
  // on the dialog's selection loop and nothing waits for it: its answer changes nothing shown.
  void OnDeviceListItemChanged(ui::NotifyInfo& info);

  // Manual Selection (control 4): a printer typed in joins the list (discovery_dlg_manual.cpp).
  void OnManualSelection();

  void OnClose();
  void OnHelp();
  ui::LRESULT OnDocMonExit(ui::WPARAM wParam, ui::LPARAM lParam);
  // Closes the help page's window when one is open (OK and Cancel).
  void CloseHelpWindow();

 private:
  void MapHandlers();
  // The language library's text of a string id ("" when there is none).
  std::string Text(ui::UINT id) const;
  void SetControlTexts(std::initializer_list<std::pair<int, ui::UINT>> texts);
  void InsertColumns();
  void CreateImageLists();
  // The list's row as its columns show it; nullopt for an index outside the list.
  std::optional<DeviceRow> ListRow(int nIndex) const;
  // The row OK hands over: the selected one when exactly one is selected.
  std::optional<DeviceRow> SelectedListRow() const;
  // Control 600 resized to cx pixels wide and the link's height, left where it is.
  void SizeDeviceLink(int cx);
  // Sends the selected row's check read on SelectionLoop and gives the link to show; nullopt
  // (after string 206) when the configured ID file does not decrypt.
  std::optional<std::string> SendSelectedDeviceRead(const DeviceRow& row);
  void OnSelectionLoopStepped();
  // OK's end: the help page closed, the data saved, the dialog ended with IDOK.
  void EndWithOk();
  // What OK says when nothing was handed over: the missing language library, or string 49
  // when the store refused the values.
  void ShowHandOverFailure(HandOverOutcome outcome);

  // DeviceRowObserver: the list view follows the state's rows.
  void RowAdded(std::size_t index, const DeviceRow& row) override;
  void RowRemoved(std::size_t index) override;
  void RowsCleared() override;

  ui::ImageList RowImages;
  ui::ImageList AnimationImages;

  // --- Manual Selection (discovery_dlg_manual.cpp) ---
  // The SNMPv3 check of a printer typed in, with the credentials of the configured ID file,
  // on the selection loop (it holds the dialog until it ends): when it answers, the
  // last-selected ID file follows the configured one and the row is listed. Otherwise string
  // 206 at once (the file does not decrypt), or 211 when the read ends without an answer (the
  // last-selected file is copied back over the configured one), and no row.
  void StartManualV3Check(DeviceRow row, const std::string& strIdFilePath);
  void FinishManualV3Check(const DeviceRow& row, const std::string& strIdFilePath,
                           const std::string& strLastSelected, bool bAnswered);
  void AddManualRow(DeviceRow row);
  // Shows a language string with the error caption and the stop icon.
  void ShowManualError(ui::UINT nStringId);

  // --- Reads that hold the dialog (discovery_dlg_selection.cpp) ---
  // Disables the buttons and the list and sets ReadHoldsDialog; Release gives each control
  // back the state it had.
  void HoldDialogForRead();
  void ReleaseDialogAfterRead();
  std::vector<std::pair<int, bool>> HeldControls;

  // --- Settings hand-off (discovery_dlg_settings.cpp) ---
  // "&Advanced...": the Discovery Settings dialog on the search settings, taken back at OK
  // after the SNMPv3 rows have been checked again (on the selection loop, holding the
  // dialog meanwhile).
  void OpenSettingsDialog();
  struct SettingsHandBack {
    SearchSettings edited;        // the dialog's values, the IPv6 edits' texts as typed
    ui::UINT_PTR helpWindow = 0;  // the settings dialog's help window to close, 0: none
  };
  void RecheckV3RowsThenTakeBack(SettingsHandBack back);
  void TakeBackFromSettingsDialog(const SettingsHandBack& back);

  // --- The search (discovery_dlg_search.cpp) ---
  void DeleteAllDeviceRows();
  void BeginSearchScreen();
  void RunFirstPhase(SearchPlan plan);
  void RunSecondPhase();
  void OnSearchLoopStepped();
  void FinishSearchWhenDone();
  void InvalidateAnimation();
  void EndSearch();
  void EndSearchAfterSettle();

  DiscoveryState state_;

  // The second phase has begun: a further press of Start Discovery starts nothing.
  bool SecondPhaseBegun = false;
  // The search under way or last run. Declared before the loop, so that the loop goes first
  // and drops what is unfinished before the run it would call back into.
  std::unique_ptr<DiscoveryRun> Search;
  // On the host's clock, so that the test host's virtual clock makes its waits pass.
  snmp::RequestLoop SearchLoop;
  RequestLoopSource SearchLoopSource{SearchLoop, [this] { OnSearchLoopStepped(); }};
  // The reads of selected rows, watched while one is outstanding (host's clock as above).
  snmp::RequestLoop SelectionLoop;
  RequestLoopSource SelectionLoopSource{SelectionLoop, [this] { OnSelectionLoopStepped(); }};
};

}  // namespace ps
