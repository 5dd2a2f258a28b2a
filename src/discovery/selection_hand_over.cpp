// The selection hand-over: writing the six "Last Selected" values at OK, with the port read
// from the device (with the configured SNMPv3 credentials), and removing them at Cancel.
#include "discovery/selection_hand_over.h"

#include <array>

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

// Writes one text value (with its NUL); a failure shows string 49.
bool WriteHandOverValue(pf::HKEY hKey, const char* szName, std::string_view text,
                        const LanguageLibrary& language) {
  const std::string strText(text.substr(0, kColumnTextLimit));
  const bool bWritten =
      pf::RegSetValueExA(hKey, szName, pf::REG_SZ,
                         reinterpret_cast<const pf::BYTE*>(strText.c_str()),
                         static_cast<pf::DWORD>(strText.size() + 1)) == pf::ERROR_SUCCESS;
  if (!bWritten) {
    const std::string strMessage = language.Load(ids::kHandOverWriteFailed);
    pf::MessageBoxA(nullptr, strMessage.c_str(), "", pf::MB_OK);
  }
  return bWritten;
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

bool WriteSelectionValues(pf::HKEY hKey, const DeviceRow& row, const LanguageLibrary& language) {
  bool bVersionWritten = false;
  for (const ColumnValue& value : kColumnValues) {
    const bool bWritten = WriteHandOverValue(hKey, value.szName, row.*value.column, language);
    if (value.column == &DeviceRow::versionText) bVersionWritten = bWritten;
  }
  return bVersionWritten;
}

void WriteSelectedPort(pf::HKEY hKey, const char* szPort, const LanguageLibrary& language) {
  WriteHandOverValue(hKey, kLastSelectedPort, szPort ? szPort : "", language);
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

PendingPortRead::PendingPortRead(const LanguageLibrary& language, pf::UniqueHKEY key,
                                 std::unique_ptr<CPrnSnmp> snmp)
    : language_(language), key_(std::move(key)), snmp_(std::move(snmp)) {}

PendingPortRead::~PendingPortRead() = default;

void PendingPortRead::Finish(const char* szPort) {
  WriteSelectedPort(key_.get(), szPort, language_);
}

bool DiscoveryState::BeginHandOverSelection(const DeviceRow* pSelectedRow,
                                            std::unique_ptr<PendingPortRead>* pPortRead) {
  pPortRead->reset();
  // Loaded again, so that a library removed since the dialog opened is noticed.
  if (!caller_->LoadLanguageAgain()) return false;  // the dialog says so
  const LanguageLibrary& language = caller_->Language();
  auto snmp = std::make_unique<CPrnSnmp>();
  GiveConfiguredCredentials(*snmp, caller_->Code());

  // An empty path would name HKEY_CURRENT_USER itself: no key, nothing written.
  const std::string strKeyPath = HandOverKeyPath(language);
  if (strKeyPath.empty()) return true;
  pf::UniqueHKEY key = pf::CreateRegistryKey(HKEY_CURRENT_USER, strKeyPath, pf::KEY_ALL_ACCESS);
  if (!key || pSelectedRow == nullptr) return true;

  const bool bVersionWritten = WriteSelectionValues(key.get(), *pSelectedRow, language);
  AimPortQuery(*snmp, *pSelectedRow, bVersionWritten);
  *pPortRead = std::make_unique<PendingPortRead>(language, std::move(key), std::move(snmp));
  return true;
}

bool DiscoveryState::HandOverSelection(const DeviceRow* pSelectedRow) {
  std::unique_ptr<PendingPortRead> portRead;
  if (!BeginHandOverSelection(pSelectedRow, &portRead)) return false;
  if (portRead) {
    char szPort[CPrnSnmp::kValueBufferSize] = {};
    portRead->Snmp().SnmpGetStringValue(szPort);  // no answer leaves the text empty
    portRead->Finish(szPort);
  }
  return true;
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
