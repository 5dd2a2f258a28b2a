// The registry calls of registry.h over the store file of the configuration folder
// (registry_store.h): handle bookkeeping, path and argument checks, buffer semantics.
#include "platform/registry.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/config_folder.h"
#include "platform/registry_store.h"

namespace ps::platform {

struct RegistryKey {
  std::shared_ptr<RegistryStore> store;  // null for the root: it follows the current store
  KeyRecord record;
  REGSAM access = 0;
};

namespace {

constexpr std::size_t kMaxKeyNameLength = 255;      // one part of a key path
constexpr std::size_t kMaxValueNameLength = 16383;  // as on Windows
constexpr const char* kStoreFileName = "registry.sqlite3";

RegistryKey& RootKey() {
  static RegistryKey root{nullptr, KeyRecord{}, KEY_ALL_ACCESS};
  return root;
}

// Every key handed out and not yet closed, so that a stale or foreign handle is refused
// instead of followed.
struct OpenKeys {
  std::mutex mutex;
  std::unordered_map<RegistryKey*, std::unique_ptr<RegistryKey>> keys;
};
OpenKeys& Keys() {
  static OpenKeys open;
  return open;
}

// The store of the current configuration folder. Reopened when $PRINTSCOUT_HOME (or the
// file at its path) changes; keys opened before keep the store they were opened in.
LONG CurrentStore(std::shared_ptr<RegistryStore>* store) {
  static std::mutex mutex;
  static std::shared_ptr<RegistryStore> cached;
  std::lock_guard lock(mutex);
  std::filesystem::path folder = ConfigFolderPath();
  if (folder.empty()) return ERROR_REGISTRY_IO_FAILED;
  std::filesystem::path file = folder / kStoreFileName;
  if (cached && cached->File() == file && cached->StillAtPath()) {
    *store = cached;
    return ERROR_SUCCESS;
  }
  cached.reset();
  if (ConfigFolder().empty()) return ERROR_ACCESS_DENIED;
  std::shared_ptr<RegistryStore> opened;
  if (LONG result = RegistryStore::Open(file, &opened); result != ERROR_SUCCESS) return result;
  cached = opened;
  *store = std::move(opened);
  return ERROR_SUCCESS;
}

// The store and key record behind a handle.
LONG Resolve(HKEY hKey, std::shared_ptr<RegistryStore>* store, KeyRecord* record, REGSAM* access) {
  if (hKey == nullptr) return ERROR_INVALID_HANDLE;
  if (hKey == &RootKey()) {
    if (LONG result = CurrentStore(store); result != ERROR_SUCCESS) return result;
    *access = KEY_ALL_ACCESS;
    return (*store)->Root(record);
  }
  std::lock_guard lock(Keys().mutex);
  if (!Keys().keys.contains(hKey)) return ERROR_INVALID_HANDLE;
  *store = hKey->store;
  *record = hKey->record;
  *access = hKey->access;
  return ERROR_SUCCESS;
}

// Splits "A\B\C" into its parts. Null or "" is the key itself; one trailing backslash is
// allowed; a leading backslash or an empty part is a bad path.
LONG SplitSubKey(const char* lpSubKey, std::vector<std::string>* parts) {
  parts->clear();
  if (lpSubKey == nullptr || *lpSubKey == '\0') return ERROR_SUCCESS;
  std::string_view path(lpSubKey);
  if (path.front() == '\\') return ERROR_BAD_PATHNAME;
  if (path.back() == '\\') path.remove_suffix(1);
  while (true) {
    std::size_t cut = path.find('\\');
    std::string_view part = path.substr(0, cut);
    if (part.empty()) return ERROR_BAD_PATHNAME;
    if (part.size() > kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
    parts->emplace_back(part);
    if (cut == std::string_view::npos) return ERROR_SUCCESS;
    path.remove_prefix(cut + 1);
  }
}

LONG ValueName(const char* lpValueName, std::string_view* name) {
  *name = lpValueName ? std::string_view(lpValueName) : std::string_view();
  return name->size() > kMaxValueNameLength ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
}

HKEY NewHandle(std::shared_ptr<RegistryStore> store, KeyRecord record, REGSAM access) {
  auto key =
      std::make_unique<RegistryKey>(RegistryKey{std::move(store), std::move(record), access});
  HKEY handle = key.get();
  std::lock_guard lock(Keys().mutex);
  Keys().keys.emplace(handle, std::move(key));
  return handle;
}

bool Allows(REGSAM granted, REGSAM needed) { return (granted & needed) == needed; }

}  // namespace

HKEY HkeyCurrentUser() { return &RootKey(); }

std::filesystem::path RegistryStoreFile() {
  std::filesystem::path folder = ConfigFolderPath();
  return folder.empty() ? folder : folder / kStoreFileName;
}

LONG RegOpenKeyExA(HKEY hKey, const char* lpSubKey, DWORD /*ulOptions*/, REGSAM samDesired,
                   HKEY* phkResult) {
  if (phkResult == nullptr) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  std::vector<std::string> parts;
  if (LONG result = SplitSubKey(lpSubKey, &parts); result != ERROR_SUCCESS) return result;
  std::shared_ptr<RegistryStore> store;
  KeyRecord base;
  REGSAM access = 0;
  if (LONG result = Resolve(hKey, &store, &base, &access); result != ERROR_SUCCESS) {
    return result;
  }
  KeyRecord found;
  if (LONG result = store->FindKey(base, parts, &found); result != ERROR_SUCCESS) return result;
  *phkResult = NewHandle(std::move(store), std::move(found), samDesired);
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY hKey, const char* lpSubKey, REGSAM samDesired, HKEY* phkResult,
                     DWORD* lpdwDisposition) {
  if (phkResult == nullptr) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  std::vector<std::string> parts;
  if (LONG result = SplitSubKey(lpSubKey, &parts); result != ERROR_SUCCESS) return result;
  std::shared_ptr<RegistryStore> store;
  KeyRecord base;
  REGSAM access = 0;
  if (LONG result = Resolve(hKey, &store, &base, &access); result != ERROR_SUCCESS) {
    return result;
  }
  KeyRecord key;
  bool created = false;
  if (LONG result = store->CreateKey(base, parts, &key, &created); result != ERROR_SUCCESS) {
    return result;
  }
  if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *phkResult = NewHandle(std::move(store), std::move(key), samDesired);
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY hKey) {
  if (hKey == &RootKey()) return ERROR_SUCCESS;
  if (hKey == nullptr) return ERROR_INVALID_HANDLE;
  std::unique_ptr<RegistryKey> closing;  // freed after the lock is given back
  std::lock_guard lock(Keys().mutex);
  auto found = Keys().keys.find(hKey);
  if (found == Keys().keys.end()) return ERROR_INVALID_HANDLE;
  closing = std::move(found->second);
  Keys().keys.erase(found);
  return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY hKey, const char* lpValueName, DWORD dwType, const BYTE* lpData,
                    DWORD cbData) {
  if (lpData == nullptr && cbData != 0) return ERROR_INVALID_PARAMETER;
  std::string_view name;
  if (LONG result = ValueName(lpValueName, &name); result != ERROR_SUCCESS) return result;
  std::shared_ptr<RegistryStore> store;
  KeyRecord key;
  REGSAM access = 0;
  if (LONG result = Resolve(hKey, &store, &key, &access); result != ERROR_SUCCESS) return result;
  if (!Allows(access, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  return store->SetValue(key, name, dwType, std::span<const std::uint8_t>(lpData, cbData));
}

LONG RegSetKeyValuesA(HKEY hKey, const char* lpSubKey, std::span<const RegValueEntry> values) {
  std::vector<std::string> parts;
  if (LONG result = SplitSubKey(lpSubKey, &parts); result != ERROR_SUCCESS) return result;
  std::vector<ValueRecord> records;
  records.reserve(values.size());
  for (const RegValueEntry& value : values) {
    if (value.name.size() > kMaxValueNameLength) return ERROR_INVALID_PARAMETER;
    records.push_back(ValueRecord{value.name, value.type, value.data});
  }
  std::shared_ptr<RegistryStore> store;
  KeyRecord base;
  REGSAM access = 0;
  if (LONG result = Resolve(hKey, &store, &base, &access); result != ERROR_SUCCESS) {
    return result;
  }
  if (parts.empty() && !Allows(access, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  return store->SetValues(base, parts, records);
}

LONG RegQueryValueExA(HKEY hKey, const char* lpValueName, DWORD* lpType, BYTE* lpData,
                      DWORD* lpcbData) {
  if (lpData != nullptr && lpcbData == nullptr) return ERROR_INVALID_PARAMETER;
  std::string_view name;
  if (LONG result = ValueName(lpValueName, &name); result != ERROR_SUCCESS) return result;
  std::shared_ptr<RegistryStore> store;
  KeyRecord key;
  REGSAM access = 0;
  if (LONG result = Resolve(hKey, &store, &key, &access); result != ERROR_SUCCESS) return result;
  if (!Allows(access, KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  ValueRecord value;
  if (LONG result = store->QueryValue(key, name, &value); result != ERROR_SUCCESS) return result;
  if (lpType) *lpType = value.type;
  if (lpcbData == nullptr) return ERROR_SUCCESS;
  const auto size = static_cast<DWORD>(value.data.size());
  if (lpData == nullptr) {
    *lpcbData = size;
    return ERROR_SUCCESS;
  }
  if (*lpcbData < size) {
    *lpcbData = size;
    return ERROR_MORE_DATA;
  }
  if (size) std::memcpy(lpData, value.data.data(), size);
  *lpcbData = size;
  return ERROR_SUCCESS;
}

LONG RegDeleteValueA(HKEY hKey, const char* lpValueName) {
  std::string_view name;
  if (LONG result = ValueName(lpValueName, &name); result != ERROR_SUCCESS) return result;
  std::shared_ptr<RegistryStore> store;
  KeyRecord key;
  REGSAM access = 0;
  if (LONG result = Resolve(hKey, &store, &key, &access); result != ERROR_SUCCESS) return result;
  if (!Allows(access, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  return store->DeleteValue(key, name);
}

LONG RegDeleteKeyA(HKEY hKey, const char* lpSubKey) {
  if (lpSubKey == nullptr) return ERROR_INVALID_PARAMETER;
  std::vector<std::string> parts;
  if (LONG result = SplitSubKey(lpSubKey, &parts); result != ERROR_SUCCESS) return result;
  std::shared_ptr<RegistryStore> store;
  KeyRecord base;
  REGSAM access = 0;
  if (LONG result = Resolve(hKey, &store, &base, &access); result != ERROR_SUCCESS) {
    return result;
  }
  return store->DeleteKey(base, parts);
}

LONG RegDeleteTreeA(HKEY hKey, const char* lpSubKey) {
  std::vector<std::string> parts;
  if (LONG result = SplitSubKey(lpSubKey, &parts); result != ERROR_SUCCESS) return result;
  std::shared_ptr<RegistryStore> store;
  KeyRecord base;
  REGSAM access = 0;
  if (LONG result = Resolve(hKey, &store, &base, &access); result != ERROR_SUCCESS) {
    return result;
  }
  // Without a sub-key the key's contents go and the key itself stays.
  return store->DeleteTree(base, parts, /*keep_key=*/parts.empty());
}

LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, char* lpValueName, DWORD* lpcchValueName,
                   DWORD* lpType, BYTE* lpData, DWORD* lpcbData) {
  if (lpValueName == nullptr || lpcchValueName == nullptr) return ERROR_INVALID_PARAMETER;
  if (lpData != nullptr && lpcbData == nullptr) return ERROR_INVALID_PARAMETER;
  std::shared_ptr<RegistryStore> store;
  KeyRecord key;
  REGSAM access = 0;
  if (LONG result = Resolve(hKey, &store, &key, &access); result != ERROR_SUCCESS) return result;
  if (!Allows(access, KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  ValueRecord value;
  if (LONG result = store->EnumValue(key, dwIndex, &value); result != ERROR_SUCCESS) {
    return result;
  }
  const auto name_length = static_cast<DWORD>(value.name.size());
  if (*lpcchValueName <= name_length) {
    *lpcchValueName = name_length;
    return ERROR_MORE_DATA;
  }
  std::memcpy(lpValueName, value.name.c_str(), name_length + 1);
  *lpcchValueName = name_length;
  if (lpType) *lpType = value.type;
  if (lpcbData == nullptr) return ERROR_SUCCESS;
  const auto size = static_cast<DWORD>(value.data.size());
  if (lpData != nullptr) {
    if (*lpcbData < size) {
      *lpcbData = size;
      return ERROR_MORE_DATA;
    }
    if (size) std::memcpy(lpData, value.data.data(), size);
  }
  *lpcbData = size;
  return ERROR_SUCCESS;
}

LONG RegEnumKeyExA(HKEY hKey, DWORD dwIndex, char* lpName, DWORD* lpcchName) {
  if (lpName == nullptr || lpcchName == nullptr) return ERROR_INVALID_PARAMETER;
  std::shared_ptr<RegistryStore> store;
  KeyRecord key;
  REGSAM access = 0;
  if (LONG result = Resolve(hKey, &store, &key, &access); result != ERROR_SUCCESS) return result;
  if (!Allows(access, KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
  std::string name;
  if (LONG result = store->EnumKey(key, dwIndex, &name); result != ERROR_SUCCESS) return result;
  const auto length = static_cast<DWORD>(name.size());
  if (*lpcchName <= length) {
    *lpcchName = length;
    return ERROR_MORE_DATA;
  }
  std::memcpy(lpName, name.c_str(), length + 1);
  *lpcchName = length;
  return ERROR_SUCCESS;
}

}  // namespace ps::platform
