// Writing the installer device report: address kinds, value texts, the installer key and the
// numbered values, and the step that turns one device's reads into a report.
#include "identify/installer_report.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "address/ipv6_text.h"
#include "identify/installer_device_reads.h"
#include "identify/installer_families.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/registry_access.h"

namespace ps {

InstallerAddressKind InstallerAddressKindOf(std::string_view szAddress) {
  if (IsIPv6Text(std::string(szAddress).c_str())) return InstallerAddressKind::IPv6;
  if (szAddress.size() <= 15) return InstallerAddressKind::IPv4;
  if (szAddress.size() <= 21) return InstallerAddressKind::Ipx;
  return InstallerAddressKind::None;
}

std::string InstallerFieldText(std::string_view value) {
  std::size_t end = value.find('\0');
  if (end == std::string_view::npos) end = value.size();
  return std::string(value.substr(0, std::min(end, kInstallerFieldChars)));
}

std::string InstallerKeyPath(platform::HMODULE languageLibrary) {
  char szKey[260] = {};
  platform::LoadStringA(languageLibrary, kInstallerKeyString, szKey, sizeof szKey);
  std::string path;
  for (const char* p = szKey; *p != '\0'; ++p) {
    path.push_back(*p);
    if (p[0] == '\\' && p[1] == '\\') ++p;  // a doubled backslash becomes one
  }
  return path;
}

namespace {

bool WriteTextValue(platform::HKEY key, const char* szPrefix, int n, const std::string& text) {
  char szName[64];
  std::snprintf(szName, sizeof szName, "%s%d", szPrefix, n);
  std::string field = InstallerFieldText(text);
  return platform::RegSetValueExA(
             key, szName, platform::REG_SZ, reinterpret_cast<const platform::BYTE*>(field.c_str()),
             static_cast<platform::DWORD>(field.size() + 1)) == platform::ERROR_SUCCESS;
}

}  // namespace

bool WriteInstallerDeviceValues(const std::string& keyPath, int n,
                                const InstallerDeviceValues& values) {
  const platform::UniqueHKEY key =
      platform::CreateRegistryKey(HKEY_CURRENT_USER, keyPath, platform::KEY_ALL_ACCESS);
  if (!key) return false;
  bool bWritten = WriteTextValue(key.get(), "Address", n, values.address);
  bWritten = WriteTextValue(key.get(), "Name", n, values.name) && bWritten;
  bWritten = WriteTextValue(key.get(), "SNMP Version", n, values.snmpVersion) && bWritten;
  bWritten = WriteTextValue(key.get(), "Location", n, values.location) && bWritten;
  bWritten = WriteTextValue(key.get(), "Model", n, values.model) && bWritten;
  return bWritten;
}

int ApplyInstallerReport(platform::HMODULE languageLibrary, int& nReportCount,
                         const char* szAddress, int nCallerCode,
                         const InstallerDeviceReads& reads) {
  if (languageLibrary == nullptr) {
    platform::MessageBoxA(nullptr, "Could not load language library", "", platform::MB_OK);
    return 0;
  }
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
  WriteInstallerDeviceValues(InstallerKeyPath(languageLibrary), n, values);
  return n;
}

void ReadAndApplyInstallerReport(platform::HMODULE languageLibrary, int& nReportCount,
                                 const char* szAddress, int nCallerCode) {
  if (languageLibrary == nullptr) {
    platform::MessageBoxA(nullptr, "Could not load language library", "", platform::MB_OK);
    return;
  }
  std::unique_ptr<InstallerRequests> requests = MakeInstallerRequests();
  InstallerDeviceReads reads = ReadInstallerDevice(*requests, szAddress, nCallerCode);
  ApplyInstallerReport(languageLibrary, nReportCount, szAddress, nCallerCode, reads);
}

}  // namespace ps
