// SyncIdFiles: the copies between a caller's working ID file and its last-selected copy, and
// the whole-file copy they and the SNMP settings dialog use.
#include "snmpsettings/id_file_sync.h"

#include <filesystem>
#include <system_error>

#include "platform/atomic_file.h"
#include "snmpsettings/snmp_settings_store.h"

namespace ps {

bool CopyFileOver(const std::string& strFrom, const std::string& strTo) {
  return platform::AtomicCopyFile(strFrom, strTo, 0600);  // ID files hold credentials
}

void SyncIdFiles(int nMode, int nCallerCode) {
  const CSnmpSettingsStore store(nCallerCode);
  const std::string strWorking = store.WorkingIdFile();
  const std::string strLastSelected = store.LastSelectedIdFile();
  switch (nMode) {
    case kSyncRollBack:
      CopyFileOver(strLastSelected, strWorking);
      break;
    case kSyncCommit:
      CopyFileOver(strWorking, strLastSelected);
      break;
    case kSyncFirstCommit: {
      std::error_code ec;
      if (!std::filesystem::exists(strLastSelected, ec) && !ec) {
        CopyFileOver(strWorking, strLastSelected);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace ps
