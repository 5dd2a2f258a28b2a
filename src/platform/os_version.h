// GetVersionExA: major version 10 and the NT platform id; $PRINTSCOUT_OS_MAJOR overrides the
// major version so that tests can play an older system (a value that is not a plain decimal
// number is ignored). Minor version and build number are 0, the service-pack text empty.
#pragma once

#include "platform/win32_types.h"

namespace ps::platform {

inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;  // callers set 148
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  char szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOA) == 148);

// Fails (FALSE) when dwOSVersionInfoSize is not 148.
BOOL GetVersionExA(OSVERSIONINFOA* lpVersionInformation);

}  // namespace ps::platform
