// The timeout of the identification's reads: the calling application's "TimeOut" value, in
// hundredths of a second (300 when it is missing), as whole seconds held to 1..30 so that a
// setting of 0 cannot make every read fail and a huge one cannot block the search for hours.
// The value lies under the caller's own key: language string 147 for caller codes 4 and 5,
// 139 for 12 and 21, 141 for every other code.
#pragma once

#include <optional>

#include "platform/module_loader.h"
#include "platform/win32_types.h"

namespace ps {

inline constexpr platform::DWORD kDefaultTimeOutHundredths = 300;
inline constexpr int kMinIdentifyTimeoutSeconds = 1;
inline constexpr int kMaxIdentifyTimeoutSeconds = 30;

// The language string of the key path that holds the caller's "TimeOut".
platform::UINT TimeOutKeyStringOf(int nCallerCode);

// Whole seconds of the stored value (the default when there is none), held to 1..30.
int IdentifyTimeoutSecondsOf(std::optional<platform::DWORD> hundredths);

// Reads "TimeOut" under the caller's key (HKEY_CURRENT_USER); the default when the library,
// the key or the value is missing.
int ReadIdentifyTimeoutSeconds(platform::HMODULE languageLibrary, int nCallerCode);

}  // namespace ps
