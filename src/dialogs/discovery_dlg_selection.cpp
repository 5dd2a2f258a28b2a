// CDseDiscoveryDlg's selection: a row chosen in the device list shows the printer's web
// address in the link under the list and enables OK; OK hands the selected printer over to
// the calling program (the six "Last Selected" values) and Cancel withdraws it. The engine's
// DiscoveryState does the reads and the registry work; this file is the window's part.
//
// The read that checks a selected row runs on the dialog's selection loop, so choosing rows
// never waits for a printer; OK's port read still blocks the dialog for up to its timeout
// (3 s) before it closes.
#include <memory>
#include <optional>

#include "dialogs/discovery_dlg.h"
#include "discovery/selected_device_link.h"
#include "identify/device_link.h"
#include "outside/prn_snmp.h"
#include "ui/dialog_ids/dlg15010.h"
#include "ui/list_view.h"

namespace ps {

using namespace ps::ui;
using namespace ps::ids::dlg15010;

namespace {

// The link's height in pixels, whatever its text.
constexpr int kDeviceLinkHeight = 24;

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
  const std::unique_ptr<CPrnSnmp> snmp = PrepareSelectedDeviceRead(row, CallerCode);
  if (!snmp) return std::nullopt;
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

void CDseDiscoveryDlg::OnOK() {
  const std::optional<DeviceRow> selected = SelectedListRow();
  if (!HandOverSelection(selected ? &*selected : nullptr)) return;
  CloseHelpWindow();
  Dialog::OnOK();
}

void CDseDiscoveryDlg::OnCancel() {
  WithdrawSelection();
  CloseHelpWindow();
  Dialog::OnCancel();
}

}  // namespace ps
