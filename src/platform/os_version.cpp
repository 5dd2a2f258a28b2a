// GetVersionExA: the fixed answer of an NT 10 system, with the test override.
#include "platform/os_version.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace ps::platform {
namespace {

// $PRINTSCOUT_OS_MAJOR when it is a plain decimal number, else 10.
DWORD MajorVersion() {
  const char* text = std::getenv("PRINTSCOUT_OS_MAJOR");
  if (text == nullptr || *text == '\0') return 10;
  std::string_view digits(text);
  DWORD major = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), major);
  if (error != std::errc() || end != digits.data() + digits.size()) return 10;
  return major;
}

}  // namespace

BOOL GetVersionExA(OSVERSIONINFOA* lpVersionInformation) {
  if (lpVersionInformation == nullptr ||
      lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
    return FALSE;
  }
  lpVersionInformation->dwMajorVersion = MajorVersion();
  lpVersionInformation->dwMinorVersion = 0;
  lpVersionInformation->dwBuildNumber = 0;
  lpVersionInformation->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::memset(lpVersionInformation->szCSDVersion, 0, sizeof(lpVersionInformation->szCSDVersion));
  return TRUE;
}

}  // namespace ps::platform
