// SyncIdFiles: the copies between a caller's working ID file and its last-selected copy, and
// the whole-file copy they and the SNMP settings dialog use.
#include "snmpsettings/id_file_sync.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "snmpsettings/snmp_settings_store.h"

namespace ps {

namespace {

// Owns a file descriptor.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and reports whether the close succeeded (a late write error shows here).
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const char* pData, std::size_t nSize) {
  while (nSize > 0) {
    const ssize_t nWritten = ::write(fd, pData, nSize);
    if (nWritten < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    pData += nWritten;
    nSize -= static_cast<std::size_t>(nWritten);
  }
  return true;
}

bool CopyContents(int fdFrom, int fdTo) {
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    const ssize_t nRead = ::read(fdFrom, buffer.data(), buffer.size());
    if (nRead < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (nRead == 0) return true;
    if (!WriteAll(fdTo, buffer.data(), static_cast<std::size_t>(nRead))) return false;
  }
}

}  // namespace

bool CopyFileOver(const std::string& strFrom, const std::string& strTo) {
  FileDescriptor from(::open(strFrom.c_str(), O_RDONLY | O_CLOEXEC));
  if (from.get() < 0) return false;
  struct stat st {};
  if (::fstat(from.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;

  std::string strTemp = strTo + ".XXXXXX";
  FileDescriptor to(::mkostemp(strTemp.data(), O_CLOEXEC));
  if (to.get() < 0) return false;
  const bool bCopied = CopyContents(from.get(), to.get()) && ::fsync(to.get()) == 0;
  if (!to.Close() || !bCopied || ::rename(strTemp.c_str(), strTo.c_str()) != 0) {
    ::unlink(strTemp.c_str());
    return false;
  }
  return true;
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
