// CDseDiscoveryDlg's construction and destruction: the language library, the platform family
// and the NetWare client thresholds of the caller.
#include "dialogs/discovery_dlg.h"

#include "interface/caller_codes.h"
#include "platform/os_version.h"
#include "snmpsettings/setting_functions.h"

namespace ps {
namespace {

// Setting ids of the NetWare client thresholds.
constexpr int kMajorNetwareRequiredNT = 111;
constexpr int kMinorNetwareRequiredNT = 112;
constexpr int kMajorNetwareRequired9X = 113;
constexpr int kMinorNetwareRequired9X = 114;

}  // namespace

CDseDiscoveryDlg::CDseDiscoveryDlg(void* /*pParent*/, int callerCode) : CallerCode(callerCode) {
  LanguageLibrary = platform::LoadLibraryA("QXDSCVLG.dll");

  platform::OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  IsWindowsNT =
      !platform::GetVersionExA(&version) || version.dwPlatformId == platform::VER_PLATFORM_WIN32_NT
          ? 1
          : 0;
  int nCallerType = CallerTypeOf(CallerCode);
  if (IsWindowsNT) {
    NetwareRequiredMajor = ReadSettingDword(kMajorNetwareRequiredNT, nCallerType);
    NetwareRequiredMinor = ReadSettingDword(kMinorNetwareRequiredNT, nCallerType);
  } else {
    NetwareRequiredMajor = ReadSettingDword(kMajorNetwareRequired9X, nCallerType);
    NetwareRequiredMinor = ReadSettingDword(kMinorNetwareRequired9X, nCallerType);
  }
}

CDseDiscoveryDlg::~CDseDiscoveryDlg() {
  if (LanguageLibrary != nullptr) platform::FreeLibrary(LanguageLibrary);
}

}  // namespace ps
