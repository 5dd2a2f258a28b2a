// What the benchmarks' child processes share when they run one search: a scratch home of
// their own (the store and the ID files in it, removed when the child ends), the caller's SNMP
// version mode stored there, and the rows printed as the parent reads them back.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "discovery/device_rows.h"
#include "platform/registry.h"
#include "snmpsettings/snmp_settings_store.h"

namespace ps::bench {

// A fresh folder under the temporary folder, made the child's HOME and its configuration
// folder ($PRINTSCOUT_HOME, below it as "config" when asked, else the folder itself); removed
// with everything in it when the object goes. ok() is false when it could not be made.
class ScratchHome {
 public:
  explicit ScratchHome(const char* name, bool configBelow = true) {
    std::string folder = (std::filesystem::temp_directory_path() / name).string() + "-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) return;
    folder_ = folder;
    setenv("PRINTSCOUT_HOME", (configBelow ? folder_ + "/config" : folder_).c_str(), 1);
    if (configBelow) setenv("HOME", folder_.c_str(), 1);
  }
  ~ScratchHome() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  ScratchHome(const ScratchHome&) = delete;
  ScratchHome& operator=(const ScratchHome&) = delete;

  bool ok() const { return !folder_.empty(); }
  const std::string& path() const { return folder_; }

 private:
  std::string folder_;
};

// Stores the caller's SNMP version mode, and the ID file when one is given, as the SNMP
// settings dialog would. False when the store refuses.
inline bool StoreSnmpVersion(int callerCode, platform::DWORD mode,
                             const std::string* idFile = nullptr) {
  namespace pf = ps::platform;
  const CSnmpSettingsStore store(callerCode);
  pf::HKEY raw = nullptr;
  if (pf::RegCreateKeyExA(HKEY_CURRENT_USER, store.KeyPath().c_str(), pf::KEY_ALL_ACCESS, &raw,
                          nullptr) != pf::ERROR_SUCCESS) {
    return false;
  }
  const pf::UniqueHKEY key(raw);
  if (pf::RegSetValueExA(key.get(), "SNMPVersion", pf::REG_DWORD,
                         reinterpret_cast<const pf::BYTE*>(&mode),
                         sizeof mode) != pf::ERROR_SUCCESS) {
    return false;
  }
  return idFile == nullptr ||
         pf::RegSetValueExA(key.get(), "IDFilePath", pf::REG_SZ,
                            reinterpret_cast<const pf::BYTE*>(idFile->c_str()),
                            static_cast<pf::DWORD>(idFile->size() + 1)) == pf::ERROR_SUCCESS;
}

// One line a row: "row ADDRESS | NAME | VERSION | LOCATION | MODEL".
inline void PrintRow(const DeviceRow& row) {
  std::printf("row %s | %s | %s | %s | %s\n", row.address.c_str(), row.name.c_str(),
              row.versionText.c_str(), row.location.c_str(), row.model.c_str());
}

}  // namespace ps::bench
