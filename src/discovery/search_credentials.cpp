// The version mode and the SNMPv3 credentials of a discovery run (see search_credentials.h).
#include "discovery/search_credentials.h"

#include "discovery/search_plan.h"
#include "snmpsettings/v3_device_check.h"

namespace ps {
namespace {

void ReadVersionAndIdFile(int nCallerCode, SearchCredentials& credentials) {
  CSnmpSettingsStore store(nCallerCode);
  credentials.VersionMode = kSnmpVersionV1V2c;
  if (nCallerCode == kProfileFormCallerCode) {
    store.ReadProfileSettings(credentials.VersionMode, credentials.IdFilePath);
  } else {
    store.ReadRegistrySettings(credentials.VersionMode, credentials.IdFilePath);
  }
}

void DecryptIdFile(SearchCredentials& credentials) {
  const CipherLibrary cipher;
  if (cipher.DecryptFunction() == nullptr) return;
  int nAuthCode = 0;
  int nPrivCode = 0;
  credentials.DecryptResult = cipher.DecryptIDFile(
      credentials.IdFilePath.c_str(), credentials.szFirstText, credentials.szUserName,
      credentials.szAuthPassword, credentials.szPrivPassword, &nAuthCode, &nPrivCode);
  if (credentials.DecryptResult == 0) {
    // Whatever a failed decryption may have left in the buffers is no credential.
    credentials.Wipe();
    return;
  }
  credentials.AuthProtocol = static_cast<int>(V3AuthProtocolOf(nAuthCode));
  credentials.PrivProtocol = nPrivCode;
}

}  // namespace

void ReadSearchCredentials(int nCallerCode, SearchCredentials& credentials) {
  ReadVersionAndIdFile(nCallerCode, credentials);
  if (RunsVersion3(credentials.VersionMode)) DecryptIdFile(credentials);
}

}  // namespace ps
