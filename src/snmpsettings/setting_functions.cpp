// The settings functions: one setting per call, under the settings key of the caller type.
#include "snmpsettings/setting_functions.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "modules/language_library.h"
#include "modules/string_ids.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/registry_access.h"
#include "snmpsettings/settings_table.h"

namespace ps {

namespace pf = ps::platform;

namespace {

// The settings store's own wording (the dialogs use "Could not load language library").
constexpr const char* kNoLanguageLibraryMessage = "Could not Load Language Library";

void ShowNoLanguageLibrary() { pf::MessageBoxA(nullptr, kNoLanguageLibraryMessage, "", pf::MB_OK); }

// The string id of the caller type's key path; 0 for a type outside 1..4.
pf::UINT SettingsKeyStringId(int nCallerType) {
  switch (nCallerType) {
    case 1:
      return ids::kSettingsKeyType1;
    case 2:
      return ids::kSettingsKeyType2;
    case 3:
    case 4:
      return ids::kSettingsKeyType3And4;
    default:
      return 0;
  }
}

// The key path as a 260-byte buffer holds it; "" when there is none.
std::string SettingsKeyPath(const LanguageLibrary& language, pf::UINT nStringId) {
  if (nStringId == 0) return {};
  char szKey[LanguageLibrary::kPathBufferSize] = {};
  language.LoadString(nStringId, szKey, sizeof szKey);
  return szKey;
}

// Opens an existing key. An empty path opens nothing: it would name HKEY_CURRENT_USER itself.
pf::UniqueHKEY OpenSettingsKey(const std::string& strKeyPath, pf::REGSAM samDesired) {
  if (strKeyPath.empty()) return {};
  return pf::OpenRegistryKey(HKEY_CURRENT_USER, strKeyPath, samDesired);
}

void WriteSettingValue(int nSettingId, int nCallerType, pf::DWORD dwType, const pf::BYTE* pData,
                       pf::DWORD cbData) {
  LanguageLibrary language;
  if (!language.IsLoaded()) {
    ShowNoLanguageLibrary();
    return;
  }
  const std::string strKeyPath = SettingsKeyPath(language, SettingsKeyStringId(nCallerType));
  pf::UniqueHKEY hKey = OpenSettingsKey(strKeyPath, pf::KEY_SET_VALUE);
  if (!hKey) return;
  pf::RegSetValueExA(hKey.get(), SettingValueName(nSettingId), dwType, pData, cbData);
}

}  // namespace

void WriteSettingDword(int nSettingId, int nValue, int nCallerType) {
  const auto dwValue = static_cast<std::uint32_t>(nValue);
  const pf::BYTE bytes[4] = {static_cast<pf::BYTE>(dwValue), static_cast<pf::BYTE>(dwValue >> 8),
                             static_cast<pf::BYTE>(dwValue >> 16),
                             static_cast<pf::BYTE>(dwValue >> 24)};
  WriteSettingValue(nSettingId, nCallerType, pf::REG_DWORD, bytes, sizeof bytes);
}

void WriteSettingText(int nSettingId, const char* szText, int nCallerType) {
  if (szText == nullptr) return;
  const std::size_t nLength = std::strlen(szText);
  WriteSettingValue(nSettingId, nCallerType, pf::REG_SZ, reinterpret_cast<const pf::BYTE*>(szText),
                    static_cast<pf::DWORD>(nLength + 1));
}

void ReadSettingText(int nSettingId, char* szBuffer, int nBufferSize, int nCallerType) {
  if (szBuffer == nullptr || nBufferSize < 1) return;
  LanguageLibrary language;
  if (!language.IsLoaded()) {
    ShowNoLanguageLibrary();
    return;
  }
  std::memset(szBuffer, 0, static_cast<std::size_t>(nBufferSize));
  pf::UniqueHKEY hKey;
  if (nCallerType == 1) {
    hKey = OpenSettingsKey(SettingsKeyPath(language, ids::kSettingsKeyType1), pf::KEY_QUERY_VALUE);
    if (!hKey) {
      hKey = OpenSettingsKey(SettingsKeyPath(language, ids::kSettingsKeyType3And4),
                             pf::KEY_QUERY_VALUE);
    }
  } else {
    hKey = OpenSettingsKey(SettingsKeyPath(language, SettingsKeyStringId(nCallerType)),
                           pf::KEY_QUERY_VALUE);
  }
  if (!hKey) return;
  // Read whole, then cut to the buffer: a long value is shortened, never written past the end,
  // and the last byte of the buffer always stays 0.
  const std::optional<std::string> text =
      pf::ReadRegistryText(hKey.get(), SettingValueName(nSettingId));
  if (!text) return;
  text->copy(szBuffer, static_cast<std::size_t>(nBufferSize - 1));  // the rest stays 0
}

std::optional<std::string> ReadNamedSettingText(const char* szValueName, int nCallerType) {
  LanguageLibrary language;
  if (!language.IsLoaded() || szValueName == nullptr) return std::nullopt;
  pf::UniqueHKEY hKey = OpenSettingsKey(SettingsKeyPath(language, SettingsKeyStringId(nCallerType)),
                                        pf::KEY_QUERY_VALUE);
  if (!hKey && nCallerType == 1) {
    hKey = OpenSettingsKey(SettingsKeyPath(language, ids::kSettingsKeyType3And4),
                           pf::KEY_QUERY_VALUE);
  }
  if (!hKey) return std::nullopt;
  return pf::ReadRegistryText(hKey.get(), szValueName);
}

int ReadSettingDword(int nSettingId, int nCallerType) {
  LanguageLibrary language;
  if (!language.IsLoaded()) {
    ShowNoLanguageLibrary();
    return 0;
  }
  const int nDefault = SettingDefault(nSettingId);
  pf::UniqueHKEY hKey = OpenSettingsKey(SettingsKeyPath(language, SettingsKeyStringId(nCallerType)),
                                        pf::KEY_QUERY_VALUE);
  if (!hKey) return nDefault;
  const std::optional<pf::DWORD> dwValue =
      pf::ReadRegistryDword(hKey.get(), SettingValueName(nSettingId));
  return dwValue ? static_cast<int>(*dwValue) : nDefault;
}

}  // namespace ps
