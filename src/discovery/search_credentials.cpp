// The version mode and the SNMPv3 credentials of a discovery run (see search_credentials.h).
#include "discovery/search_credentials.h"

#include <utility>

#include "snmpsettings/v3_device_check.h"

namespace ps {
namespace {

void DecryptIdFile(SearchCredentials& credentials) {
  if (DecryptIdFileCredentials(credentials.IdFilePath, credentials) !=
      IdFileDecryption::kDecrypted) {
    // Whatever a failed decryption may have left in the buffers is no credential.
    credentials.Wipe();
    credentials.nAuthCode = 0;
    credentials.nPrivCode = 0;
    return;
  }
  credentials.DecryptResult = 1;
  credentials.AuthProtocol = static_cast<int>(V3AuthProtocolOf(credentials.nAuthCode));
  credentials.PrivProtocol = credentials.nPrivCode;
}

void FillSearchCredentials(int nVersionMode, std::string strIdFilePath,
                           SearchCredentials& credentials) {
  credentials.VersionMode = nVersionMode;
  credentials.IdFilePath = std::move(strIdFilePath);
  if (UsesSnmpV3(credentials.VersionMode)) DecryptIdFile(credentials);
}

}  // namespace

void ReadSearchCredentials(int nCallerCode, SearchCredentials& credentials) {
  ConfiguredSnmp configured = ReadConfiguredSnmp(nCallerCode);
  FillSearchCredentials(configured.nVersion, std::move(configured.strIdFilePath), credentials);
}

void ReadSearchCredentials(int nCallerCode, int nVersionMode, SearchCredentials& credentials) {
  FillSearchCredentials(nVersionMode, ReadConfiguredSnmp(nCallerCode).strIdFilePath, credentials);
}

void ReadSearchCredentialsFromFile(int nVersionMode, std::string strIdFilePath,
                                   SearchCredentials& credentials) {
  FillSearchCredentials(nVersionMode, std::move(strIdFilePath), credentials);
}

}  // namespace ps
