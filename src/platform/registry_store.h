// One open per-user store file: the SQLite connection behind the registry calls
// (registry.h) and the operations on keys and values that they are built from. The schema
// is described in docs/registry-store.md.
//
// Key paths arrive here already split into their parts; keys and value names are found by
// their ASCII-folded form and keep the spelling of their first writer. Every write runs as
// one IMMEDIATE transaction. A store object may be shared by several open keys; its calls
// are serialised by a mutex. After fork() the child opens a connection of its own on first
// use (a connection must not cross a fork).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sqlite_database.h"
#include "platform/win32_types.h"

namespace ps::platform {

// A key as the store knows it. Ids are never reused, so a record of a deleted key never
// names a key made later.
struct KeyRecord {
  std::int64_t id = 0;
  std::string path;         // as first written, parts joined by "\"; "" for the root
  std::string folded_path;  // the unique lookup form
};

struct ValueRecord {
  std::string name;  // as first written; "" for the default value
  DWORD type = 0;
  std::string data;  // raw bytes
};

class RegistryStore {
 public:
  // Opens the store file, creating it (and its schema) when missing. Fails with ERROR_BADDB
  // for a file that is not a printscout store (it is left as it is), ERROR_ACCESS_DENIED for
  // one that cannot be written, ERROR_REGISTRY_IO_FAILED otherwise.
  static LONG Open(const std::filesystem::path& file, std::shared_ptr<RegistryStore>* store);

  const std::filesystem::path& File() const { return file_; }
  // True while the path still names the file this object opened (not deleted or replaced).
  bool StillAtPath() const;

  LONG Root(KeyRecord* root);
  // The key at base + parts; ERROR_FILE_NOT_FOUND when missing, ERROR_KEY_DELETED when base
  // is gone. Empty parts find base itself.
  LONG FindKey(const KeyRecord& base, const std::vector<std::string>& parts, KeyRecord* found);
  // Creates every missing key of base + parts; *created tells whether the last one was new.
  LONG CreateKey(const KeyRecord& base, const std::vector<std::string>& parts, KeyRecord* key,
                 bool* created);
  // Deletes the key at base + parts with its values; ERROR_ACCESS_DENIED when it has
  // sub-keys or is the root.
  LONG DeleteKey(const KeyRecord& base, const std::vector<std::string>& parts);
  // Deletes every sub-key and value of the key at base + parts, and the key itself unless
  // keep_key (the root is always kept).
  LONG DeleteTree(const KeyRecord& base, const std::vector<std::string>& parts, bool keep_key);

  LONG SetValue(const KeyRecord& key, std::string_view name, DWORD type,
                std::span<const std::uint8_t> data);
  // Creates base + parts when missing, removes the values `remove` picks by name (none when
  // empty) and sets every value, all in one transaction; see RegSetKeyValuesA for the results.
  LONG SetValues(const KeyRecord& base, const std::vector<std::string>& parts,
                 std::span<const ValueRecord> values,
                 const std::function<bool(std::string_view)>& remove = nullptr);
  LONG QueryValue(const KeyRecord& key, std::string_view name, ValueRecord* value);
  LONG DeleteValue(const KeyRecord& key, std::string_view name);
  // By index in the order of the folded names; ERROR_NO_MORE_ITEMS past the end. Step
  // index + 1 after step index of the same key seeks from where that one stopped, while the
  // store is unchanged. Sub-keys whose row does not fit its parent's path are not listed.
  LONG EnumValue(const KeyRecord& key, DWORD index, ValueRecord* value);
  LONG EnumKey(const KeyRecord& key, DWORD index, std::string* name);

  RegistryStore(const RegistryStore&) = delete;
  RegistryStore& operator=(const RegistryStore&) = delete;

 private:
  RegistryStore() = default;

  LONG Connect();          // opens and configures the connection of this process
  LONG EnsureConnected();  // reconnects in a child after fork()
  LONG KeyExists(std::int64_t id);
  LONG Lookup(std::string_view folded_path, KeyRecord* found);
  LONG DeleteKeysAndValues(const KeyRecord& key, bool include_key);
  // Inside a write transaction: the key at base + parts, made when missing.
  LONG InsertMissingKeys(const KeyRecord& base, const std::vector<std::string>& parts,
                         KeyRecord* key, bool* created);
  // Inside a write transaction: deletes the values of the key whose names `remove` picks.
  LONG RemoveValues(const KeyRecord& key, const std::function<bool(std::string_view)>& remove);
  LONG UpsertValue(const KeyRecord& key, std::string_view name, DWORD type,
                   std::span<const std::uint8_t> data);

  // Where the last enumeration step stopped: the key, its index, and the folded name (or
  // path) of the entry it returned, valid for the store version it was read at.
  // Changes with every commit to the file, by this connection (own) or another (others).
  struct StoreVersionMark {
    std::int64_t others = 0;
    std::int64_t own = 0;
    bool operator==(const StoreVersionMark&) const = default;
  };
  struct EnumCursor {
    std::int64_t key_id = 0;
    DWORD index = 0;
    std::string after;
    StoreVersionMark version;
    bool valid = false;
  };
  enum class EnumKind { kValues, kSubKeys };
  // The statement of sql (a literal: its address is the key), prepared once per connection;
  // reset by the caller's CachedStatement when its use ends. Null when preparing fails.
  SqliteStatement* Cached(const char* sql, int* rc);
  void DropCachedStatements(bool abandon);
  LONG StoreVersion(StoreVersionMark* version);
  // The entry at index (see EnumValue; for sub-keys only the name is set); moves the cursor
  // there.
  LONG Enumerate(const KeyRecord& key, DWORD index, EnumKind kind, ValueRecord* entry);

  std::mutex mutex_;
  std::filesystem::path file_;
  SqliteDatabase db_;
  pid_t pid_ = 0;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool read_only_ = false;  // the user may only read the file: writes are refused
  EnumCursor value_cursor_;
  EnumCursor key_cursor_;
  std::unordered_map<const char*, SqliteStatement> cached_;
};

}  // namespace ps::platform
