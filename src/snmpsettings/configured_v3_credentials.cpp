// Reading a caller's SNMP settings for a discovery step, and decrypting an ID file into the
// credentials the SNMP component is given.
#include "snmpsettings/configured_v3_credentials.h"

#include "modules/cipher_library.h"
#include "snmp/prn_snmp.h"
#include "snmpsettings/v3_device_check.h"

namespace ps {

ConfiguredSnmp ReadConfiguredSnmp(int nCallerCode) {
  CSnmpSettingsStore store(nCallerCode);
  ConfiguredSnmp configured;
  // The caller code picks the storage form, but both reads are handed the same two fields, which
  // start as kSnmpVersionV1V2c and an empty path.
  if (nCallerCode == kProfileFormCallerCode) {
    store.ReadProfileSettings(configured.nVersion, configured.strIdFilePath);
  } else {
    store.ReadRegistrySettings(configured.nVersion, configured.strIdFilePath);
  }
  return configured;
}

bool UsesSnmpV3(int nVersion) { return nVersion == kSnmpVersionV3 || nVersion == kSnmpVersionBoth; }

IdFileDecryption DecryptIdFileCredentials(const CipherLibrary& cipher, const std::string& strIdFile,
                                          V3IdFileCredentials& credentials) {
  // Checked before the call so that a missing cipher is told apart from a file that does not
  // decrypt; credentials stay untouched in this case.
  if (cipher.DecryptFunction() == nullptr) return IdFileDecryption::kNoCipher;
  const unsigned char bDecrypted =
      cipher.DecryptIDFile(strIdFile.c_str(), credentials.szFirstText, credentials.szUserName,
                           credentials.szAuthPassword, credentials.szPrivPassword,
                           &credentials.nAuthCode, &credentials.nPrivCode);
  return bDecrypted != 0 ? IdFileDecryption::kDecrypted : IdFileDecryption::kFailed;
}

IdFileDecryption DecryptIdFileCredentials(const std::string& strIdFile,
                                          V3IdFileCredentials& credentials) {
  // The library object lives only for this call. The results stay valid afterwards because they
  // lie in the caller's own buffers.
  const CipherLibrary cipher;
  return DecryptIdFileCredentials(cipher, strIdFile, credentials);
}

void PopulateV3Credentials(CPrnSnmp& snmp, const V3IdFileCredentials& credentials) {
  // Privacy code 2 gives level 3; any other code, 0 included, gives level 2.
  const int nSecurityLevel = credentials.nPrivCode == 2 ? 3 : 2;
  // The texts are all plain strings, so the compiler would not notice a swap. The privacy password
  // comes first here but last in DecryptIDFile. Only the authentication code is translated; the
  // privacy code passes unchanged.
  snmp.PopulateV3Parameters("", credentials.szPrivPassword, credentials.szUserName,
                            credentials.szAuthPassword, credentials.szFirstText, "", 3,
                            nSecurityLevel, 1, V3AuthProtocolOf(credentials.nAuthCode),
                            credentials.nPrivCode);
}

}  // namespace ps
