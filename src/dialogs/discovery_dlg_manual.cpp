// CDseDiscoveryDlg's Manual Selection: a printer the search did not find is typed in (the
// Manual Selection dialog), refused when the list is full or already holds it, checked over
// SNMPv3 when that is the configured version, and listed as a row of its own. A manual row
// has no model and no history record.
//
// The SNMPv3 check reads the printer's name with CPrnSnmp and blocks the dialog for up to its
// timeout (3 s); it moves to the dialog's request loop with the other reads.
#include <optional>
#include <string>

#include "address/ipv6_text.h"
#include "core/module_state.h"
#include "dialogs/discovery_dlg.h"
#include "dialogs/manual_selection_dlg.h"
#include "outside/language_library.h"
#include "outside/prn_snmp.h"
#include "outside/string_ids.h"
#include "platform/ascii_case.h"
#include "snmpsettings/configured_v3_credentials.h"
#include "snmpsettings/snmp_settings_store.h"
#include "snmpsettings/v3_device_check.h"

namespace ps {

using namespace ps::ui;
using platform::MB_ICONSTOP;
using platform::MB_OK;

namespace {

constexpr const char* kNoLanguageLibrary = "Could not load language library";
constexpr std::size_t kMaxDeviceRows = 64;
constexpr int kV3CheckTimeout = 3;

// The full form of an IPv6 text shorter than the full form, when it expands; the text
// itself otherwise.
std::string FullIPv6FormOf(const std::string& strAddress) {
  char szFull[kIPv6OutputSize] = {};
  if (strAddress.size() < kIPv6FullFormLength && ExpandIPv6Text(strAddress.c_str(), szFull) != 0) {
    return szFull;
  }
  return strAddress;
}

// True when a row already lists the printer: the same name (ignoring case) and the same
// address, IPv6 addresses compared in their full form and ignoring case, others ignoring case.
bool IsListedDevice(const std::vector<DeviceRow>& rows, const std::string& strName,
                    const std::string& strAddress) {
  const bool bIPv6 = IsIPv6Text(strAddress.c_str());
  const std::string strManual = bIPv6 ? FullIPv6FormOf(strAddress) : strAddress;
  for (const DeviceRow& row : rows) {
    if (!platform::EqualsIgnoreAsciiCase(row.name, strName)) continue;
    if (bIPv6) {
      if (!IsIPv6Text(row.address.c_str())) continue;
      const std::string strRow = FullIPv6FormOf(row.address);
      if (strManual.size() == kIPv6FullFormLength && strRow.size() == kIPv6FullFormLength &&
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
  const ps::LanguageLibrary language;
  if (!language.IsLoaded()) {
    MessageBox(kNoLanguageLibrary, "", MB_OK);
    return;
  }
  const auto showError = [&](UINT nStringId) {
    MessageBox(language.Load(nStringId), language.Load(ids::kErrorCaption), MB_ICONSTOP);
  };
  if (DeviceRows.size() >= kMaxDeviceRows) {
    showError(ids::kDeviceListFull);
    return;
  }

  CManualSelectionDlg dlg(nullptr);
  dlg.IpxAvailable = IpxAvailable;
  dlg.TcpIpAvailable = TcpIpAvailable;
  dlg.IPv4Available = IPv4Available;
  dlg.IPv6Available = IPv6Available;
  if (dlg.DoModal() != platform::IDOK) return;

  if (IsListedDevice(DeviceRows, dlg.Name, dlg.Address)) {
    showError(ids::kDuplicateDevice);
    return;
  }
  const std::string strShownAddress = ShownAddressOf(dlg.Address);

  const ConfiguredSnmp configured = ReadConfiguredSnmp(CurrentCallerCode);
  const bool bV3 = configured.nVersion == kSnmpVersionV3;
  if (bV3 && !VerifyManualV3Device(strShownAddress, configured.strIdFilePath, showError)) return;

  DeviceRow row;
  row.name = dlg.Name;
  row.address = strShownAddress;
  row.versionText = language.Load(bV3 ? ids::kVersionV3 : ids::kVersionV1V2);
  row.location = dlg.Location;
  row.image = kDeviceRowImage;
  row.snmpVersion = bV3 ? 3 : 1;
  DeviceRows.push_back(std::move(row));
  if (rowObserver_ != nullptr) rowObserver_->RowAdded(DeviceRows.size() - 1, DeviceRows.back());
}

bool CDseDiscoveryDlg::VerifyManualV3Device(const std::string& strAddress,
                                            std::string strIdFilePath,
                                            const std::function<void(UINT)>& showError) {
  std::string strLastSelected = CSnmpSettingsStore(CurrentCallerCode).LastSelectedIdFile();
  V3IdFileCredentials credentials;
  if (DecryptIdFileCredentials(strIdFilePath, credentials) != IdFileDecryption::kDecrypted) {
    showError(ids::kIdFileUnreadable);
    return false;
  }
  CPrnSnmp snmp(kV3CheckOid, kV3CheckTimeout, strAddress.c_str(), 3);
  PopulateV3Credentials(snmp, credentials);
  if (IsV3CheckAnswer(snmp.SnmpGetPtrToStringValue())) {
    const bool bDiffer = CompareIdFiles(strLastSelected, strIdFilePath);
    CopyIdFile(strIdFilePath, strLastSelected, bDiffer ? 1 : 0);
    return true;
  }
  showError(ids::kV3DeviceNotAnswering);
  SameIdCredentials = 0;
  CopyIdFile(strIdFilePath, strLastSelected, 0);
  return false;
}

}  // namespace ps
