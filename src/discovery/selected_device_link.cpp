// Selecting a row of the device list: the read that checks the device can be reached with
// the configured SNMP credentials, and the web address the link under the list then shows.
// The read's answer does not change what is shown; an SNMPv3 row whose configured ID file
// does not decrypt shows a message and no link.
#include "discovery/selected_device_link.h"

#include <memory>

#include "discovery/discovery_state.h"
#include "identify/device_link.h"
#include "modules/cipher_library.h"
#include "modules/language_library.h"
#include "snmp/prn_snmp.h"
#include "modules/string_ids.h"

namespace ps {
namespace {


constexpr const char* kSysObjectIdOid = "1.3.6.1.2.1.1.2.0";

// Gives an SNMPv3 read the configured credentials. False when the version mode uses SNMPv3
// and its ID file does not decrypt; a missing cipher library or function reads without
// credentials.
bool GiveConfiguredV3Credentials(CPrnSnmp& snmp, const CallerContext& caller) {
  const ConfiguredSnmp configured = ReadConfiguredSnmp(caller.Code());
  if (!UsesSnmpV3(configured.nVersion)) return true;
  const CipherLibrary cipher(caller.Language());
  V3IdFileCredentials credentials;
  switch (DecryptIdFileCredentials(cipher, configured.strIdFilePath, credentials)) {
    case IdFileDecryption::kDecrypted:
      PopulateV3Credentials(snmp, credentials);
      return true;
    case IdFileDecryption::kNoCipher:
      return true;
    case IdFileDecryption::kFailed:
      break;
  }
  return false;
}

}  // namespace

SelectedDeviceRead PrepareSelectedDeviceRead(const DeviceRow& row, const CallerContext& caller) {
  SelectedDeviceRead read;
  read.snmp = std::make_unique<CPrnSnmp>(kSysObjectIdOid, 3, row.address.c_str(), 1);
  const int nVersion = row.snmpVersion == 1 ? 1 : 3;
  read.snmp->SetSnmpVersion(nVersion);
  if (nVersion == 3 && !GiveConfiguredV3Credentials(*read.snmp, caller)) {
    read.snmp.reset();
    read.idFileUnreadable = true;
  }
  return read;
}

std::optional<std::string> DiscoveryState::SelectedDeviceLink(const DeviceRow& row) {
  const std::unique_ptr<CPrnSnmp> snmp = PrepareSelectedDeviceRead(row, *caller_).snmp;
  if (!snmp) return std::nullopt;
  snmp->SnmpGetPtrToStringValue();  // answered or not, the link is shown
  return DeviceLinkText(row.address);
}

}  // namespace ps
