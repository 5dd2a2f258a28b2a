// Writing the installer device report: address kinds, value texts, the installer key and the
// numbered values, and the step that turns one device's reads into a report.
#include "identify/installer_report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>
#include <memory>

#include "address/ipv6_text.h"
#include "identify/installer_device_reads.h"
#include "identify/installer_families.h"
#include "modules/language_library.h"
#include "platform/ascii_case.h"
#include "platform/display_text.h"
#include "platform/registry.h"
#include "platform/registry_access.h"

namespace ps {

// Turns what was read from one device into numbered registry values. ReadAndApplyInstallerReport
// does the reads and hands them to ApplyInstallerReport, which filters by family, takes the next
// number from the caller's counter, trims the texts and passes them to WriteInstallerDeviceValues
// under the path from InstallerKeyPath. The counter is the only state carried from one device to
// the next, so the order of the calls decides which device gets which number.
InstallerAddressKind InstallerAddressKindOf(std::string_view szAddress) {
  if (IsIPv6Text(std::string(szAddress).c_str())) return InstallerAddressKind::IPv6;
  if (szAddress.size() <= 15) return InstallerAddressKind::IPv4;
  if (szAddress.size() <= 21) return InstallerAddressKind::Ipx;
  return InstallerAddressKind::None;
}

std::string InstallerFieldText(std::string_view value) {
  std::size_t end = value.find('\0');
  if (end == std::string_view::npos) end = value.size();
  return std::string(platform::Utf8Prefix(value.substr(0, end), kInstallerFieldChars));
}

std::string InstallerKeyPath(platform::HMODULE languageLibrary) {
  // Zero-filled, so the path comes out empty if the load stores nothing.
  char szKey[260] = {};
  platform::LoadStringA(languageLibrary, kInstallerKeyString, szKey, sizeof szKey);
  std::string path;
  for (const char* p = szKey; *p != '\0'; ++p) {
    path.push_back(*p);
    // Looking at p[1] stays inside the text, because p[0] is not the NUL and p[1] is at worst the
    // NUL. Four backslashes in a row become two.
    if (p[0] == '\\' && p[1] == '\\') ++p;  // a doubled backslash becomes one
  }
  return path;
}

namespace {

// The NUL is added after the cut, so the data is at most 260 bytes. Prefix "Name" with n = 3 gives
// the value name "Name3".
platform::RegValueEntry TextValue(const char* szPrefix, int n, const std::string& text) {
  std::string field = InstallerFieldText(text);
  field.push_back('\0');  // stored with its NUL
  return {szPrefix + std::to_string(n), platform::REG_SZ, std::move(field)};
}

// The five values of device n, in the order they are written.
std::array<platform::RegValueEntry, 5> DeviceEntries(int n, const InstallerDeviceValues& values) {
  return {TextValue("Address", n, values.address), TextValue("Name", n, values.name),
          TextValue("SNMP Version", n, values.snmpVersion),
          TextValue("Location", n, values.location), TextValue("Model", n, values.model)};
}

constexpr std::array<std::string_view, 5> kDevicePrefixes = {"Address", "Name", "SNMP Version",
                                                             "Location", "Model"};

}  // namespace

platform::LONG WriteInstallerDeviceValues(const std::string& keyPath, int n,
                                          const InstallerDeviceValues& values) {
  const auto entries = DeviceEntries(n, values);
  return platform::RegSetKeyValuesA(HKEY_CURRENT_USER, keyPath.c_str(), entries);
}

bool IsInstallerDeviceValueAbove(std::string_view name, int n) {
  for (std::string_view prefix : kDevicePrefixes) {
    if (name.size() <= prefix.size() ||
        !platform::EqualsIgnoreAsciiCase(name.substr(0, prefix.size()), prefix)) {
      continue;
    }
    const std::string_view number = name.substr(prefix.size());
    if (number.front() == '0' || number.find_first_not_of("0123456789") != std::string_view::npos) {
      continue;  // not a number as the report writes it
    }
    const std::string bound = std::to_string(n);
    return number.size() != bound.size() ? number.size() > bound.size() : number > bound;
  }
  return false;
}

platform::LONG WriteInstallerReportEnd(const std::string& keyPath, int n,
                                       const InstallerDeviceValues* last) {
  if (keyPath.empty()) return platform::ERROR_SUCCESS;  // would name HKEY_CURRENT_USER itself
  std::vector<platform::RegValueEntry> entries;
  if (last != nullptr) {
    const auto device = DeviceEntries(n, *last);
    entries.assign(device.begin(), device.end());
  } else {
    // Nothing to write: a missing key has nothing to remove and is not made for it.
    platform::LONG opened = platform::ERROR_SUCCESS;
    platform::OpenRegistryKey(HKEY_CURRENT_USER, keyPath, platform::KEY_QUERY_VALUE, &opened);
    if (opened == platform::ERROR_FILE_NOT_FOUND) return platform::ERROR_SUCCESS;
  }
  return platform::RegRewriteKeyValuesA(
      HKEY_CURRENT_USER, keyPath.c_str(), entries,
      [n](std::string_view name) { return IsInstallerDeviceValueAbove(name, n); });
}

int ApplyInstallerReport(platform::HMODULE languageLibrary, int& nReportCount,
                         const char* szAddress, int nCallerCode, const InstallerDeviceReads& reads,
                         InstallerWrite* write) {
  if (languageLibrary == nullptr) return 0;  // the run's caller tells the user
  if (!reads.sysObjectId || reads.sysObjectId->empty()) return 0;
  if (!IsReportedForCaller(nCallerCode, *reads.sysObjectId)) return 0;
  // The number is taken before anything is written: a device whose values are lost still
  // uses its number.
  int n = ++nReportCount;
  InstallerDeviceValues values;
  values.address = InstallerFieldText(szAddress);
  values.name = InstallerFieldText(reads.name);
  values.location = InstallerFieldText(reads.location);
  values.model = InstallerFieldText(reads.model);
  if (write == nullptr) {
    WriteInstallerDeviceValues(InstallerKeyPath(languageLibrary), n, values);
    return n;
  }
  if (!write->holdStore) {
    write->result = WriteInstallerDeviceValues(InstallerKeyPath(languageLibrary), n, values);
    write->written = write->result == platform::ERROR_SUCCESS;
  }
  write->values = std::move(values);
  return n;
}

void ReadAndApplyInstallerReport(platform::HMODULE languageLibrary, int& nReportCount,
                                 const char* szAddress, int nCallerCode) {
  if (languageLibrary == nullptr) return;
  std::unique_ptr<InstallerRequests> requests = MakeInstallerRequests();
  InstallerDeviceReads reads = ReadInstallerDevice(*requests, szAddress, nCallerCode);
  ApplyInstallerReport(languageLibrary, nReportCount, szAddress, nCallerCode, reads);
}

}  // namespace ps
