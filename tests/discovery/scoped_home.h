// Test scaffolding of the installer tests: a scratch configuration folder per test (on the
// platform tests' TempFolder and ScopedEnv), the module path with or without the test NetWare
// client, and the registry values a test plants or reads back.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "identify/installer_report.h"
#include "platform/module_loader.h"
#include "platform/platform_test_support.h"
#include "platform/registry.h"

#ifndef PRINTSCOUT_INSTALLER_TEST_DIR
#error "PRINTSCOUT_INSTALLER_TEST_DIR names the folder of the test NetWare client modules"
#endif

namespace ps::test {

using ScopedEnv = platform::testing::ScopedEnv;

// A fresh PRINTSCOUT_HOME for the test, removed with everything in it afterwards.
class ScopedHome {
 public:
  ScopedHome() : env_("PRINTSCOUT_HOME", folder_.path().string()) {}
  const std::filesystem::path& path() const { return folder_.path(); }

 private:
  platform::testing::TempFolder folder_;
  ScopedEnv env_;
};

// The module path the tests were started with (the build's lib folder).
inline std::string ModulePathWithoutNetware() {
  static const std::string original = [] {
    const char* path = getenv("PRINTSCOUT_MODULE_PATH");
    return std::string(path ? path : "");
  }();
  return original;
}

// The module path with a folder of the test NetWare client modules in front: "netware"
// (CALWIN32.so whose version $PRINTSCOUT_TEST_NETWARE_VERSION chooses) or
// "netware-no-version" (a module without NWGetRequesterVersion).
inline std::string ModulePathWithNetware(const std::string& folder) {
  return std::string(PRINTSCOUT_INSTALLER_TEST_DIR) + "/" + folder + ":" +
         ModulePathWithoutNetware();
}

// A language string of the language library, "" when it cannot be had.
inline std::string LanguageString(unsigned id) {
  platform::UniqueHMODULE library(platform::LoadLibraryA("QXDSCVLG.dll"));
  char text[260] = {};
  if (library) platform::LoadStringA(library.get(), id, text, sizeof text);
  return text;
}

// The installer report's key path as the report computes it.
inline std::string InstallerKeyPath() {
  platform::UniqueHMODULE library(platform::LoadLibraryA("QXDSCVLG.dll"));
  return library ? ps::InstallerKeyPath(library.get()) : std::string();
}

// Writes a REG_DWORD under the settings key of caller types 3 and 4 (language string 144):
// caller 127's, for example.
inline void WriteSettingsDword(const char* name, platform::DWORD value) {
  platform::HKEY key = nullptr;
  if (platform::RegCreateKeyExA(HKEY_CURRENT_USER, LanguageString(144).c_str(),
                                platform::KEY_ALL_ACCESS, &key, nullptr) != 0) {
    return;
  }
  platform::UniqueHKEY owner(key);
  platform::RegSetValueExA(key, name, platform::REG_DWORD,
                           reinterpret_cast<const platform::BYTE*>(&value), sizeof value);
}

// Writes a REG_SZ (with its NUL) under the same key.
inline void WriteSettingsText(const char* name, const std::string& text) {
  platform::HKEY key = nullptr;
  if (platform::RegCreateKeyExA(HKEY_CURRENT_USER, LanguageString(144).c_str(),
                                platform::KEY_ALL_ACCESS, &key, nullptr) != 0) {
    return;
  }
  platform::UniqueHKEY owner(key);
  platform::RegSetValueExA(key, name, platform::REG_SZ,
                           reinterpret_cast<const platform::BYTE*>(text.c_str()),
                           static_cast<platform::DWORD>(text.size() + 1));
}

// Every value under a key, name to (type, bytes); empty when the key does not exist.
struct StoredValue {
  platform::DWORD type = 0;
  std::string bytes;
};
inline std::map<std::string, StoredValue> ValuesOf(const std::string& keyPath) {
  std::map<std::string, StoredValue> values;
  platform::HKEY key = nullptr;
  if (platform::RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, platform::KEY_READ, &key) !=
      0) {
    return values;
  }
  platform::UniqueHKEY owner(key);
  for (platform::DWORD index = 0;; ++index) {
    char name[512];
    platform::DWORD nameSize = sizeof name;
    platform::DWORD type = 0;
    platform::DWORD dataSize = 0;
    if (platform::RegEnumValueA(key, index, name, &nameSize, &type, nullptr, &dataSize) != 0) {
      break;
    }
    std::string data(dataSize, '\0');
    platform::DWORD size = dataSize;
    platform::RegQueryValueExA(key, name, &type, reinterpret_cast<platform::BYTE*>(data.data()),
                               &size);
    data.resize(size);
    values[name] = StoredValue{type, data};
  }
  return values;
}

}  // namespace ps::test
