// The discovery's use of the caller's SNMPv3 ID files: the working file's credentials cached
// when the dialog opens and written back when it is cancelled, the comparison of two ID files
// that drops the rows found with SNMPv3 when the credentials changed, and the directed copy
// between the configured file and the last-selected one.
//
// Rows found with SNMPv3 are recognised by their column 2 text "V3" (language string 193,
// which is "V3" in every language).
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "discovery/discovery_state.h"
#include "outside/cipher_library.h"
#include "platform/message_box.h"
#include "snmpsettings/id_file_sync.h"
#include "snmpsettings/snmp_settings_store.h"

namespace ps {
namespace {

constexpr const char* kV3RowText = "V3";

bool FileExists(const std::string& strPath) {
  std::error_code ec;
  return std::filesystem::exists(strPath, ec);
}

void ToForwardSlashes(std::string& strPath) {
  std::replace(strPath.begin(), strPath.end(), '\\', '/');
}

// The credentials that decide whether two ID files are the same: the user name and both
// passwords (the first text and the protocol codes are not compared).
bool SameCredentials(const V3IdFileCredentials& a, const V3IdFileCredentials& b) {
  return std::strcmp(a.szUserName, b.szUserName) == 0 &&
         std::strcmp(a.szAuthPassword, b.szAuthPassword) == 0 &&
         std::strcmp(a.szPrivPassword, b.szPrivPassword) == 0;
}

}  // namespace

void DiscoveryState::CacheWorkingIdFile() {
  const CSnmpSettingsStore store(CallerCode);
  WorkingIdFilePath = store.WorkingIdFile();
  if (!FileExists(WorkingIdFilePath)) return;
  IdFileCached = 1;
  // A file that does not decrypt leaves the cache empty; the write-back at cancel then
  // fails (the cipher refuses empty codes) and says so, instead of writing an empty file.
  DecryptIdFileCredentials(WorkingIdFilePath, IdFileCache);
}

void DiscoveryState::RestoreWorkingIdFile() {
  if (IdFileCached == 0) return;
  const CipherLibrary cipher;
  const bool bEncrypted = cipher.EncryptIDFile(WorkingIdFilePath.c_str(), IdFileCache.szFirstText,
                                               IdFileCache.szUserName, IdFileCache.szAuthPassword,
                                               IdFileCache.szPrivPassword, IdFileCache.nAuthCode,
                                               IdFileCache.nPrivCode) != 0;
  if (bEncrypted) {
    SyncIdFiles(kSyncCommit, CallerCode);
  } else {
    platform::MessageBoxA(nullptr, "Unable to Generate IDFIle", "Error", platform::MB_ICONSTOP);
  }
}

bool DiscoveryState::CompareIdFiles(const std::string& strLastSelectedPath,
                                    const std::string& strConfiguredPath) {
  const CipherLibrary cipher;
  if (!FileExists(strLastSelectedPath) || !cipher.IsLoaded()) {
    SameIdCredentials = 0;
    return true;
  }
  V3IdFileCredentials lastSelected;
  V3IdFileCredentials configured;
  // Files count as the same only when both decrypt: two files that cannot be read are not
  // the same credentials.
  const bool bBothDecrypted = DecryptIdFileCredentials(cipher, strLastSelectedPath, lastSelected) ==
                                  IdFileDecryption::kDecrypted &&
                              DecryptIdFileCredentials(cipher, strConfiguredPath, configured) ==
                                  IdFileDecryption::kDecrypted;
  if (bBothDecrypted && SameCredentials(lastSelected, configured)) {
    SameIdCredentials = 1;
    return false;
  }
  // A removed row's successor moves into its index, so the same index is looked at again.
  for (std::size_t index = 0; index < DeviceRows.size();) {
    if (DeviceRows[index].versionText == kV3RowText) {
      DeviceRows.erase(DeviceRows.begin() + static_cast<std::ptrdiff_t>(index));
      if (rowObserver_ != nullptr) rowObserver_->RowRemoved(index);
    } else {
      ++index;
    }
  }
  SameIdCredentials = 0;
  return true;
}

bool DiscoveryState::CopyIdFile(std::string& strFirstPath, std::string strSecondPath,
                                int bForward) {
  if (SameIdCredentials == 1) return false;
  ToForwardSlashes(strFirstPath);
  ToForwardSlashes(strSecondPath);
  if (bForward != 0) return CopyFileOver(strFirstPath, strSecondPath);
  if (!FileExists(strSecondPath)) return false;
  return CopyFileOver(strSecondPath, strFirstPath);
}

}  // namespace ps
