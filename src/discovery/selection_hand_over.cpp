// The selection hand-over: writing the six "Last Selected" values at OK, in one transaction
// after the port read from the device (with the configured SNMPv3 credentials), and removing
// them at Cancel.
#include "discovery/selection_hand_over.h"

#include <array>
#include <vector>

#include "address/port_number.h"
#include "discovery/discovery_state.h"
#include "outside/language_library.h"
#include "outside/prn_snmp.h"
#include "outside/string_ids.h"
#include "platform/message_box.h"
#include "platform/registry_access.h"

namespace ps {
namespace {

namespace pf = ps::platform;

// A column text as a 260-byte buffer holds it.
constexpr std::size_t kColumnTextLimit = 259;

// The values OK writes from the selected row's columns, in order.
struct ColumnValue {
  const char* szName;
  std::string DeviceRow::*column;
};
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

void ShowHandOverWriteFailed(const LanguageLibrary& language) {
  const std::string strMessage = language.Load(ids::kHandOverWriteFailed);
  pf::MessageBoxA(nullptr, strMessage.c_str(), "", pf::MB_OK);
}

// The port read's credentials: the configured ID file's, when the version mode uses SNMPv3
// and the file decrypts; the component's defaults otherwise.
void GiveConfiguredCredentials(CPrnSnmp& snmp, int nCallerCode) {
  const ConfiguredSnmp configured = ReadConfiguredSnmp(nCallerCode);
  if (!UsesSnmpV3(configured.nVersion)) return;
  V3IdFileCredentials credentials;
  if (DecryptIdFileCredentials(configured.strIdFilePath, credentials) ==
      IdFileDecryption::kDecrypted) {
    PopulateV3Credentials(snmp, credentials);
  }
}

}  // namespace

std::string HandOverKeyPath(const LanguageLibrary& language) {
  const std::string strBase = language.Load(ids::kHandOverBaseKey);
  return strBase.empty() ? std::string() : strBase + "\\Installer";
}

bool WriteHandOverValues(pf::HKEY hKey, const DeviceRow& row, const char* szPort,
                         const LanguageLibrary& language) {
  std::vector<pf::RegValueEntry> values;
  values.reserve(kColumnValues.size() + 1);
  for (const ColumnValue& value : kColumnValues) {
    values.push_back(HandOverValue(value.szName, row.*value.column));
  }
  // The device's answer is outside input: only a port number is handed on.
  values.push_back(HandOverValue(kLastSelectedPort, PortNumberText(szPort ? szPort : "")));
  if (pf::RegSetKeyValuesA(hKey, nullptr, values) != pf::ERROR_SUCCESS) {
    ShowHandOverWriteFailed(language);
    return false;
  }
  return true;
}

int HandOverSnmpVersion(std::string_view versionText) {
  if (versionText == "V1/V2") return 1;
  if (versionText == "V3") return 3;
  return 0;
}

void AimPortQuery(CPrnSnmp& snmp, const DeviceRow& row, bool bVersionWritten) {
  if (bVersionWritten) {
    if (const int nVersion = HandOverSnmpVersion(row.versionText)) snmp.SetSnmpVersion(nVersion);
  }
  const std::string strAddress = row.address.substr(0, kColumnTextLimit);
  snmp.SetPduAndTimeoutAndAddress(kSelectedPortOid, 3, strAddress.c_str());
}

PendingPortRead::PendingPortRead(ps::LanguageLibrary language, pf::UniqueHKEY key, DeviceRow row,
                                 std::unique_ptr<CPrnSnmp> snmp)
    : language_(std::move(language)),
      key_(std::move(key)),
      row_(std::move(row)),
      snmp_(std::move(snmp)) {}

PendingPortRead::~PendingPortRead() = default;

bool PendingPortRead::Finish(const char* szPort) {
  return WriteHandOverValues(key_.get(), row_, szPort, language_);
}

bool DiscoveryState::BeginHandOverSelection(const DeviceRow* pSelectedRow,
                                            std::unique_ptr<PendingPortRead>* pPortRead) {
  pPortRead->reset();
  ps::LanguageLibrary language;
  if (!language.IsLoaded()) {
    pf::MessageBoxA(nullptr, ps::LanguageLibrary::kMissingMessage, "", pf::MB_OK);
    return false;
  }
  auto snmp = std::make_unique<CPrnSnmp>();
  GiveConfiguredCredentials(*snmp, CallerCode);

  // An empty path would name HKEY_CURRENT_USER itself: no key, nothing written.
  const std::string strKeyPath = HandOverKeyPath(language);
  if (strKeyPath.empty()) return true;
  pf::UniqueHKEY key = pf::CreateRegistryKey(HKEY_CURRENT_USER, strKeyPath, pf::KEY_ALL_ACCESS);
  if (!key) {
    // Nothing can be handed over: the user hears so, and the dialog stays open.
    ShowHandOverWriteFailed(language);
    return false;
  }
  if (pSelectedRow == nullptr) return true;

  AimPortQuery(*snmp, *pSelectedRow, /*bVersionWritten=*/true);
  *pPortRead = std::make_unique<PendingPortRead>(std::move(language), std::move(key),
                                                 *pSelectedRow, std::move(snmp));
  return true;
}

bool DiscoveryState::HandOverSelection(const DeviceRow* pSelectedRow) {
  std::unique_ptr<PendingPortRead> portRead;
  if (!BeginHandOverSelection(pSelectedRow, &portRead)) return false;
  if (portRead) {
    char szPort[CPrnSnmp::kValueBufferSize] = {};
    portRead->Snmp().SnmpGetStringValue(szPort);  // no answer leaves the text empty
    return portRead->Finish(szPort);
  }
  return true;
}

void DiscoveryState::WithdrawSelection() {
  RestoreWorkingIdFile();
  const ps::LanguageLibrary language;
  if (!language.IsLoaded()) {
    pf::MessageBoxA(nullptr, ps::LanguageLibrary::kMissingMessage, "", pf::MB_OK);
    return;
  }
  const std::string strKeyPath = HandOverKeyPath(language);
  if (strKeyPath.empty()) return;
  const pf::UniqueHKEY key = pf::OpenRegistryKey(HKEY_CURRENT_USER, strKeyPath, pf::KEY_WRITE);
  if (!key) return;
  for (const char* szName : kAllHandOverValues) pf::RegDeleteValueA(key.get(), szName);
}

}  // namespace ps
