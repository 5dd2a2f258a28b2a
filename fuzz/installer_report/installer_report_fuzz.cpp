// Fuzzes the installer report's handling of outside input: a responder's printable address
// (turned into the reported address, its kind and its target), a sysObjectID tested against
// every caller code's families, and a device's answer turned into a stored value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "discovery/installer_discovery.h"
#include "identify/installer_device_reads.h"
#include "identify/installer_families.h"
#include "identify/installer_report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int selector = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  // A responder's printable text.
  auto pass = static_cast<ps::InstallerPass>(selector % 3);
  std::string address = ps::InstallerAddressText(pass, text);
  if (address.size() > ps::kInstallerFieldChars) __builtin_trap();
  ps::InstallerAddressKindOf(address);
  ps::InstallerTargetOf(address);

  // A sysObjectID against every caller code the table knows, and one it does not.
  for (int code : {4,   5,   12,  19,  21,  28,  47,  88,  89,  91,  92,  93,  94,  96,
                   100, 101, 102, 103, 124, 125, 126, 127, 128, 137, 138, 139, 140, 142}) {
    ps::IsReportedForCaller(code, text);
  }

  // A device's answer as a value.
  ps::snmp::Response response;
  response.status = (selector & 0x80) ? ps::snmp::Status::kOk : ps::snmp::Status::kErrorStatus;
  response.varbinds.push_back({"1.3.6.1.2.1.1.2.0", selector & 0x7f, text});
  ps::SysObjectIdOf(response);
  std::string value = ps::DescriptiveValueOf(response);
  if (value.size() > ps::kInstallerFieldChars || value.find('\0') != std::string::npos) {
    __builtin_trap();
  }
  return 0;
}
