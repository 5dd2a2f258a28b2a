// SyncIdFiles: commits or rolls back a caller's working SNMPv3 ID file against its
// last-selected copy (the two files named by CSnmpSettingsStore).
#pragma once

#include <string>

namespace ps {

enum SyncIdFilesMode : int {
  kSyncRollBack = 1,     // the last-selected copy over the working file
  kSyncCommit = 2,       // the working file over the last-selected copy
  kSyncFirstCommit = 3,  // as kSyncCommit, but only when no last-selected copy exists yet
};

// For the two files of the caller code (the callers pass the current discovery caller's).
// Copies overwrite; a copy that cannot be made (a missing source, say) leaves the target as
// it was. Any other mode does nothing.
void SyncIdFiles(int nMode, int nCallerCode);

// CopyFileA with "fail if exists" false for ID files: copies strFrom over strTo with
// platform::AtomicCopyFile, mode 0600 (ID files hold credentials), so strTo is either the old
// file or the whole new one. False, with strTo unchanged, when strFrom cannot be read or
// strTo's folder cannot be written.
bool CopyFileOver(const std::string& strFrom, const std::string& strTo);

}  // namespace ps
