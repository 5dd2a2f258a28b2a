// Scaffolding of the SNMP settings tests: a scratch home folder and configuration folder per
// test (removed afterwards), scoped environment variables, and small file helpers.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "modules/cipher_library.h"
#include "platform/platform_test_support.h"  // tests/platform: ScopedEnv, TempFolder
#include "platform/registry.h"
#include "snmpsettings/snmp_settings_store.h"

namespace ps::test {

using platform::testing::ScopedEnv;

// A fresh folder that stands for the user's home ($HOME, "%USERPROFILE%") and holds the
// configuration folder ($PRINTSCOUT_HOME) and the runtime folder of the named events
// ($XDG_RUNTIME_DIR, so that tests running at the same time never see each other's events),
// removed with everything in it afterwards.
class ScratchHome {
 public:
  ScratchHome() : root_(temp_.path()), home_(root_ / "home") {
    std::filesystem::create_directories(home_);
    homeEnv_.emplace("HOME", home_.string());
    configEnv_.emplace("PRINTSCOUT_HOME", (root_ / "config").string());
    std::filesystem::create_directories(root_ / "run");
    std::filesystem::permissions(root_ / "run", std::filesystem::perms::owner_all);
    runtimeEnv_.emplace("XDG_RUNTIME_DIR", (root_ / "run").string());
  }
  ~ScratchHome() {
    runtimeEnv_.reset();
    configEnv_.reset();
    homeEnv_.reset();
  }
  ScratchHome(const ScratchHome&) = delete;
  ScratchHome& operator=(const ScratchHome&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  const std::filesystem::path& Home() const { return home_; }

 private:
  platform::testing::TempFolder temp_;  // removed with everything in it
  std::filesystem::path root_;
  std::filesystem::path home_;
  std::optional<ScopedEnv> homeEnv_;
  std::optional<ScopedEnv> configEnv_;
  std::optional<ScopedEnv> runtimeEnv_;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, const std::string& contents) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

inline unsigned FileMode(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// The native form of a path text joined from language texts ("\" becomes "/").
inline std::string Native(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// --- Registry values -------------------------------------------------------------------------

struct StoredValue {
  bool present = false;
  ps::platform::DWORD type = 0;
  std::string bytes;
};

inline StoredValue QueryValue(const std::string& key, const char* name) {
  StoredValue value;
  ps::platform::HKEY raw = nullptr;
  if (ps::platform::RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, ps::platform::KEY_QUERY_VALUE,
                                  &raw) != ps::platform::ERROR_SUCCESS) {
    return value;
  }
  ps::platform::UniqueHKEY hkey(raw);
  ps::platform::DWORD size = 0;
  if (ps::platform::RegQueryValueExA(hkey.get(), name, &value.type, nullptr, &size) !=
      ps::platform::ERROR_SUCCESS) {
    return value;
  }
  value.bytes.resize(size);
  ps::platform::RegQueryValueExA(hkey.get(), name, &value.type,
                                 reinterpret_cast<ps::platform::BYTE*>(value.bytes.data()), &size);
  value.present = true;
  return value;
}

inline void SetValue(const std::string& key, const char* name, ps::platform::DWORD type,
                     const std::string& bytes) {
  ps::platform::HKEY raw = nullptr;
  ASSERT_EQ(ps::platform::RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(),
                                          ps::platform::KEY_ALL_ACCESS, &raw, nullptr),
            ps::platform::ERROR_SUCCESS);
  ps::platform::UniqueHKEY hkey(raw);
  ASSERT_EQ(ps::platform::RegSetValueExA(hkey.get(), name, type,
                                         reinterpret_cast<const ps::platform::BYTE*>(bytes.data()),
                                         static_cast<ps::platform::DWORD>(bytes.size())),
            ps::platform::ERROR_SUCCESS);
}

inline std::string DwordBytes(ps::platform::DWORD value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// An SNMPv3 user as an ID file holds it (codes: authentication 1 MD5, 2 SHA; privacy 1
// none, 2 DES).
struct IdFileUser {
  const char* user;
  const char* authPassword;
  const char* privPassword;
  int authCode;
  int privCode;
};

// The caller's stored SNMP settings in the registry form: the version mode and the working ID
// file's path, and, when a user is given, that ID file with the user's credentials. Records a
// test failure when the ID file cannot be written.
inline void StoreSnmpSettings(int callerCode, int mode, std::optional<IdFileUser> user) {
  const CSnmpSettingsStore store(callerCode);
  const std::string idFile = store.WorkingIdFile();
  SetValue(store.KeyPath(), "SNMPVersion", ps::platform::REG_DWORD, DwordBytes(mode));
  SetValue(store.KeyPath(), "IDFilePath", ps::platform::REG_SZ, idFile);
  if (!user) return;
  std::filesystem::create_directories(std::filesystem::path(idFile).parent_path());
  EXPECT_NE(CipherLibrary().EncryptIDFile(idFile.c_str(), "PGN", user->user, user->authPassword,
                                          user->privPassword, user->authCode, user->privCode),
            0)
      << idFile;
}

}  // namespace ps::test
