// CheckV3Device: decrypts an ID file and reads one object of the device over SNMPv3 with its
// credentials. The decrypted texts are wiped as soon as the request is done.
#include "snmpsettings/v3_device_check.h"

#include <filesystem>
#include <system_error>

#include "outside/prn_snmp.h"
#include "snmpsettings/configured_v3_credentials.h"
#include "snmpsettings/snmp_settings_store.h"

namespace ps {

namespace {

bool IsAsciiLetterOrDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

long V3AuthProtocolOf(int nIdFileAuthCode) {
  switch (nIdFileAuthCode) {
    case 1:
      return 2;
    case 2:
      return 3;
    default:
      return nIdFileAuthCode;
  }
}

bool IsV3CheckAnswer(const char* szValue) {
  return szValue != nullptr && IsAsciiLetterOrDigit(szValue[0]);
}

bool CheckV3DeviceWithIdFile(const std::string& strIdFile, std::string_view strAddress) {
  std::error_code ec;
  if (!std::filesystem::exists(strIdFile, ec)) return false;
  V3IdFileCredentials credentials;
  if (DecryptIdFileCredentials(strIdFile, credentials) != IdFileDecryption::kDecrypted) {
    return false;
  }
  const std::string strAddressText(strAddress);
  CPrnSnmp snmp(kV3CheckOid, 3, strAddressText.c_str(), 3);
  PopulateV3Credentials(snmp, credentials);
  const char* szValue = snmp.SnmpGetPtrToStringValue();
  return IsV3CheckAnswer(szValue);
}

bool CSnmpSettingsStore::CheckV3Device(std::string_view strAddress) const {
  return CheckV3DeviceWithIdFile(WorkingIdFile(), strAddress);
}

}  // namespace ps
