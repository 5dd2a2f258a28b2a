// DiscoveryState's construction and destruction (the language library, the platform family
// and the NetWare client thresholds of the caller) and its installer report, which hands the
// state's language library and counter to the report of src/identify.
#include "discovery/discovery_state.h"

#include <utility>

#include "caller/caller_codes.h"
#include "identify/installer_report.h"
#include "modules/language_library.h"
#include "platform/os_version.h"
#include "snmpsettings/setting_functions.h"
#include "snmpsettings/settings_table.h"

namespace ps {

DiscoveryState::DiscoveryState(int callerCode)
    : ownCaller_(std::make_unique<CallerContext>(callerCode)), caller_(ownCaller_.get()) {
  ReadNetwareThresholds();
}

DiscoveryState::DiscoveryState(CallerContext& caller) : caller_(&caller) {
  ReadNetwareThresholds();
}

void DiscoveryState::ReadNetwareThresholds() {
  platform::OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  netware_.isWindowsNT =
      !platform::GetVersionExA(&version) || version.dwPlatformId == platform::VER_PLATFORM_WIN32_NT
          ? 1
          : 0;
  const int nCallerType = caller_->Type();
  if (netware_.isWindowsNT) {
    netware_.requiredMajor = ReadSettingDword(kSettingMajorNetwareClientRequiredNT, nCallerType);
    netware_.requiredMinor = ReadSettingDword(kSettingMinorNetwareClientRequiredNT, nCallerType);
  } else {
    netware_.requiredMajor = ReadSettingDword(kSettingMajorNetwareClientRequired9X, nCallerType);
    netware_.requiredMinor = ReadSettingDword(kSettingMinorNetwareClientRequired9X, nCallerType);
  }
}

DiscoveryState::~DiscoveryState() = default;

bool DiscoveryState::LoadLanguageLibraryAgain() {
  return caller_->LoadLanguageAgain();
}

void DiscoveryState::SearchIPv4Range(const IPv4Address& from, const IPv4Address& to) {
  settings_.UseSubnet = 0;
  settings_.RangeFrom = from;
  settings_.RangeTo = to;
}

void DiscoveryState::AppendDeviceRow(DeviceRow row) {
  deviceRows_.push_back(std::move(row));
  if (rowObserver_ != nullptr) rowObserver_->RowAdded(deviceRows_.size() - 1, deviceRows_.back());
}

void DiscoveryState::ClearDeviceRows() {
  deviceRows_.clear();
  if (rowObserver_ != nullptr) rowObserver_->RowsCleared();
}

int DiscoveryState::ApplyInstallerDeviceReads(const char* szAddress, int nCallerCode,
                                              const InstallerDeviceReads& reads,
                                              InstallerWrite* write) {
  return ApplyInstallerReport(Language(), reportCount_, szAddress, nCallerCode, reads, write);
}

void DiscoveryState::ReportInstallerDevice(const char* szAddress, int nCallerCode) {
  ReadAndApplyInstallerReport(Language(), reportCount_, szAddress, nCallerCode);
}

}  // namespace ps
