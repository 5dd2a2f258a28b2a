// The per-user key/value store that stands in for HKEY_CURRENT_USER.
//
// Keys are backslash paths compared without regard to case; each key holds named values of
// type REG_SZ or REG_DWORD (any type code is stored as given, with its raw bytes) and the
// unnamed default value (name "" or null). The store is the SQLite file `registry.sqlite3`
// in the configuration folder (config_folder.h); its schema is in docs/registry-store.md.
// Every write is one transaction in WAL mode with a busy timeout, so several processes may
// use the store at once and a crash loses nothing that returned before it.
//
// The calls keep the Win32 semantics that callers rely on:
// - RegOpenKeyExA of a key that does not exist fails with ERROR_FILE_NOT_FOUND and creates
//   nothing; RegCreateKeyExA creates the whole path.
// - RegQueryValueExA reports type and size; with a buffer that is too small it returns
//   ERROR_MORE_DATA, sets *cbData to the size needed and writes nothing into the buffer;
//   with a null buffer it only reports the size.
// - RegSetValueExA stores exactly cbData bytes (a REG_SZ written with or without its
//   terminating NUL is read back with the same length).
// - RegEnumValueA / RegEnumKeyExA by index over the current contents (index 0 after a delete
//   is the next remaining entry), in name order; ERROR_NO_MORE_ITEMS past the end.
// - A handle allows what its samDesired grants: KEY_QUERY_VALUE to query and enumerate values,
//   KEY_SET_VALUE to set and delete them, KEY_ENUMERATE_SUB_KEYS to enumerate sub-keys;
//   without the right the call fails with ERROR_ACCESS_DENIED. Opening, creating and deleting
//   sub-keys through a handle need no right on it. HKEY_CURRENT_USER allows everything.
// - Paths: parts separated by one ""; null or "" names the key itself; one trailing "" is
//   allowed; a leading "" or an empty part fails with ERROR_BAD_PATHNAME; a part longer
//   than 255 characters, a key more than 512 levels deep or a value name longer than 16383
//   with ERROR_INVALID_PARAMETER.
// - Enumerating by rising index (0, 1, 2, ...) costs the same for every step while the store
//   does not change: the handle's store remembers where the last step stopped. Sub-keys are
//   the keys whose path is the key's path and their name (a row of the file that claims
//   another parent is not listed), so walking the tree always ends.
// - A handle whose key was deleted fails with ERROR_KEY_DELETED; a closed or unknown handle
//   with ERROR_INVALID_HANDLE.
// A store file that cannot be opened or written makes the calls fail with an error code
// (ERROR_BADDB: the file is not a printscout store; ERROR_ACCESS_DENIED: it is not a regular
// file of the user's, its folder is not the user's own (config_folder.h), or a write to a
// store the user may only read; ERROR_CANTWRITE or ERROR_REGISTRY_IO_FAILED: a write or read
// failed); nothing is thrown, and the file and everything already stored are left as they
// were. A store the user may only read serves every read.
//
// The store follows $PRINTSCOUT_HOME: the calls through HKEY_CURRENT_USER use the store of
// the configuration folder at the time of the call (opened once per process and folder);
// a key handle keeps using the store it was opened in. Thread-safe; usable after fork().
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/win32_types.h"

namespace ps::platform {

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// The store's limits, as on Windows: a key name (one part of a path) of at most 255
// characters, keys at most 512 levels below HKEY_CURRENT_USER, value names of at most 16383
// characters. A call that would pass one fails with ERROR_INVALID_PARAMETER.
inline constexpr std::size_t kMaxKeyNameLength = 255;
inline constexpr std::size_t kMaxKeyDepth = 512;
inline constexpr std::size_t kMaxValueNameLength = 16383;

inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// An open key. Opaque; obtained from RegOpenKeyExA / RegCreateKeyExA and released with
// RegCloseKey (or owned by a UniqueHKEY).
struct RegistryKey;
using HKEY = RegistryKey*;

// The root of the per-user store. Never closed (RegCloseKey on it does nothing).
HKEY HkeyCurrentUser();

// The store file the calls through HKEY_CURRENT_USER use now (empty when no configuration
// folder is known). For messages and tools; the file may not exist yet.
std::filesystem::path RegistryStoreFile();
#define HKEY_CURRENT_USER (::ps::platform::HkeyCurrentUser())

LONG RegOpenKeyExA(HKEY hKey, const char* lpSubKey, DWORD ulOptions, REGSAM samDesired,
                   HKEY* phkResult);
// Creates every missing key of the path. lpdwDisposition (may be null) receives
// REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
LONG RegCreateKeyExA(HKEY hKey, const char* lpSubKey, REGSAM samDesired, HKEY* phkResult,
                     DWORD* lpdwDisposition);
LONG RegCloseKey(HKEY hKey);

// lpValueName null or "" names the unnamed default value.
LONG RegSetValueExA(HKEY hKey, const char* lpValueName, DWORD dwType, const BYTE* lpData,
                    DWORD cbData);
LONG RegQueryValueExA(HKEY hKey, const char* lpValueName, DWORD* lpType, BYTE* lpData,
                      DWORD* lpcbData);
LONG RegDeleteValueA(HKEY hKey, const char* lpValueName);
// Deletes a key that has no sub-keys, with its values.
LONG RegDeleteKeyA(HKEY hKey, const char* lpSubKey);
// Deletes a key with all its sub-keys and values (RegDeleteTree).
LONG RegDeleteTreeA(HKEY hKey, const char* lpSubKey);

// One value of a batch write.
struct RegValueEntry {
  std::string name;  // "" names the unnamed default value
  DWORD type = REG_SZ;
  std::string data;  // raw bytes, written exactly (a REG_SZ carries its NUL when it is given)
};

// Creates the sub-key when missing (null or "" names hKey itself) and writes every value in
// one transaction: afterwards all of them are stored, or none is and nothing changed. Other
// processes see either none or all. Beside the single calls' results it tells apart
// ERROR_DISK_FULL (the disk is full) and ERROR_BUSY (another process held the store for
// longer than the busy timeout); ERROR_BADDB as always for a file that is not a store.
LONG RegSetKeyValuesA(HKEY hKey, const char* lpSubKey, std::span<const RegValueEntry> values);

// Picks, by name, the values of a key that a rewrite removes.
using RegValueNameFilter = std::function<bool(std::string_view name)>;

// RegSetKeyValuesA that first removes the key's values `remove` picks (as first written;
// called inside the transaction, so it must not call the store), then writes `values`: a
// reader sees the key as it was or as it is afterwards, never a mix. Results as
// RegSetKeyValuesA.
LONG RegRewriteKeyValuesA(HKEY hKey, const char* lpSubKey, std::span<const RegValueEntry> values,
                          const RegValueNameFilter& remove);

// *lpcchValueName: in, the name buffer's size in characters; out, the name's length without
// the NUL. lpType, lpData and lpcbData may be null.
LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, char* lpValueName, DWORD* lpcchValueName,
                   DWORD* lpType, BYTE* lpData, DWORD* lpcbData);
LONG RegEnumKeyExA(HKEY hKey, DWORD dwIndex, char* lpName, DWORD* lpcchName);

struct RegKeyCloser {
  void operator()(RegistryKey* key) const { RegCloseKey(key); }
};
// Owns an open key and closes it when it goes.
using UniqueHKEY = std::unique_ptr<RegistryKey, RegKeyCloser>;

}  // namespace ps::platform
