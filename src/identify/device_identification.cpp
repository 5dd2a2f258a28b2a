// The identification's decisions, its reads over a DeviceReader, and the blocking reader over
// CPrnSnmp.
#include "identify/device_identification.h"

#include <array>

#include "identify/device_oids.h"
#include "outside/prn_snmp.h"
#include "outside/string_ids.h"
#include "snmpsettings/snmp_settings_store.h"

namespace ps {
namespace {

// Security model USM, and the reserved argument every caller passes as 1.
constexpr int kSecurityModelUsm = 3;
constexpr int kReservedArgument = 1;

std::string LoadText(platform::HMODULE languageLibrary, platform::UINT id) {
  char szText[256] = {};
  platform::LoadStringA(languageLibrary, id, szText, sizeof szText);
  return szText;
}

// Reads through one CPrnSnmp, each GET into a zero-filled 260-byte buffer.
class PrnSnmpReader : public DeviceReader {
 public:
  explicit PrnSnmpReader(CPrnSnmp& snmp) : snmp_(snmp) {}

  std::optional<std::string> Get(const char* szOid) override {
    std::array<char, CPrnSnmp::kValueBufferSize> szValue{};
    snmp_.FormPduWithOid(szOid);
    if (snmp_.SnmpGetStringValue(szValue.data()) != CPrnSnmp::kSuccess) return std::nullopt;
    return std::string(szValue.data());
  }

 private:
  CPrnSnmp& snmp_;
};

// Sets the version and, for SNMPv3, the credentials; false when nothing may be sent.
bool SetVersionAndCredentials(CPrnSnmp& snmp, int nVersion,
                              const IdentifyCredentials& credentials) {
  const std::optional<int> version = IdentifySnmpVersionOf(nVersion);
  if (!version) return false;
  snmp.SetSnmpVersion(*version);
  if (*version == kSnmpVersionV1V2c) return true;
  if (!credentials.idFileOk) return false;
  snmp.PopulateV3Parameters("", credentials.privPassword, credentials.userName,
                            credentials.authPassword, credentials.firstString, "",
                            kSecurityModelUsm, IdentifySecurityLevelOf(credentials.privacyCode),
                            kReservedArgument, credentials.authProtocol, credentials.privacyCode);
  return true;
}

}  // namespace

std::optional<int> IdentifySnmpVersionOf(int nVersion) {
  switch (nVersion) {
    case kSnmpVersionV1V2c:
      return kSnmpVersionV1V2c;
    case kSnmpVersionV3:
    case kSnmpVersionBoth:
      return kSnmpVersionV3;
    default:
      return std::nullopt;
  }
}

int IdentifySecurityLevelOf(long lPrivacyCode) { return lPrivacyCode == 2 ? 3 : 2; }

std::string NameObjectOid(NameObject nameObject) {
  std::string oid = kControllerNameOid;
  if (nameObject == NameObject::WithSuffix) oid += ".1";
  return oid;
}

std::array<std::string, 3> DescriptiveOidsOf(const DeviceClass& deviceClass) {
  return {NameObjectOid(deviceClass.nameObject), kSysNameOid, kControllerLocationOid};
}

std::optional<DeviceClass> AcceptedClass(const std::optional<DeviceClass>& deviceClass,
                                         const FamilySelection& selection) {
  if (!deviceClass || !selection.IsSelected(deviceClass->family)) return std::nullopt;
  return deviceClass;
}

QV7720ModelNames LoadQV7720ModelNames(platform::HMODULE languageLibrary) {
  return {LoadText(languageLibrary, ids::kQV7720ModelName),
          LoadText(languageLibrary, ids::kQV7720OtherModelName)};
}

std::optional<DeviceIdentity> IdentifyWithReader(DeviceReader& reader,
                                                 const QV7720ModelNames& qv7720Names,
                                                 const FamilySelection& selection) {
  const std::optional<std::string> sysObjectId = reader.Get(kSysObjectIdOid);
  if (!sysObjectId) return std::nullopt;
  std::optional<std::string> controllerModel;
  if (NeedsControllerModel(*sysObjectId)) controllerModel = reader.Get(kControllerModelOid);
  const std::optional<DeviceClass> accepted =
      AcceptedClass(ClassifyDevice(*sysObjectId, controllerModel, qv7720Names), selection);
  if (!accepted) return std::nullopt;

  const std::array<std::string, 3> oids = DescriptiveOidsOf(*accepted);
  DeviceIdentity identity;
  std::string* const fields[] = {&identity.name, &identity.systemName, &identity.location};
  for (std::size_t i = 0; i < oids.size(); ++i) {
    if (std::optional<std::string> value = reader.Get(oids[i].c_str())) *fields[i] = *value;
  }
  return identity;
}

std::optional<DeviceIdentity> ReadDeviceIdentity(const char* szAddress, int nVersion,
                                                 const IdentifyCredentials& credentials,
                                                 int nTimeoutSeconds,
                                                 const QV7720ModelNames& qv7720Names,
                                                 const FamilySelection& selection) {
  CPrnSnmp snmp;
  if (!SetVersionAndCredentials(snmp, nVersion, credentials)) return std::nullopt;
  snmp.SetIPOrIPXAddress(szAddress);
  snmp.SetTimeOut(nTimeoutSeconds);
  PrnSnmpReader reader(snmp);
  return IdentifyWithReader(reader, qv7720Names, selection);
}

}  // namespace ps
