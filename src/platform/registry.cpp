// The registry calls of registry.h over the store file of the configuration folder
// (registry_store.h): handle bookkeeping, path and argument checks, buffer semantics.
#include "platform/registry.h"

#include <algorithm>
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

// What a handle stands for: its store and key.
struct ResolvedKey {
  std::shared_ptr<RegistryStore> store;
  KeyRecord record;
};

// The store and key record behind a handle whose access grants `needed` (0: no right is
// needed, as for opening, creating and deleting sub-keys).
LONG Resolve(HKEY hKey, REGSAM needed, ResolvedKey* key) {
  if (hKey == nullptr) return ERROR_INVALID_HANDLE;
  if (hKey == &RootKey()) {
    if (LONG result = CurrentStore(&key->store); result != ERROR_SUCCESS) return result;
    return key->store->Root(&key->record);
  }
  std::lock_guard lock(Keys().mutex);
  if (!Keys().keys.contains(hKey)) return ERROR_INVALID_HANDLE;
  if ((hKey->access & needed) != needed) return ERROR_ACCESS_DENIED;
  key->store = hKey->store;
  key->record = hKey->record;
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

// The Win32 buffer rule for value data: a null buffer only learns the size; one that is too
// small gets ERROR_MORE_DATA and the size needed, and nothing is written into it.
LONG CopyData(const std::string& data, BYTE* lpData, DWORD* lpcbData) {
  if (lpcbData == nullptr) return ERROR_SUCCESS;
  const auto size = static_cast<DWORD>(data.size());
  if (lpData != nullptr) {
    if (*lpcbData < size) {
      *lpcbData = size;
      return ERROR_MORE_DATA;
    }
    std::copy(data.begin(), data.end(), lpData);  // raw bytes: a text keeps its stored length
  }
  *lpcbData = size;
  return ERROR_SUCCESS;
}

// The same for a name, in characters: the buffer must hold the name and its NUL; the length
// reported leaves the NUL out.
LONG CopyName(const std::string& name, char* lpName, DWORD* lpcchName) {
  const auto length = static_cast<DWORD>(name.size());
  if (*lpcchName <= length) {
    *lpcchName = length;
    return ERROR_MORE_DATA;
  }
  name.copy(lpName, length);
  lpName[length] = '\0';
  *lpcchName = length;
  return ERROR_SUCCESS;
}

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
  ResolvedKey base;
  if (LONG result = Resolve(hKey, 0, &base); result != ERROR_SUCCESS) return result;
  KeyRecord found;
  if (LONG result = base.store->FindKey(base.record, parts, &found); result != ERROR_SUCCESS) {
    return result;
  }
  *phkResult = NewHandle(std::move(base.store), std::move(found), samDesired);
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY hKey, const char* lpSubKey, REGSAM samDesired, HKEY* phkResult,
                     DWORD* lpdwDisposition) {
  if (phkResult == nullptr) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  std::vector<std::string> parts;
  if (LONG result = SplitSubKey(lpSubKey, &parts); result != ERROR_SUCCESS) return result;
  ResolvedKey base;
  if (LONG result = Resolve(hKey, 0, &base); result != ERROR_SUCCESS) return result;
  KeyRecord key;
  bool created = false;
  if (LONG result = base.store->CreateKey(base.record, parts, &key, &created);
      result != ERROR_SUCCESS) {
    return result;
  }
  if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *phkResult = NewHandle(std::move(base.store), std::move(key), samDesired);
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
  ResolvedKey key;
  if (LONG result = Resolve(hKey, KEY_SET_VALUE, &key); result != ERROR_SUCCESS) return result;
  return key.store->SetValue(key.record, name, dwType,
                             std::span<const std::uint8_t>(lpData, cbData));
}

LONG RegSetKeyValuesA(HKEY hKey, const char* lpSubKey, std::span<const RegValueEntry> values) {
  return RegRewriteKeyValuesA(hKey, lpSubKey, values, nullptr);
}

LONG RegRewriteKeyValuesA(HKEY hKey, const char* lpSubKey, std::span<const RegValueEntry> values,
                          const RegValueNameFilter& remove) {
  std::vector<std::string> parts;
  if (LONG result = SplitSubKey(lpSubKey, &parts); result != ERROR_SUCCESS) return result;
  std::vector<ValueRecord> records;
  records.reserve(values.size());
  for (const RegValueEntry& value : values) {
    if (value.name.size() > kMaxValueNameLength) return ERROR_INVALID_PARAMETER;
    records.push_back(ValueRecord{value.name, value.type, value.data});
  }
  // Values of the handle's own key need its right to set values; a sub-key is created as
  // RegCreateKeyExA would.
  ResolvedKey key;
  if (LONG result = Resolve(hKey, parts.empty() ? KEY_SET_VALUE : 0, &key);
      result != ERROR_SUCCESS) {
    return result;
  }
  return key.store->SetValues(key.record, parts, records, remove);
}

LONG RegQueryValueExA(HKEY hKey, const char* lpValueName, DWORD* lpType, BYTE* lpData,
                      DWORD* lpcbData) {
  if (lpData != nullptr && lpcbData == nullptr) return ERROR_INVALID_PARAMETER;
  std::string_view name;
  if (LONG result = ValueName(lpValueName, &name); result != ERROR_SUCCESS) return result;
  ResolvedKey key;
  if (LONG result = Resolve(hKey, KEY_QUERY_VALUE, &key); result != ERROR_SUCCESS) return result;
  ValueRecord value;
  if (LONG result = key.store->QueryValue(key.record, name, &value); result != ERROR_SUCCESS) {
    return result;
  }
  if (lpType) *lpType = value.type;
  return CopyData(value.data, lpData, lpcbData);
}

LONG RegDeleteValueA(HKEY hKey, const char* lpValueName) {
  std::string_view name;
  if (LONG result = ValueName(lpValueName, &name); result != ERROR_SUCCESS) return result;
  ResolvedKey key;
  if (LONG result = Resolve(hKey, KEY_SET_VALUE, &key); result != ERROR_SUCCESS) return result;
  return key.store->DeleteValue(key.record, name);
}

LONG RegDeleteKeyA(HKEY hKey, const char* lpSubKey) {
  if (lpSubKey == nullptr) return ERROR_INVALID_PARAMETER;
  std::vector<std::string> parts;
  if (LONG result = SplitSubKey(lpSubKey, &parts); result != ERROR_SUCCESS) return result;
  ResolvedKey base;
  if (LONG result = Resolve(hKey, 0, &base); result != ERROR_SUCCESS) return result;
  return base.store->DeleteKey(base.record, parts);
}

LONG RegDeleteTreeA(HKEY hKey, const char* lpSubKey) {
  std::vector<std::string> parts;
  if (LONG result = SplitSubKey(lpSubKey, &parts); result != ERROR_SUCCESS) return result;
  ResolvedKey base;
  if (LONG result = Resolve(hKey, 0, &base); result != ERROR_SUCCESS) return result;
  // Without a sub-key the key's contents go and the key itself stays.
  return base.store->DeleteTree(base.record, parts, /*keep_key=*/parts.empty());
}

LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, char* lpValueName, DWORD* lpcchValueName,
                   DWORD* lpType, BYTE* lpData, DWORD* lpcbData) {
  if (lpValueName == nullptr || lpcchValueName == nullptr) return ERROR_INVALID_PARAMETER;
  if (lpData != nullptr && lpcbData == nullptr) return ERROR_INVALID_PARAMETER;
  ResolvedKey key;
  if (LONG result = Resolve(hKey, KEY_QUERY_VALUE, &key); result != ERROR_SUCCESS) return result;
  ValueRecord value;
  if (LONG result = key.store->EnumValue(key.record, dwIndex, &value); result != ERROR_SUCCESS) {
    return result;
  }
  if (LONG result = CopyName(value.name, lpValueName, lpcchValueName); result != ERROR_SUCCESS) {
    return result;
  }
  if (lpType) *lpType = value.type;
  return CopyData(value.data, lpData, lpcbData);
}

LONG RegEnumKeyExA(HKEY hKey, DWORD dwIndex, char* lpName, DWORD* lpcchName) {
  if (lpName == nullptr || lpcchName == nullptr) return ERROR_INVALID_PARAMETER;
  ResolvedKey key;
  if (LONG result = Resolve(hKey, KEY_ENUMERATE_SUB_KEYS, &key); result != ERROR_SUCCESS) {
    return result;
  }
  std::string name;
  if (LONG result = key.store->EnumKey(key.record, dwIndex, &name); result != ERROR_SUCCESS) {
    return result;
  }
  return CopyName(name, lpName, lpcchName);
}

}  // namespace ps::platform
