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
#include "modules/cipher_library.h"
#include "snmpsettings/id_file_sync.h"
#include "snmpsettings/snmp_settings_store.h"

namespace ps {
namespace {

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
  const CSnmpSettingsStore store(caller_->Code());
  workingIdFilePath_ = store.WorkingIdFile();
  if (!FileExists(workingIdFilePath_)) return;
  idFileCached_ = 1;
  // A file that does not decrypt leaves the cache empty; the write-back at cancel then
  // fails (the cipher refuses empty codes) and says so, instead of writing an empty file.
  DecryptIdFileCredentials(workingIdFilePath_, idFileCache_);
}

bool DiscoveryState::RestoreWorkingIdFile() {
  if (idFileCached_ == 0) return true;
  const CipherLibrary cipher;
  const bool bEncrypted = cipher.EncryptIDFile(workingIdFilePath_.c_str(), idFileCache_.szFirstText,
                                               idFileCache_.szUserName, idFileCache_.szAuthPassword,
                                               idFileCache_.szPrivPassword, idFileCache_.nAuthCode,
                                               idFileCache_.nPrivCode) != 0;
  if (bEncrypted) SyncIdFiles(kSyncCommit, caller_->Code());
  return bEncrypted;
}

bool DiscoveryState::CompareIdFiles(const std::string& strLastSelectedPath,
                                    const std::string& strConfiguredPath) {
  const CipherLibrary cipher;
  if (!FileExists(strLastSelectedPath) || !cipher.IsLoaded()) {
    sameIdCredentials_ = 0;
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
    sameIdCredentials_ = 1;
    return false;
  }
  // A removed row's successor moves into its index, so the same index is looked at again.
  for (std::size_t index = 0; index < deviceRows_.size();) {
    if (deviceRows_[index].snmpVersion == 3) {
      deviceRows_.erase(deviceRows_.begin() + static_cast<std::ptrdiff_t>(index));
      if (rowObserver_ != nullptr) rowObserver_->RowRemoved(index);
    } else {
      ++index;
    }
  }
  sameIdCredentials_ = 0;
  return true;
}

bool DiscoveryState::CopyIdFile(std::string& strFirstPath, std::string strSecondPath,
                                int bForward) {
  if (sameIdCredentials_ == 1) return false;
  ToForwardSlashes(strFirstPath);
  ToForwardSlashes(strSecondPath);
  if (bForward != 0) return CopyFileOver(strFirstPath, strSecondPath);
  if (!FileExists(strSecondPath)) return false;
  return CopyFileOver(strSecondPath, strFirstPath);
}

}  // namespace ps
