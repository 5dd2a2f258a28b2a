// CDseDiscoveryDlg's Manual Selection: a printer the search did not find is typed in (the
// Manual Selection dialog), refused when the list is full or already holds it, checked over
// SNMPv3 when that is the configured version, and listed as a row of its own. A manual row
// has no model and no history record.
//
// The SNMPv3 check reads the printer's name on the dialog's selection loop; the dialog keeps
// painting but holds its buttons and list until the read ends (at most 3 s).
#include <optional>
#include <string>

#include "address/ipv6_text.h"
#include "address/ipv6_zone.h"
#include "caller/module_state.h"
#include "dialogs/discovery_dlg.h"
#include "dialogs/manual_selection_dlg.h"
#include "modules/language_library.h"
#include "snmp/prn_snmp.h"
#include "modules/string_ids.h"
#include "platform/ascii_case.h"
#include "snmpsettings/caller_context.h"
#include "snmpsettings/configured_v3_credentials.h"
#include "snmpsettings/snmp_settings_store.h"
#include "snmpsettings/v3_device_check.h"

namespace ps {

using namespace ps::ui;
using platform::MB_ICONSTOP;
using platform::MB_OK;

namespace {

constexpr std::size_t kMaxDeviceRows = 64;
constexpr int kV3CheckTimeout = 3;

// The full form of an IPv6 text shorter than the full form, when it expands; the text
// itself otherwise. The "%interface" of a link-local address stays after its full form.
std::string FullIPv6FormOf(const std::string& strAddress) {
  const IPv6ZoneSplit split = SplitIPv6Zone(strAddress);
  const std::string strBare(split.address);
  char szFull[kIPv6OutputSize] = {};
  if (strBare.size() < kIPv6FullFormLength && ExpandIPv6Text(strBare.c_str(), szFull) != 0) {
    return split.zone ? szFull + ("%" + std::string(*split.zone)) : std::string(szFull);
  }
  return strAddress;
}

bool IsFullIPv6Form(const std::string& strAddress) {
  return SplitIPv6Zone(strAddress).address.size() == kIPv6FullFormLength;
}

// True when a row already lists the printer: the same name (ignoring case) and the same
// address, IPv6 addresses compared in their full form and ignoring case (with their interface,
// if any), others ignoring case.
bool IsListedDevice(const std::vector<DeviceRow>& rows, const std::string& strName,
                    const std::string& strAddress) {
  const bool bIPv6 = IsIPv6Text(strAddress.c_str());
  const std::string strManual = bIPv6 ? FullIPv6FormOf(strAddress) : strAddress;
  for (const DeviceRow& row : rows) {
    if (!platform::EqualsIgnoreAsciiCase(row.name, strName)) continue;
    if (bIPv6) {
      if (!IsIPv6Text(row.address.c_str())) continue;
      const std::string strRow = FullIPv6FormOf(row.address);
      if (IsFullIPv6Form(strManual) && IsFullIPv6Form(strRow) &&
          platform::EqualsIgnoreAsciiCase(strManual, strRow)) {
        return true;
      }
    } else if (platform::EqualsIgnoreAsciiCase(row.address, strAddress)) {
      return true;
    }
  }
  return false;
}

// The address as its row shows it: an IPv6 address compressed from its full form.
std::string ShownAddressOf(const std::string& strAddress) {
  if (!IsIPv6Text(strAddress.c_str())) return strAddress;
  char szShort[kIPv6OutputSize] = {};
  const std::string strFull = FullIPv6FormOf(strAddress);
  return CompressIPv6Text(strFull.c_str(), szShort) != 0 ? std::string(szShort) : strAddress;
}

}  // namespace

void CDseDiscoveryDlg::OnManualSelection() {
  if (!state_.LoadLanguageLibraryAgain()) {
    ShowLanguageLibraryMissing(*this);
    return;
  }
  if (state_.DeviceRows().size() >= kMaxDeviceRows) {
    ShowManualError(ids::kDeviceListFull);
    return;
  }

  CManualSelectionDlg dlg(nullptr);
  dlg.Available = state_.Transports();
  dlg.SetNetworkInfo(&state_.Network());
  if (dlg.DoModal() != platform::IDOK) return;

  if (IsListedDevice(state_.DeviceRows(), dlg.Name, dlg.Address)) {
    ShowManualError(ids::kDuplicateDevice);
    return;
  }
  const ConfiguredSnmp configured = ReadConfiguredSnmp(CallerContext::SnmpSettingsCaller());
  const bool bV3 = configured.nVersion == kSnmpVersionV3;

  DeviceRow row;
  row.name = dlg.Name;
  row.address = ShownAddressOf(dlg.Address);
  row.versionText = state_.Caller().Language().Load(bV3 ? ids::kVersionV3 : ids::kVersionV1V2);
  row.location = dlg.Location;
  row.image = kDeviceRowImage;
  row.snmpVersion = bV3 ? 3 : 1;
  if (bV3) {
    StartManualV3Check(std::move(row), configured.strIdFilePath);
  } else {
    AddManualRow(std::move(row));
  }
}

void CDseDiscoveryDlg::AddManualRow(DeviceRow row) {
  state_.AppendDeviceRow(std::move(row));
}

void CDseDiscoveryDlg::ShowManualError(UINT nStringId) {
  const LanguageLibrary& language = state_.Caller().Language();
  MessageBox(language.Load(nStringId), language.Load(ids::kErrorCaption), MB_ICONSTOP);
}

void CDseDiscoveryDlg::StartManualV3Check(DeviceRow row, const std::string& strIdFilePath) {
  std::string strLastSelected = CSnmpSettingsStore(CallerContext::SnmpSettingsCaller()).LastSelectedIdFile();
  V3IdFileCredentials credentials;
  if (DecryptIdFileCredentials(strIdFilePath, credentials) != IdFileDecryption::kDecrypted) {
    ShowManualError(ids::kIdFileUnreadable);
    return;
  }
  CPrnSnmp snmp(kV3CheckOid, kV3CheckTimeout, row.address.c_str(), 3);
  PopulateV3Credentials(snmp, credentials);
  std::optional<snmp::Request> request = snmp.PrepareRequest();
  if (!request) {  // a read that cannot be sent gives no answer
    FinishManualV3Check(row, strIdFilePath, strLastSelected, false);
    return;
  }
  HoldDialogForRead();
  SelectionLoop.Submit(std::move(*request), [this, row = std::move(row), strIdFilePath,
                                             strLastSelected](const snmp::Response& response) {
    char szValue[CPrnSnmp::kValueBufferSize] = {};
    const bool bAnswered = CPrnSnmp::CopyResponseValue(response, szValue) == CPrnSnmp::kSuccess &&
                           IsV3CheckAnswer(szValue);
    ReleaseDialogAfterRead();
    FinishManualV3Check(row, strIdFilePath, strLastSelected, bAnswered);
  });
  WatchPollSource(SelectionLoopSource);
}

void CDseDiscoveryDlg::FinishManualV3Check(const DeviceRow& row, const std::string& strIdFilePath,
                                           const std::string& strLastSelected, bool bAnswered) {
  std::string strConfigured = strIdFilePath;  // CopyIdFile takes it as a buffer
  if (bAnswered) {
    const bool bDiffer = state_.CompareIdFiles(strLastSelected, strConfigured);
    state_.CopyIdFile(strConfigured, strLastSelected, bDiffer ? 1 : 0);
    AddManualRow(row);
    return;
  }
  ShowManualError(ids::kV3DeviceNotAnswering);
  state_.SetSameIdCredentials(0);
  state_.CopyIdFile(strConfigured, strLastSelected, 0);
}

}  // namespace ps
