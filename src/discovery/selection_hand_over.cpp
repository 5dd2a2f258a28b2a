// The selection hand-over: writing the six "Last Selected" values at OK, in one transaction
// after the port read from the device (with the configured SNMPv3 credentials), and removing
// them at Cancel.
#include "discovery/selection_hand_over.h"

#include <array>
#include <vector>

#include "address/port_number.h"
#include "discovery/discovery_state.h"
#include "modules/language_library.h"
#include "snmp/prn_snmp.h"
#include "modules/string_ids.h"
#include "platform/registry_access.h"

namespace ps {
namespace {

namespace pf = ps::platform;

// A column text as a 260-byte buffer holds it.
constexpr std::size_t kColumnTextLimit = 259;

// The values OK writes from the selected row's columns, in order.
struct ColumnValue {
  const char* szName;
  // A pointer to member, so one loop can copy different columns and can also recognise a column by
  // comparing pointers.
  std::string DeviceRow::*column;
};
// The port has no entry because its text comes from the device, not from the row;
// WriteSelectedPort writes it after the read.
constexpr std::array kColumnValues = {
    ColumnValue{kLastSelectedIp, &DeviceRow::address},
    ColumnValue{kLastSelectedName, &DeviceRow::name},
    ColumnValue{kLastSelectedLocation, &DeviceRow::location},
    ColumnValue{kLastSelectedModel, &DeviceRow::model},
    ColumnValue{kLastSelectedSnmpVersion, &DeviceRow::versionText},
};

// The six values Cancel removes.
constexpr std::array kAllHandOverValues = {kLastSelectedIp,       kLastSelectedName,
                                           kLastSelectedLocation, kLastSelectedModel,
                                           kLastSelectedPort,     kLastSelectedSnmpVersion};

// A value as the hand-over stores it: the text cut to 259 bytes, with its NUL.
pf::RegValueEntry HandOverValue(const char* szName, std::string_view text) {
  std::string stored(text.substr(0, kColumnTextLimit));
  stored.push_back('\0');
  return {szName, pf::REG_SZ, std::move(stored)};
}

// The port read's credentials: the configured ID file's, when the version mode uses SNMPv3
// and the file decrypts; the component's defaults otherwise.
void GiveConfiguredCredentials(CPrnSnmp& snmp, int nCallerCode) {
  const ConfiguredSnmp configured = ReadConfiguredSnmp(nCallerCode);
  if (!UsesSnmpV3(configured.nVersion)) return;
  V3IdFileCredentials credentials;
  // With no usable cipher or a failed decryption the read simply goes on without these
  // credentials. No message appears here, unlike selecting a row, where a failed decryption shows
  // one and gives up the read.
  if (DecryptIdFileCredentials(configured.strIdFilePath, credentials) ==
      IdFileDecryption::kDecrypted) {
    PopulateV3Credentials(snmp, credentials);
  }
}

}  // namespace

std::string HandOverKeyPath(const LanguageLibrary& language) {
  // Without the check an empty base would give "\Installer", which is not empty, and the callers'
  // test for an empty path would miss it.
  const std::string strBase = language.Load(ids::kHandOverBaseKey);
  return strBase.empty() ? std::string() : strBase + "\\Installer";
}

bool WriteHandOverValues(pf::HKEY hKey, const DeviceRow& row, const char* szPort) {
  std::vector<pf::RegValueEntry> values;
  values.reserve(kColumnValues.size() + 1);
  for (const ColumnValue& value : kColumnValues) {
    values.push_back(HandOverValue(value.szName, row.*value.column));
  }
  // The device's answer is outside input: only a port number is handed on.
  values.push_back(HandOverValue(kLastSelectedPort, PortNumberText(szPort ? szPort : "")));
  return pf::RegSetKeyValuesA(hKey, nullptr, values) == pf::ERROR_SUCCESS;
}

int HandOverSnmpVersion(int rowSnmpVersion) {
  if (rowSnmpVersion == 1 || rowSnmpVersion == 3) return rowSnmpVersion;
  return 0;
}

void AimPortQuery(CPrnSnmp& snmp, const DeviceRow& row, bool bVersionWritten) {
  if (bVersionWritten) {
    if (const int nVersion = HandOverSnmpVersion(row.snmpVersion)) snmp.SetSnmpVersion(nVersion);
  }
  const std::string strAddress = row.address.substr(0, kColumnTextLimit);
  snmp.SetPduAndTimeoutAndAddress(kSelectedPortOid, 3, strAddress.c_str());
}

PendingPortRead::PendingPortRead(pf::UniqueHKEY key, DeviceRow row, std::unique_ptr<CPrnSnmp> snmp)
    : key_(std::move(key)), row_(std::move(row)), snmp_(std::move(snmp)) {}

// Defined here, where CPrnSnmp is a complete type; the header only declares it, and unique_ptr
// cannot delete an incomplete type.
PendingPortRead::~PendingPortRead() = default;

bool PendingPortRead::Finish(const char* szPort) {
  return WriteHandOverValues(key_.get(), row_, szPort);
}

HandOverOutcome DiscoveryState::BeginHandOverSelection(
    const DeviceRow* pSelectedRow, std::unique_ptr<PendingPortRead>* pPortRead) {
  pPortRead->reset();
  // Loaded again, so that a library removed since the dialog opened is noticed.
  if (!caller_->LoadLanguageAgain()) return HandOverOutcome::kNoLanguageLibrary;
  const LanguageLibrary& language = caller_->Language();
  auto snmp = std::make_unique<CPrnSnmp>();
  GiveConfiguredCredentials(*snmp, caller_->Code());

  // An empty path would name HKEY_CURRENT_USER itself: no key, nothing written.
  const std::string strKeyPath = HandOverKeyPath(language);
  if (strKeyPath.empty()) return HandOverOutcome::kHandedOver;
  pf::UniqueHKEY key = pf::CreateRegistryKey(HKEY_CURRENT_USER, strKeyPath, pf::KEY_ALL_ACCESS);
  // Nothing can be handed over: the dialog says so and stays open.
  if (!key) return HandOverOutcome::kStoreRefused;
  if (pSelectedRow == nullptr) return HandOverOutcome::kHandedOver;

  AimPortQuery(*snmp, *pSelectedRow, /*bVersionWritten=*/true);
  *pPortRead = std::make_unique<PendingPortRead>(std::move(key), *pSelectedRow, std::move(snmp));
  return HandOverOutcome::kHandedOver;
}

HandOverOutcome DiscoveryState::HandOverSelection(const DeviceRow* pSelectedRow) {
  std::unique_ptr<PendingPortRead> portRead;
  const HandOverOutcome begun = BeginHandOverSelection(pSelectedRow, &portRead);
  if (begun != HandOverOutcome::kHandedOver || !portRead) return begun;
  char szPort[CPrnSnmp::kValueBufferSize] = {};
  portRead->Snmp().SnmpGetStringValue(szPort);  // no answer leaves the text empty
  return portRead->Finish(szPort) ? HandOverOutcome::kHandedOver : HandOverOutcome::kStoreRefused;
}

DiscoveryState::WithdrawOutcome DiscoveryState::WithdrawSelection() {
  WithdrawOutcome outcome;
  outcome.idFileNotWritten = !RestoreWorkingIdFile();
  if (!caller_->LoadLanguageAgain()) {
    outcome.noLanguageLibrary = true;
    return outcome;
  }
  const std::string strKeyPath = HandOverKeyPath(caller_->Language());
  if (strKeyPath.empty()) return outcome;
  const pf::UniqueHKEY key = pf::OpenRegistryKey(HKEY_CURRENT_USER, strKeyPath, pf::KEY_WRITE);
  if (!key) return outcome;
  for (const char* szName : kAllHandOverValues) pf::RegDeleteValueA(key.get(), szName);
  return outcome;
}

}  // namespace ps
