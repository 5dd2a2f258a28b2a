// DiscoveryState's construction and destruction (the language library, the platform family
// and the NetWare client thresholds of the caller) and its installer report, which hands the
// state's language library and counter to the report of src/identify.
#include "discovery/discovery_state.h"

#include "core/caller_codes.h"
#include "identify/installer_report.h"
#include "outside/language_library.h"
#include "platform/os_version.h"
#include "snmpsettings/setting_functions.h"
#include "snmpsettings/settings_table.h"

namespace ps {

DiscoveryState::DiscoveryState(int callerCode) : CallerCode(callerCode) {
  LanguageLibrary = platform::LoadLibraryA(ps::LanguageLibrary::kFileName);

  platform::OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  // A failed version call counts as NT; only a successful call that names another platform gives
  // 0. The choice decides which pair of thresholds is read below.
  IsWindowsNT =
      !platform::GetVersionExA(&version) || version.dwPlatformId == platform::VER_PLATFORM_WIN32_NT
          ? 1
          : 0;
  // The thresholds are stored per caller type, so the code is mapped first.
  int nCallerType = CallerTypeOf(CallerCode);
  if (IsWindowsNT) {
    NetwareRequiredMajor = ReadSettingDword(kSettingMajorNetwareClientRequiredNT, nCallerType);
    NetwareRequiredMinor = ReadSettingDword(kSettingMinorNetwareClientRequiredNT, nCallerType);
  } else {
    NetwareRequiredMajor = ReadSettingDword(kSettingMajorNetwareClientRequired9X, nCallerType);
    NetwareRequiredMinor = ReadSettingDword(kSettingMinorNetwareClientRequired9X, nCallerType);
  }
}

DiscoveryState::~DiscoveryState() {
  if (LanguageLibrary != nullptr) platform::FreeLibrary(LanguageLibrary);
}

bool DiscoveryState::LoadLanguageLibraryAgain() {
  platform::HMODULE loaded = platform::LoadLibraryA(ps::LanguageLibrary::kFileName);
  if (LanguageLibrary != nullptr) platform::FreeLibrary(LanguageLibrary);
  // Assigned even when the load failed: the earlier handle is already freed, and keeping it would
  // make the destructor free it a second time.
  LanguageLibrary = loaded;
  return LanguageLibrary != nullptr;
}

// The caller code comes from the argument, not from the CallerCode member. ReportCount is shared
// with ReportInstallerDevice, so numbering runs on across both: after device 2 the next one
// reported is 3, whichever method reports it.
int DiscoveryState::ApplyInstallerDeviceReads(const char* szAddress, int nCallerCode,
                                              const InstallerDeviceReads& reads,
                                              InstallerWrite* write) {
  return ApplyInstallerReport(LanguageLibrary, ReportCount, szAddress, nCallerCode, reads, write);
}

// Does the reads itself before applying them, so it blocks where ApplyInstallerDeviceReads takes
// reads already made.
void DiscoveryState::ReportInstallerDevice(const char* szAddress, int nCallerCode) {
  ReadAndApplyInstallerReport(LanguageLibrary, ReportCount, szAddress, nCallerCode);
}

}  // namespace ps
