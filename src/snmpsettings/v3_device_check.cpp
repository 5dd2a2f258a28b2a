// CheckV3Device: decrypts an ID file and reads one object of the device over SNMPv3 with its
// credentials. The decrypted texts are wiped as soon as the request is done.
#include "snmpsettings/v3_device_check.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "outside/cipher_library.h"
#include "outside/language_library.h"
#include "outside/prn_snmp.h"
#include "snmpsettings/id_file_texts.h"
#include "snmpsettings/snmp_settings_store.h"

namespace ps {

namespace {

// Buffers for the ID file's texts, wiped when they go.
struct DecryptedIdFile : WipedIdFileTexts<260> {
  int nAuthCode = 0;
  int nPrivCode = 0;
};

bool Decrypt(const std::string& strIdFile, DecryptedIdFile& texts) {
  const LanguageLibrary language;
  const CipherLibrary cipher(language);
  if (!cipher.IsLoaded()) return false;
  return cipher.DecryptIDFile(strIdFile.c_str(), texts.szFirstText, texts.szUserName,
                              texts.szAuthPassword, texts.szPrivPassword, &texts.nAuthCode,
                              &texts.nPrivCode) != 0;
}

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

bool CheckV3DeviceWithIdFile(const std::string& strIdFile, std::string_view strAddress) {
  std::error_code ec;
  if (!std::filesystem::exists(strIdFile, ec)) return false;
  DecryptedIdFile texts;
  if (!Decrypt(strIdFile, texts)) return false;

  // Privacy code 2 (DES) asks for authentication and privacy (level 3), else level 2.
  const long nAuthProtocol = V3AuthProtocolOf(texts.nAuthCode);
  const int nSecurityLevel = texts.nPrivCode == 2 ? 3 : 2;
  const std::string strAddressText(strAddress);
  CPrnSnmp snmp(kV3CheckOid, 3, strAddressText.c_str(), 3);
  snmp.PopulateV3Parameters("", texts.szPrivPassword, texts.szUserName, texts.szAuthPassword,
                            texts.szFirstText, "", 3, nSecurityLevel, 1, nAuthProtocol,
                            texts.nPrivCode);
  const char* szValue = snmp.SnmpGetPtrToStringValue();
  return szValue != nullptr && IsAsciiLetterOrDigit(szValue[0]);
}

bool CSnmpSettingsStore::CheckV3Device(std::string_view strAddress) const {
  return CheckV3DeviceWithIdFile(WorkingIdFile(), strAddress);
}

}  // namespace ps
