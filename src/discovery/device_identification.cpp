// DiscoveryState's device identification: the reads of identify/device_identification.h for
// one found address, and the row that an accepted device (or a printer added by hand) gets in
// the device list, with its history record.
#include <string>

#include "discovery/device_list_texts.h"
#include "discovery/discovery_state.h"
#include "discovery/run_inputs.h"
#include "identify/device_identification.h"
#include "identify/identify_timeout.h"
#include "modules/language_library.h"
#include "modules/string_ids.h"

namespace ps {
namespace {

// A history record holds the address in a 260-byte field.
constexpr std::size_t kHistoryAddressChars = 259;

std::string TextOf(const char* szText) { return szText != nullptr ? szText : ""; }

}  // namespace

bool DiscoveryState::IdentifyDevice(const char* szAddress, int nVersion, bool bIdFileOk,
                                    const char* szFirstString, const char* szUserName,
                                    const char* szAuthPassword, const char* szPrivPassword,
                                    long lAuthProtocol, long lPrivacyCode) {
  if (Language() == nullptr) return false;
  const IdentifyCredentials credentials{bIdFileOk,      szFirstString, szUserName,  szAuthPassword,
                                        szPrivPassword, lAuthProtocol, lPrivacyCode};
  const std::optional<DeviceIdentity> identity = ReadDeviceIdentity(
      szAddress, nVersion, credentials, ReadIdentifyTimeoutSeconds(Language(), caller_->Code()),
      LoadQV7720ModelNames(Language()), SelectedFamilies());
  if (identity) AddIdentifiedDeviceRow(szAddress, nVersion, *identity);
  return true;
}

FamilySelection DiscoveryState::SelectedFamilies() const {
  return SelectedFamiliesOf(settings_);
}

void DiscoveryState::AddIdentifiedDeviceRow(const char* szAddress, int nVersion,
                                            const DeviceIdentity& identity) {
  // The system name fills the model column. The row carries the version the reads used, so
  // that a device found with both versions configured (13) shows the SNMPv3 text.
  AddDeviceRow(identity.name.c_str(), szAddress, identity.location.c_str(),
               identity.systemName.c_str(), 0, IdentifySnmpVersionOf(nVersion).value_or(0));
}

bool DiscoveryState::AddDeviceRow(const char* szName, const char* szAddress, const char* szLocation,
                                  const char* szModel, int nHighlight, int nSnmpVersion) {
  if (Language() == nullptr) return false;
  char szV3[256] = {};
  platform::LoadStringA(Language(), ids::kVersionV3, szV3, sizeof szV3);

  DeviceRow row;
  row.name = TextOf(szName);
  row.address = DeviceListAddressText(szAddress);
  row.versionText = DeviceListVersionText(nSnmpVersion, szV3);
  row.location = TextOf(szLocation);
  row.model = TextOf(szModel);
  row.image = nHighlight != 0 ? kDeviceRowHighlightImage : kDeviceRowImage;
  row.snmpVersion = nSnmpVersion == 1 || nSnmpVersion == 3 ? nSnmpVersion : 0;
  deviceRows_.push_back(row);
  if (rowObserver_ != nullptr) rowObserver_->RowAdded(deviceRows_.size() - 1, deviceRows_.back());

  if (IsHistoryAddress(row.address)) {
    discoveredAddresses_.push_back(HistoryRecord{-1, row.address.substr(0, kHistoryAddressChars)});
  }
  return true;
}

}  // namespace ps
