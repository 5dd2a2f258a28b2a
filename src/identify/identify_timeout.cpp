// The caller's "TimeOut" value and its conversion to the identification's read timeout.
#include "identify/identify_timeout.h"

#include <algorithm>

#include "modules/string_ids.h"
#include "platform/registry_access.h"

namespace ps {

platform::UINT TimeOutKeyStringOf(int nCallerCode) {
  switch (nCallerCode) {
    case 4:
    case 5:
      return ids::kDocMonBaseKey;
    case 12:
    case 21:
      return ids::kToolsBaseKey;
    default:
      return ids::kHandOverBaseKey;
  }
}

int IdentifyTimeoutSecondsOf(std::optional<platform::DWORD> hundredths) {
  // The division drops the remainder: 250 gives 2 seconds, and 99 gives 0, which is then raised to
  // 1. A stored 6000 gives 60 and is held to 30; no value gives 3.
  const platform::DWORD seconds = hundredths.value_or(kDefaultTimeOutHundredths) / 100;
  return static_cast<int>(
      std::clamp<platform::DWORD>(seconds, kMinIdentifyTimeoutSeconds, kMaxIdentifyTimeoutSeconds));
}

int ReadIdentifyTimeoutSeconds(platform::HMODULE languageLibrary, int nCallerCode) {
  char szKey[260] = {};
  // Without a key path there is nothing to open, so the default of 3 seconds applies.
  if (languageLibrary == nullptr ||
      platform::LoadStringA(languageLibrary, TimeOutKeyStringOf(nCallerCode), szKey,
                            sizeof szKey) <= 0) {
    return IdentifyTimeoutSecondsOf(std::nullopt);
  }
  const platform::UniqueHKEY key =
      platform::OpenRegistryKey(HKEY_CURRENT_USER, szKey, platform::KEY_READ);
  if (!key) return IdentifyTimeoutSecondsOf(std::nullopt);
  // A missing value arrives as nullopt and becomes the default. The key handle is owned by its
  // wrapper and released on return.
  return IdentifyTimeoutSecondsOf(platform::ReadRegistryDword(key.get(), "TimeOut"));
}

}  // namespace ps
