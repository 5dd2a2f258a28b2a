// The typed registry reads and key opening of registry_access.h.
#include "platform/registry_access.h"

#include <array>
#include <climits>

#include "platform/debug_log.h"

namespace ps::platform {

// Wraps the handle and buffer calls of registry.h in owning and optional results. The two key
// functions hand the opened handle to a UniqueHKEY, which closes it. The text reader goes through
// ReadRegistryValue, while the number reader queries straight into a fixed buffer.
UniqueHKEY OpenRegistryKey(HKEY parent, const std::string& subKey, REGSAM access, LONG* result) {
  HKEY opened = nullptr;
  const LONG status = RegOpenKeyExA(parent, subKey.c_str(), 0, access, &opened);
  if (result) *result = status;
  return UniqueHKEY(status == ERROR_SUCCESS ? opened : nullptr);
}

UniqueHKEY CreateRegistryKey(HKEY parent, const std::string& subKey, REGSAM access, LONG* result) {
  HKEY opened = nullptr;
  const LONG status = RegCreateKeyExA(parent, subKey.c_str(), access, &opened, nullptr);
  if (result) *result = status;
  return UniqueHKEY(status == ERROR_SUCCESS ? opened : nullptr);
}

std::optional<RegistryValue> ReadRegistryValue(HKEY key, const char* name, LONG* result) {
  RegistryValue value;
  DWORD size = 0;
  LONG status = RegQueryValueExA(key, name, &value.type, nullptr, &size);
  // ERROR_MORE_DATA means the value grew after its size was read; size now holds the new need, so
  // the loop allocates again.
  while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
    value.data.assign(size, '\0');
    status =
        RegQueryValueExA(key, name, &value.type, reinterpret_cast<BYTE*>(value.data.data()), &size);
    if (status == ERROR_SUCCESS) {
      // The value may have shrunk since it was measured, so the spare zero bytes are cut off.
      value.data.resize(size);
      break;
    }
  }
  if (result) *result = status;
  if (status != ERROR_SUCCESS) return std::nullopt;
  return value;
}

namespace {

// The one line a value of an unexpected type or size leaves in the debug log.
void ReportUnexpectedValue(const char* name, DWORD type, const char* wanted) {
  const std::string line = std::string("registry value \"") + (name ? name : "") +
                           "\" has type " + std::to_string(type) + ", not " + wanted +
                           ": read as missing";
  OutputDebugStringA(line.c_str());
}

}  // namespace

std::optional<std::string> ReadRegistryText(HKEY key, const char* name) {
  std::optional<RegistryValue> value = ReadRegistryValue(key, name);
  if (!value) return std::nullopt;
  if (value->type != REG_SZ && value->type != REG_EXPAND_SZ) {
    ReportUnexpectedValue(name, value->type, "REG_SZ");
    return std::nullopt;
  }
  std::string text = std::move(value->data);
  if (const std::size_t end = text.find('\0'); end != std::string::npos) text.resize(end);
  return text;
}

std::optional<DWORD> ReadRegistryDword(HKEY key, const char* name) {
  std::array<BYTE, 4> bytes{};
  DWORD size = bytes.size();
  DWORD type = REG_NONE;
  if (RegQueryValueExA(key, name, &type, bytes.data(), &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  if (type != REG_DWORD) {
    ReportUnexpectedValue(name, type, "REG_DWORD");
    return std::nullopt;
  }
  return DWORD{bytes[0]} | DWORD{bytes[1]} << 8 | DWORD{bytes[2]} << 16 | DWORD{bytes[3]} << 24;
}

std::optional<int> ReadRegistryCount(HKEY key, const char* name) {
  const std::optional<DWORD> number = ReadRegistryDword(key, name);
  if (!number) return std::nullopt;
  if (*number > static_cast<DWORD>(INT_MAX)) {
    OutputDebugStringA((std::string("registry value \"") + (name ? name : "") + "\" is " +
                        std::to_string(*number) + ", above " + std::to_string(INT_MAX) +
                        ": read as missing")
                           .c_str());
    return std::nullopt;
  }
  return static_cast<int>(*number);
}

}  // namespace ps::platform
