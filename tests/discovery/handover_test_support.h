// Scaffolding of the discovery record tests: a scratch home and configuration folder, the
// message boxes a test saw, ID files written with the cipher library, rows of the device
// list, and registry values read back.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "discovery/device_rows.h"
#include "modules/cipher_library.h"
#include "modules/language_library.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/registry_access.h"
#include "snmpsettings/snmp_settings_test_support.h"  // ScratchHome, files, FileMode

namespace ps::test {

// Records every message box shown while it lives; answers IDOK.
class MessageBoxes {
 public:
  MessageBoxes()
      : previous_(platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
          shown.push_back(r);
          return platform::IDOK;
        })) {}
  ~MessageBoxes() { platform::SetMessageBoxHandler(previous_); }
  MessageBoxes(const MessageBoxes&) = delete;
  MessageBoxes& operator=(const MessageBoxes&) = delete;

  std::vector<platform::MessageBoxRequest> shown;

 private:
  platform::MessageBoxHandler previous_;
};

inline std::string Text(unsigned id) { return LanguageLibrary().Load(id); }

struct IdFileTexts {
  std::string user = "md5des";
  std::string auth = "authpass1";
  std::string priv = "privpass1";
  int authCode = 1;  // MD5
  int privCode = 2;  // DES
};

// Writes an ID file with the cipher library (its folder is created).
inline bool WriteIdFile(const std::string& path, const IdFileTexts& texts) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  const CipherLibrary cipher;
  return cipher.EncryptIDFile(path.c_str(), "PGN", texts.user.c_str(), texts.auth.c_str(),
                              texts.priv.c_str(), texts.authCode, texts.privCode) != 0;
}

// A row as a search lists it: the version the text names ("V1/V2" 1, "V3" 3, any other 0).
inline DeviceRow Row(std::string address, std::string versionText) {
  DeviceRow row;
  row.snmpVersion = versionText == "V1/V2" ? 1 : versionText == "V3" ? 3 : 0;
  row.name = "Printer at " + address;
  row.address = std::move(address);
  row.versionText = std::move(versionText);
  row.location = "Room 12";
  row.model = "Elm 2400";
  return row;
}

// The texts of a key's values, name to text without its NUL; empty when there is no key.
// Every value must be a REG_SZ stored with its NUL.
inline std::map<std::string, std::string> TextsOf(const std::string& keyPath) {
  std::map<std::string, std::string> texts;
  const platform::UniqueHKEY key =
      platform::OpenRegistryKey(HKEY_CURRENT_USER, keyPath, platform::KEY_READ);
  if (!key) return texts;
  for (platform::DWORD index = 0;; ++index) {
    char name[512];
    platform::DWORD nameSize = sizeof name;
    if (platform::RegEnumValueA(key.get(), index, name, &nameSize, nullptr, nullptr, nullptr) !=
        platform::ERROR_SUCCESS) {
      break;
    }
    const std::optional<platform::RegistryValue> value =
        platform::ReadRegistryValue(key.get(), name);
    if (!value) continue;
    EXPECT_EQ(value->type, platform::REG_SZ) << name;
    EXPECT_TRUE(!value->data.empty() && value->data.back() == '\0') << name << " has its NUL";
    texts[name] = value->data.substr(0, value->data.find('\0'));
  }
  return texts;
}

inline bool KeyExists(const std::string& keyPath) {
  return static_cast<bool>(
      platform::OpenRegistryKey(HKEY_CURRENT_USER, keyPath, platform::KEY_QUERY_VALUE));
}

inline void CreateKey(const std::string& keyPath) {
  ASSERT_TRUE(platform::CreateRegistryKey(HKEY_CURRENT_USER, keyPath, platform::KEY_ALL_ACCESS));
}

}  // namespace ps::test
