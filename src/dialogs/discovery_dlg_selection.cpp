// CDseDiscoveryDlg's selection: a row chosen in the device list shows the printer's web
// address in the link under the list and enables OK; OK hands the selected printer over to
// the calling program (the six "Last Selected" values) and Cancel withdraws it. The engine's
// DiscoveryState does the reads and the registry work; this file is the window's part.
//
// The read that checks a selected row and OK's port read run on the dialog's selection loop,
// so neither choosing a row nor OK ever freezes the dialog while a printer is slow to answer.
#include <memory>
#include <optional>
#include <utility>

#include "dialogs/discovery_dlg.h"
#include "discovery/selected_device_link.h"
#include "discovery/selection_hand_over.h"
#include "identify/device_link.h"
#include "snmp/prn_snmp.h"
#include "modules/string_ids.h"
#include "snmpsettings/caller_context.h"
#include "ui/dialog_ids/dlg15010.h"
#include "ui/list_view.h"

namespace ps {

using namespace ps::ui;
using namespace ps::ids::dlg15010;

namespace {

// The link's height in pixels, whatever its text.
constexpr int kDeviceLinkHeight = 24;

// What a read that holds the dialog disables: the buttons and the list.
constexpr int kHeldForRead[] = {platform::IDOK, platform::IDCANCEL,   IDC_START_DISCOVERY,
                                IDC_ADVANCED,   IDC_MANUAL_SELECTION, IDC_DEVICE_LIST};

}  // namespace

std::optional<DeviceRow> CDseDiscoveryDlg::ListRow(int nIndex) const {
  const ListView* list = GetListView(IDC_DEVICE_LIST);
  if (list == nullptr || nIndex < 0 || nIndex >= list->GetItemCount()) return std::nullopt;
  DeviceRow row;
  row.name = list->GetItemText(nIndex, 0);
  row.address = list->GetItemText(nIndex, 1);
  row.versionText = list->GetItemText(nIndex, 2);
  row.location = list->GetItemText(nIndex, 3);
  row.model = list->GetItemText(nIndex, 4);
  // The version is the state's row's (the list follows the rows one by one), not the text
  // the list shows for it.
  const std::vector<DeviceRow>& rows = state_.DeviceRows();
  const auto index = static_cast<std::size_t>(nIndex);
  if (index < rows.size() && rows[index].address == row.address) {
    row.snmpVersion = rows[index].snmpVersion;
  }
  return row;
}

std::optional<DeviceRow> CDseDiscoveryDlg::SelectedListRow() const {
  const ListView* list = GetListView(IDC_DEVICE_LIST);
  if (list == nullptr || list->GetSelectedCount() != 1) return std::nullopt;
  return ListRow(list->GetNextItem(-1, LVNI_SELECTED));
}

void CDseDiscoveryDlg::SizeDeviceLink(int cx) {
  if (Control* link = GetDlgItem(IDC_DEVICE_LINK)) {
    link->SetWindowPos(0, 0, cx, kDeviceLinkHeight, SWP_NOMOVE | SWP_NOACTIVATE);
  }
}

void CDseDiscoveryDlg::OnDeviceListItemChanged(NotifyInfo& info) {
  info.result = 0;
  if ((info.changed & LVIF_STATE) == 0 || (info.newState & LVIS_SELECTED) == 0) {
    EnableDlgItem(platform::IDOK, FALSE);
    return;
  }
  SelectedIndex = info.item;
  const bool bUsable = SelectedIndex >= 0 && SearchInProgress == 0;
  EnableDlgItem(platform::IDOK, FALSE);
  EnableDlgItem(IDC_DEVICE_LINK, bUsable ? TRUE : FALSE);
  SizeDeviceLink(0);
  // While a search runs, OK stays disabled: the search gives the controls back when it ends.
  if (SearchInProgress != 0) return;

  if (bUsable) {
    if (const std::optional<DeviceRow> row = ListRow(SelectedIndex)) {
      const std::optional<std::string> link = SendSelectedDeviceRead(*row);
      if (!link) return;  // the ID file did not decrypt: no link, OK stays disabled
      SizeDeviceLink(GetTextExtent(*link).cx);
      SetDlgItemText(IDC_DEVICE_LINK, *link);
    }
  }
  EnableDlgItem(platform::IDOK, TRUE);
}

std::optional<std::string> CDseDiscoveryDlg::SendSelectedDeviceRead(const DeviceRow& row) {
  SelectedDeviceRead read = PrepareSelectedDeviceRead(row, state_.Caller());
  if (read.idFileUnreadable) {
    MessageBox(Text(ids::kIdFileUnreadable), "", platform::MB_ICONSTOP);
    return std::nullopt;
  }
  const std::unique_ptr<CPrnSnmp> snmp = std::move(read.snmp);
  // A read that cannot be formed (an address that does not parse) sends nothing, as the
  // blocking read does.
  if (std::optional<snmp::Request> request = snmp->PrepareRequest()) {
    SelectionLoop.Submit(std::move(*request), [](const snmp::Response&) {});
    WatchPollSource(SelectionLoopSource);
  }
  return DeviceLinkText(row.address);
}

void CDseDiscoveryDlg::OnSelectionLoopStepped() {
  if (SelectionLoop.Outstanding() == 0) UnwatchPollSource(SelectionLoopSource);
}

void CDseDiscoveryDlg::ShowHandOverFailure(HandOverOutcome outcome) {
  if (outcome == HandOverOutcome::kNoLanguageLibrary) {
    ShowLanguageLibraryMissing(*this);
  } else if (outcome == HandOverOutcome::kStoreRefused) {
    MessageBox(Text(ids::kHandOverWriteFailed), "", platform::MB_OK);
  }
}

void CDseDiscoveryDlg::OnOK() {
  if (ReadHoldsDialog != 0) return;  // pressed already: the dialog ends after the port read
  const std::optional<DeviceRow> selected = SelectedListRow();
  std::unique_ptr<PendingPortRead> portRead;
  const HandOverOutcome begun =
      state_.BeginHandOverSelection(selected ? &*selected : nullptr, &portRead);
  if (begun != HandOverOutcome::kHandedOver) {
    ShowHandOverFailure(begun);
    return;
  }
  if (!portRead) {
    EndWithOk();
    return;
  }
  std::optional<snmp::Request> request = portRead->Snmp().PrepareRequest();
  if (!request) {  // a read that cannot be sent gives no answer
    if (portRead->Finish("")) {
      EndWithOk();
    } else {
      ShowHandOverFailure(HandOverOutcome::kStoreRefused);  // the dialog stays open
    }
    return;
  }
  HoldDialogForRead();
  std::shared_ptr<PendingPortRead> pending = std::move(portRead);
  SelectionLoop.Submit(std::move(*request), [this, pending](const snmp::Response& response) {
    char szPort[CPrnSnmp::kValueBufferSize] = {};
    CPrnSnmp::CopyResponseValue(response, szPort);  // no answer leaves the text empty
    if (pending->Finish(szPort)) {
      EndWithOk();
    } else {
      ShowHandOverFailure(HandOverOutcome::kStoreRefused);
      ReleaseDialogAfterRead();  // nothing was handed over: the user may try again or cancel
    }
  });
  WatchPollSource(SelectionLoopSource);
}

void CDseDiscoveryDlg::HoldDialogForRead() {
  ReadHoldsDialog = 1;
  HeldControls.clear();
  for (int id : kHeldForRead) {
    const Control* control = GetDlgItem(id);
    HeldControls.emplace_back(id, control != nullptr && control->IsWindowEnabled());
    EnableDlgItem(id, FALSE);
  }
}

void CDseDiscoveryDlg::ReleaseDialogAfterRead() {
  for (const auto& [id, enabled] : HeldControls) EnableDlgItem(id, enabled ? TRUE : FALSE);
  HeldControls.clear();
  ReadHoldsDialog = 0;
}

void CDseDiscoveryDlg::EndWithOk() {
  CloseHelpWindow();
  Dialog::OnOK();
}

void CDseDiscoveryDlg::OnCancel() {
  if (ReadHoldsDialog != 0) return;  // a read holds the dialog: it ends or gives it back
  const DiscoveryState::WithdrawOutcome withdrawn = state_.WithdrawSelection();
  if (withdrawn.idFileNotWritten) {
    MessageBox("Unable to Generate IDFIle", "Error", platform::MB_ICONSTOP);
  }
  if (withdrawn.noLanguageLibrary) ShowLanguageLibraryMissing(*this);
  CloseHelpWindow();
  Dialog::OnCancel();
}

}  // namespace ps
