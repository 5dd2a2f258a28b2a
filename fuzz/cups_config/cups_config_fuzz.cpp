// libFuzzer target for the CUPS backend's configuration: whatever the file holds, the values
// taken are within their bounds and no problem line carries a control character.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "backend_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ps::cups::ParsedConfig parsed =
      ps::cups::ParseBackendConfig(std::string_view(reinterpret_cast<const char*>(data), size));
  const ps::cups::BackendConfig& c = parsed.config;
  if (c.waitSeconds < 1 || c.waitSeconds > 10) __builtin_trap();
  if (c.versionMode != 1 && c.versionMode != 3 && c.versionMode != 13) __builtin_trap();
  if (c.callerCode && *c.callerCode < 0) __builtin_trap();
  if (!c.idFile.empty() && c.idFile.front() != '/') __builtin_trap();
  for (const std::string& problem : parsed.problems) {
    for (const unsigned char ch : problem) {
      if (ch < 0x20 || ch >= 0x7F) __builtin_trap();
    }
  }
  return 0;
}
