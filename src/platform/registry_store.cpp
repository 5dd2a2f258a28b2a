// The per-user store file: opening and checking it, its schema, and the key and value
// operations of registry_store.h.
#include "platform/registry_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/ascii_case.h"
#include "platform/own_files.h"
#include "platform/registry.h"

namespace ps::platform {
namespace {

// 'PSRG' in the database header marks a printscout store; user_version is its schema.
constexpr std::int64_t kApplicationId = 0x50535247;
// Connect accepts an existing store just when its user_version equals this number, so raising it
// makes older files fail with ERROR_BADDB unless they are migrated first.
constexpr std::int64_t kSchemaVersion = 1;
// The id of the root row that kSchema inserts. DeleteKeysAndValues also spells it out in its SQL
// as "id <> 1".
constexpr std::int64_t kRootId = 1;
// In milliseconds: a statement waits up to 5 seconds for another connection's lock before it
// reports SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 5000;

// The literals here must agree with the constants above: 1347637831 is 0x50535247
// (kApplicationId), user_version is kSchemaVersion and the inserted row has kRootId. AUTOINCREMENT
// keeps the id of a deleted key from being given out again, which KeyExists relies on. The UNIQUE
// folded_path and the primary key (key_id, folded_name) make names that differ just in ASCII case
// the same entry.
constexpr const char* kSchema = R"sql(
CREATE TABLE keys (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent_id INTEGER REFERENCES keys(id),
  name TEXT NOT NULL,
  path TEXT NOT NULL,
  folded_path TEXT NOT NULL UNIQUE
);
CREATE INDEX keys_by_parent ON keys(parent_id, folded_path);
CREATE TABLE reg_values (
  key_id INTEGER NOT NULL REFERENCES keys(id),
  name TEXT NOT NULL,
  folded_name TEXT NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  PRIMARY KEY (key_id, folded_name)
) WITHOUT ROWID;
INSERT INTO keys (id, parent_id, name, path, folded_path) VALUES (1, NULL, '', '', '');
PRAGMA application_id = 1347637831;
PRAGMA user_version = 1;
)sql";

// SQLite reports a full disk as SQLITE_FULL, or, when the write that failed was to the
// shared-memory index, as an I/O error whose errno is ENOSPC.
bool DiskFull(sqlite3* db, int rc) {
  return PrimaryResult(rc) == SQLITE_FULL ||
         (PrimaryResult(rc) == SQLITE_IOERR && db != nullptr && sqlite3_system_errno(db) == ENOSPC);
}

// Opening tells a full disk apart: the installer's message depends on it.
LONG OpenError(sqlite3* db, int rc) {
  // Tested before the switch, because a full disk that shows up as SQLITE_IOERR would otherwise
  // end in the default case.
  if (DiskFull(db, rc)) return ERROR_DISK_FULL;
  switch (PrimaryResult(rc)) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return ERROR_BADDB;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH:
      return ERROR_ACCESS_DENIED;
    default:
      return ERROR_REGISTRY_IO_FAILED;
  }
}

// A lock that outlasts the busy timeout has no code of its own here: it is reported as
// ERROR_REGISTRY_IO_FAILED.
LONG ReadError(int rc) {
  switch (PrimaryResult(rc)) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return ERROR_BADDB;
    default:
      return ERROR_REGISTRY_IO_FAILED;
  }
}

// SQLITE_BUSY falls to the default case and SQLITE_FULL becomes ERROR_CANTWRITE. SetValues looks
// behind exactly these two results to find the finer code, so a change here must be matched there.
LONG WriteError(int rc) {
  switch (PrimaryResult(rc)) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return ERROR_BADDB;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_FULL:
    case SQLITE_IOERR:
      return ERROR_CANTWRITE;
    default:
      return ERROR_REGISTRY_IO_FAILED;
  }
}

// Levels below the root: "" is 0, "a" 1, "a\\b" 2.
std::size_t Depth(const KeyRecord& key) {
  // Without this case the root would count as level 1, since a path with no backslash is otherwise
  // one level deep.
  if (key.folded_path.empty()) return 0;
  return static_cast<std::size_t>(
             std::count(key.folded_path.begin(), key.folded_path.end(), '\\')) +
         1;
}

// A base at level 510 with two more parts reaches 512 and is accepted; with three parts it is
// refused. The sum is the depth of the last key, so checking it once covers the keys on the way.
bool TooDeep(const KeyRecord& base, const std::vector<std::string>& parts) {
  return Depth(base) + parts.size() > kMaxKeyDepth;
}

// A batch write tells a full disk and a store held by another process apart from other
// failures: the caller's message depends on it.
LONG BatchWriteError(sqlite3* db, int rc) {
  if (DiskFull(db, rc)) return ERROR_DISK_FULL;
  switch (PrimaryResult(rc)) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ERROR_BUSY;
    default:
      // What is neither a full disk nor a lock gets the same code as a single write would.
      return WriteError(rc);
  }
}

// The root's path is empty, so its children get no leading backslash: "" and "a" give "a", then
// "a" and "b" give "a\b". Folded and unfolded paths are both built here and so have the same
// shape.
std::string JoinPath(std::string_view base, std::string_view part) {
  if (base.empty()) return std::string(part);
  std::string path(base);
  path += '\\';
  path += part;
  return path;
}

// A use of a cached statement: reset when it ends, so that it holds no read open.
class CachedStatement {
 public:
  // The pointer is null when Cached could not prepare the statement, so callers test rc before
  // they use the arrow operator.
  explicit CachedStatement(SqliteStatement* statement) : statement_(statement) {}
  ~CachedStatement() {
    if (statement_) statement_->Reset();
  }
  // A copy would reset the statement when it ends, while the first user may still be reading its
  // row.
  CachedStatement(const CachedStatement&) = delete;
  CachedStatement& operator=(const CachedStatement&) = delete;
  SqliteStatement* operator->() const { return statement_; }

 private:
  SqliteStatement* statement_;
};

// BEGIN IMMEDIATE ... COMMIT; rolled back when it goes uncommitted.
class WriteTransaction {
 public:
  // IMMEDIATE takes the write lock at the start. What a method checks after this, such as
  // KeyExists, therefore stays true until its commit, and a busy store is reported before any
  // change is made.
  explicit WriteTransaction(SqliteDatabase& db) : db_(db) {
    begin_rc_ = db_.Execute("BEGIN IMMEDIATE");
  }
  ~WriteTransaction() {
    // This makes an early return in the middle of a write enough to undo it. When BEGIN failed
    // there is no transaction to roll back.
    if (begin_rc_ == SQLITE_OK && !done_) db_.Execute("ROLLBACK");
  }
  int BeginResult() const { return begin_rc_; }
  int Commit() {
    int rc = db_.Execute("COMMIT");
    // Set on success alone, so that a COMMIT that failed, for instance with a full disk, is still
    // rolled back by the destructor.
    if (rc == SQLITE_OK) done_ = true;
    return rc;
  }

 private:
  // Refers to the caller's database object, which must stay in place until this transaction has
  // ended.
  SqliteDatabase& db_;
  int begin_rc_;
  bool done_ = false;
};

}  // namespace

// Creates the file when it is missing, connects to it and then notes its device and inode, by
// which StillAtPath knows it again. *store is set on success and otherwise left alone.
LONG RegistryStore::Open(const std::filesystem::path& file, std::shared_ptr<RegistryStore>* store) {
  // A new store file is the user's own (SQLite gives its journal files the same mode).
  if (int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
      fd >= 0) {
    // Just the creation with mode 0600 was wanted; SQLite opens the file by itself. O_EXCL makes
    // the open fail for a file that already exists, and that failure is ignored because Connect
    // examines whatever is at the path.
    close(fd);
  }

  std::shared_ptr<RegistryStore> opened(new RegistryStore());
  opened->file_ = file;
  LONG result = opened->Connect();
  if (result != ERROR_SUCCESS) return result;
  struct stat info {};
  if (lstat(file.c_str(), &info) != 0) return ERROR_REGISTRY_IO_FAILED;
  opened->device_ = info.st_dev;
  opened->inode_ = info.st_ino;
  *store = std::move(opened);
  return ERROR_SUCCESS;
}

// A file that was removed, or replaced by another one under the same name, gives false.
// CurrentStore then drops its cached store and opens the path again.
bool RegistryStore::StillAtPath() const {
  struct stat info {};
  return stat(file_.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_;
}

// Works on a local connection and moves it into db_ as the last step, so a failure at any check
// leaves the store without a half-prepared connection. The order is: ownership of the file, its
// marks, then WAL mode and the schema, which are the first steps that write. Runs for Open and
// again from EnsureConnected.
LONG RegistryStore::Connect() {
  // The file and its folder must be the user's own: a symbolic link or another user's file
  // planted in its place is not followed, and nobody else can swap it after this look. Also
  // looked at again by a child after fork(), which may run as another user.
  if (!PrivateFolderProblem(file_.parent_path()).empty() || !OwnFileProblem(file_).empty()) {
    return ERROR_ACCESS_DENIED;
  }
  SqliteDatabase db;
  int rc = db.Open(file_);
  if (rc != SQLITE_OK) return OpenError(db.Handle(), rc);
  // Set before the first statement, so that the reads below already wait for a process that is
  // laying out the file.
  sqlite3_busy_timeout(db.Handle(), kBusyTimeoutMs);
  // Defensive mode makes SQLite refuse SQL that could deliberately corrupt the file, such as
  // direct writes to the schema table.
  sqlite3_db_config(db.Handle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  // SQLite quietly opens a file it may not write read-only: such a store serves reads, and
  // its writes are refused.
  const bool read_only = sqlite3_db_readonly(db.Handle(), "main") == 1;

  // Look before changing anything: a file that is not ours is left exactly as it is.
  // The three marks are read in one read transaction: read one by one, they could straddle
  // another process laying out a fresh store and look like a foreign file.
  std::int64_t application_id = 0, version = 0, objects = 0;
  if ((rc = db.Execute("BEGIN")) != SQLITE_OK) return OpenError(db.Handle(), rc);
  if ((rc = db.QueryInt64("PRAGMA application_id", &application_id)) != SQLITE_OK ||
      (rc = db.QueryInt64("PRAGMA user_version", &version)) != SQLITE_OK ||
      (rc = db.QueryInt64("SELECT count(*) FROM sqlite_schema", &objects)) != SQLITE_OK) {
    // rc still holds the failed query's result, so the ROLLBACK does not hide the reason that is
    // returned.
    db.Execute("ROLLBACK");
    return OpenError(db.Handle(), rc);
  }
  if ((rc = db.Execute("COMMIT")) != SQLITE_OK) return OpenError(db.Handle(), rc);
  const bool ours = application_id == kApplicationId && version == kSchemaVersion;
  // An empty file, such as the one Open has just created, reads as 0, 0 and 0. A database of
  // another program that sets no application id still has tables, so its object count keeps it
  // from being taken for a fresh one.
  const bool fresh = application_id == 0 && version == 0 && objects == 0;
  if (!ours && !fresh) return ERROR_BADDB;
  // Leaves before the WAL switch and the schema, as both would have to write to the file.
  if (read_only) {
    if (fresh) return ERROR_ACCESS_DENIED;  // no schema can be laid out
    db_ = std::move(db);
    read_only_ = true;
    pid_ = getpid();
    return ERROR_SUCCESS;
  }

  // Switching to WAL needs a moment alone with the file; another process may be opening it.
  std::string mode;
  // The pauses add up to 50 times 100 ms, or 5 seconds, on top of the time SQLite itself may wait.
  // Just a busy or locked file is worth another attempt; other errors end the loop.
  for (int attempt = 0; attempt < 50; ++attempt) {
    SqliteStatement statement;
    rc = db.Prepare("PRAGMA journal_mode=WAL", &statement);
    if (rc == SQLITE_OK && (rc = statement.Step()) == SQLITE_ROW) {
      mode = statement.ColumnText(0);
      break;
    }
    if (PrimaryResult(rc) != SQLITE_BUSY && PrimaryResult(rc) != SQLITE_LOCKED) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (mode != "wal")
    return rc == SQLITE_ROW ? ERROR_REGISTRY_IO_FAILED : OpenError(db.Handle(), rc);
  // FULL: every commit is on disk before the call returns, not only after a checkpoint.
  if ((rc = db.Execute("PRAGMA synchronous=FULL")) != SQLITE_OK) return OpenError(db.Handle(), rc);

  if (fresh) {
    // The transaction refers to the local db, so this block must end before db is moved into db_
    // below.
    WriteTransaction transaction(db);
    if (transaction.BeginResult() != SQLITE_OK)
      return OpenError(db.Handle(), transaction.BeginResult());
    // Another process may have laid out the schema since the look above.
    if ((rc = db.QueryInt64("PRAGMA application_id", &application_id)) != SQLITE_OK ||
        (rc = db.QueryInt64("SELECT count(*) FROM sqlite_schema", &objects)) != SQLITE_OK) {
      return OpenError(db.Handle(), rc);
    }
    if (application_id == 0 && objects == 0) {
      // Both marks are part of the database header and are committed together with the tables, so
      // another process sees a complete store or an empty file.
      if ((rc = db.Execute(kSchema)) != SQLITE_OK) return OpenError(db.Handle(), rc);
    } else if (application_id != kApplicationId) {
      // Another program took the empty file first. When the id is ours instead, the other process
      // has laid out the schema and this transaction commits without changes.
      return ERROR_BADDB;
    }
    if ((rc = transaction.Commit()) != SQLITE_OK) return OpenError(db.Handle(), rc);
  }
  db_ = std::move(db);
  read_only_ = false;
  // EnsureConnected compares this with the current process to notice a fork().
  pid_ = getpid();
  return ERROR_SUCCESS;
}

// Callers hold mutex_ and call this before they touch db_. It costs a getpid() in the usual case
// and reconnects when there is no connection or the process is a forked child.
LONG RegistryStore::EnsureConnected() {
  if (db_.IsOpen() && pid_ == getpid()) return ERROR_SUCCESS;
  // A connection inherited through fork() belongs to the parent: leave it untouched.
  DropCachedStatements(/*abandon=*/db_.IsOpen());
  // The statements belong to the connection, so they are let go first, above.
  if (db_.IsOpen()) db_.Abandon();
  // A cursor's version marks were counted by the old connection and cannot be compared with those
  // of the new one.
  value_cursor_.valid = key_cursor_.valid = false;
  return Connect();
}

// Prepares each SQL text once per connection and keeps it under that text. On failure it returns
// null with the reason in *rc and stores nothing, so the next call tries again. Wrap the result in
// a CachedStatement so that it is reset after use.
SqliteStatement* RegistryStore::Cached(const char* sql, int* rc) {
  auto found = cached_.find(sql);
  if (found != cached_.end()) {
    *rc = SQLITE_OK;
    return &found->second;
  }
  SqliteStatement statement;
  if ((*rc = db_.Prepare(sql, &statement)) != SQLITE_OK) return nullptr;
  return &cached_.emplace(sql, std::move(statement)).first->second;
}

void RegistryStore::DropCachedStatements(bool abandon) {
  if (abandon) {
    // Has to come before clear(), which destroys the statements and must not act on a connection
    // that the parent process owns.
    for (auto& [sql, statement] : cached_) statement.Abandon();
  }
  cached_.clear();
}

// Handles keep a key's id, and the key may have been deleted since by this or another process.
// Because ids are not reused, a key created again under the same path has a new id, and old
// handles to it go on failing with ERROR_KEY_DELETED.
LONG RegistryStore::KeyExists(std::int64_t id) {
  int rc = SQLITE_OK;
  CachedStatement statement(Cached("SELECT 1 FROM keys WHERE id = ?1", &rc));
  if (rc != SQLITE_OK) return ReadError(rc);
  statement->BindInt64(1, id);
  rc = statement->Step();
  if (rc == SQLITE_ROW) return ERROR_SUCCESS;
  return rc == SQLITE_DONE ? ERROR_KEY_DELETED : ReadError(rc);
}

// Matches exactly, so the caller passes a path that is already folded. found->path gets the
// spelling the key was created with, and *found is unchanged unless a row was found.
LONG RegistryStore::Lookup(std::string_view folded_path, KeyRecord* found) {
  SqliteStatement statement;
  int rc = db_.Prepare("SELECT id, path FROM keys WHERE folded_path = ?1", &statement);
  if (rc != SQLITE_OK) return ReadError(rc);
  statement.BindText(1, folded_path);
  rc = statement.Step();
  if (rc == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
  if (rc != SQLITE_ROW) return ReadError(rc);
  found->id = statement.ColumnInt64(0);
  found->path = statement.ColumnText(1);
  found->folded_path = std::string(folded_path);
  return ERROR_SUCCESS;
}

// The record is filled in without a query, since Connect has made sure that the file is a store
// with this row. Connecting here reports an unusable store before the handle is used.
LONG RegistryStore::Root(KeyRecord* root) {
  std::lock_guard lock(mutex_);
  if (LONG connected = EnsureConnected(); connected != ERROR_SUCCESS) return connected;
  *root = KeyRecord{kRootId, "", ""};
  return ERROR_SUCCESS;
}

LONG RegistryStore::FindKey(const KeyRecord& base, const std::vector<std::string>& parts,
                            KeyRecord* found) {
  if (TooDeep(base, parts)) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(mutex_);
  if (LONG connected = EnsureConnected(); connected != ERROR_SUCCESS) return connected;
  // Tells a deleted base key (ERROR_KEY_DELETED) apart from a missing sub-key
  // (ERROR_FILE_NOT_FOUND).
  if (LONG result = KeyExists(base.id); result != ERROR_SUCCESS) return result;
  std::string folded = base.folded_path;
  for (const auto& part : parts) folded = JoinPath(folded, FoldAsciiCase(part));
  if (parts.empty()) {
    *found = base;
    return ERROR_SUCCESS;
  }
  return Lookup(folded, found);
}

// Walks down one part at a time, and each key found or inserted becomes the parent of the next. If
// "Soft" exists and the parts are "SOFT" and "App", the first is found and the second is inserted
// with path "Soft\App" and folded path "soft\app". The caller holds mutex_ and an open
// WriteTransaction, which removes the keys already inserted when a later part fails.
LONG RegistryStore::InsertMissingKeys(const KeyRecord& base, const std::vector<std::string>& parts,
                                      KeyRecord* key, bool* created) {
  if (LONG result = KeyExists(base.id); result != ERROR_SUCCESS) return result;
  KeyRecord current = base;
  bool made = false;
  for (const auto& part : parts) {
    KeyRecord next;
    std::string folded = JoinPath(current.folded_path, FoldAsciiCase(part));
    LONG result = Lookup(folded, &next);
    if (result == ERROR_FILE_NOT_FOUND) {
      SqliteStatement insert;
      int rc = db_.Prepare(
          "INSERT INTO keys (parent_id, name, path, folded_path) VALUES (?1, ?2, ?3, ?4)", &insert);
      if (rc != SQLITE_OK) return WriteError(rc);
      next.path = JoinPath(current.path, part);
      next.folded_path = folded;
      insert.BindInt64(1, current.id);
      insert.BindText(2, part);
      insert.BindText(3, next.path);
      insert.BindText(4, folded);
      if ((rc = insert.Run()) != SQLITE_DONE) return WriteError(rc);
      // Must follow the insert directly, because another insert on this connection would change
      // it.
      next.id = sqlite3_last_insert_rowid(db_.Handle());
      // The flag ends up describing the last part: true when the key that was asked for is new,
      // whatever happened to the parts above it.
      made = true;
    } else if (result != ERROR_SUCCESS) {
      return result;
    } else {
      made = false;
    }
    current = std::move(next);
  }
  *key = std::move(current);
  *created = made;
  return ERROR_SUCCESS;
}

LONG RegistryStore::CreateKey(const KeyRecord& base, const std::vector<std::string>& parts,
                              KeyRecord* key, bool* created) {
  if (TooDeep(base, parts)) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(mutex_);
  if (LONG connected = EnsureConnected(); connected != ERROR_SUCCESS) return connected;
  // Most creates find the key there already: look first, without taking the write lock.
  if (!parts.empty() && KeyExists(base.id) == ERROR_SUCCESS) {
    std::string folded = base.folded_path;
    for (const auto& part : parts) folded = JoinPath(folded, FoldAsciiCase(part));
    KeyRecord existing;
    if (Lookup(folded, &existing) == ERROR_SUCCESS) {
      *key = std::move(existing);
      // Reported as existing without a transaction, so nothing needs to be committed.
      if (created) *created = false;
      return ERROR_SUCCESS;
    }
  }
  // Placed after the lookup, so that a key that is already there can be opened through this call
  // in a store that is read-only.
  if (read_only_) return ERROR_ACCESS_DENIED;
  WriteTransaction transaction(db_);
  if (transaction.BeginResult() != SQLITE_OK) return WriteError(transaction.BeginResult());
  KeyRecord current;
  bool made = false;
  // Looks the path up again under the write lock, as another process may have created it since the
  // look above; made is then false.
  if (LONG result = InsertMissingKeys(base, parts, &current, &made); result != ERROR_SUCCESS) {
    return result;
  }
  if (int rc = transaction.Commit(); rc != SQLITE_OK) return WriteError(rc);
  *key = std::move(current);
  // The results are handed out after the commit, so a caller does not get a key that was rolled
  // back.
  if (created) *created = made;
  return ERROR_SUCCESS;
}

// Removes what lies below a key and the key's own values, and the key's row too when include_key
// is set. The root's row stays in either case. Needs an open WriteTransaction, since it takes up
// to four statements that must succeed or fail together.
LONG RegistryStore::DeleteKeysAndValues(const KeyRecord& key, bool include_key) {
  // Descendants are the paths that start with the key's path and a backslash: they sort
  // after "path\" and before "path]" (']' follows '\' in byte order).
  const bool root = key.id == kRootId;
  // For the key "a" the range runs from "a\" to "a]": "a\b" and "a\b\c" are inside, while "a", "a
  // b" and "ab" are outside. The root needs no range, as every other key is below it.
  const std::string low = root ? std::string() : key.folded_path + '\\';
  const std::string high = root ? std::string() : key.folded_path + ']';
  const char* descendants = root ? "id <> 1" : "folded_path > ?1 AND folded_path < ?2";
  // The values go first: their subquery finds them through the rows in keys, which the second
  // statement deletes.
  for (const std::string& sql :
       {"DELETE FROM reg_values WHERE key_id IN (SELECT id FROM keys WHERE " +
            std::string(descendants) + ")",
        "DELETE FROM keys WHERE " + std::string(descendants)}) {
    SqliteStatement statement;
    int rc = db_.Prepare(sql, &statement);
    if (rc != SQLITE_OK) return WriteError(rc);
    // The root's statements have no parameters to bind.
    if (!root) {
      statement.BindText(1, low);
      statement.BindText(2, high);
    }
    if ((rc = statement.Run()) != SQLITE_DONE) return WriteError(rc);
  }
  // The range above leaves out the key itself, so its values, and its row if wanted, are deleted
  // by id.
  std::vector<const char*> own = {"DELETE FROM reg_values WHERE key_id = ?1"};
  if (include_key && !root) own.push_back("DELETE FROM keys WHERE id = ?1");
  for (const char* sql : own) {
    SqliteStatement statement;
    int rc = db_.Prepare(sql, &statement);
    if (rc != SQLITE_OK) return WriteError(rc);
    statement.BindInt64(1, key.id);
    if ((rc = statement.Run()) != SQLITE_DONE) return WriteError(rc);
  }
  return ERROR_SUCCESS;
}

LONG RegistryStore::DeleteKey(const KeyRecord& base, const std::vector<std::string>& parts) {
  std::lock_guard lock(mutex_);
  if (LONG connected = EnsureConnected(); connected != ERROR_SUCCESS) return connected;
  // Refused before the key is looked up, so in a read-only store a missing key also gives
  // ERROR_ACCESS_DENIED.
  if (read_only_) return ERROR_ACCESS_DENIED;
  WriteTransaction transaction(db_);
  if (transaction.BeginResult() != SQLITE_OK) return WriteError(transaction.BeginResult());
  if (LONG result = KeyExists(base.id); result != ERROR_SUCCESS) return result;
  KeyRecord target = base;
  if (!parts.empty()) {
    std::string folded = base.folded_path;
    for (const auto& part : parts) folded = JoinPath(folded, FoldAsciiCase(part));
    if (LONG result = Lookup(folded, &target); result != ERROR_SUCCESS) return result;
  }
  // Reached when the root is the base and no sub-key is named; the root must stay for the store to
  // work.
  if (target.id == kRootId) return ERROR_ACCESS_DENIED;
  SqliteStatement children;
  int rc = db_.Prepare("SELECT 1 FROM keys WHERE parent_id = ?1 LIMIT 1", &children);
  if (rc != SQLITE_OK) return ReadError(rc);
  children.BindInt64(1, target.id);
  rc = children.Step();
  // A key with sub-keys is refused, and DeleteTree is the call for those. The write lock is
  // already held, so no other process can add a child between this look and the delete.
  if (rc == SQLITE_ROW) return ERROR_ACCESS_DENIED;
  if (rc != SQLITE_DONE) return ReadError(rc);
  if (LONG result = DeleteKeysAndValues(target, true); result != ERROR_SUCCESS) return result;
  if ((rc = transaction.Commit()) != SQLITE_OK) return WriteError(rc);
  return ERROR_SUCCESS;
}

// Like DeleteKey, but sub-keys go too. With keep_key the target's own row stays, so open handles
// to it remain usable while its values and sub-keys are gone.
LONG RegistryStore::DeleteTree(const KeyRecord& base, const std::vector<std::string>& parts,
                               bool keep_key) {
  std::lock_guard lock(mutex_);
  if (LONG connected = EnsureConnected(); connected != ERROR_SUCCESS) return connected;
  if (read_only_) return ERROR_ACCESS_DENIED;
  WriteTransaction transaction(db_);
  if (transaction.BeginResult() != SQLITE_OK) return WriteError(transaction.BeginResult());
  if (LONG result = KeyExists(base.id); result != ERROR_SUCCESS) return result;
  KeyRecord target = base;
  if (!parts.empty()) {
    std::string folded = base.folded_path;
    for (const auto& part : parts) folded = JoinPath(folded, FoldAsciiCase(part));
    if (LONG result = Lookup(folded, &target); result != ERROR_SUCCESS) return result;
  }
  if (LONG result = DeleteKeysAndValues(target, !keep_key); result != ERROR_SUCCESS) {
    return result;
  }
  if (int rc = transaction.Commit(); rc != SQLITE_OK) return WriteError(rc);
  return ERROR_SUCCESS;
}

// Writes one value in its own transaction. With synchronous=FULL that means a sync to disk per
// call, so SetValues is cheaper for several values.
LONG RegistryStore::SetValue(const KeyRecord& key, std::string_view name, DWORD type,
                             std::span<const std::uint8_t> data) {
  std::lock_guard lock(mutex_);
  if (LONG connected = EnsureConnected(); connected != ERROR_SUCCESS) return connected;
  if (read_only_) return ERROR_ACCESS_DENIED;
  WriteTransaction transaction(db_);
  if (transaction.BeginResult() != SQLITE_OK) return WriteError(transaction.BeginResult());
  // Checked under the write lock, so the key cannot be deleted by another process between this and
  // the insert.
  if (LONG result = KeyExists(key.id); result != ERROR_SUCCESS) return result;
  if (LONG result = UpsertValue(key, name, type, data); result != ERROR_SUCCESS) return result;
  if (int rc = transaction.Commit(); rc != SQLITE_OK) return WriteError(rc);
  return ERROR_SUCCESS;
}

// Inserts the value or replaces the type and data of the one with the same folded name. It neither
// locks nor commits: SetValue and SetValues call it inside their own transaction, after they have
// made sure that the key exists.
LONG RegistryStore::UpsertValue(const KeyRecord& key, std::string_view name, DWORD type,
                                std::span<const std::uint8_t> data) {
  SqliteStatement upsert;
  // A value written again keeps the spelling of its name from the first write.
  int rc = db_.Prepare(
      "INSERT INTO reg_values (key_id, name, folded_name, type, data) "
      "VALUES (?1, ?2, ?3, ?4, ?5) "
      "ON CONFLICT (key_id, folded_name) DO UPDATE SET type = excluded.type, data = excluded.data",
      &upsert);
  if (rc != SQLITE_OK) return WriteError(rc);
  upsert.BindInt64(1, key.id);
  upsert.BindText(2, name);
  // The folded name is what makes "Port" and "PORT" one value, so lookups and deletes have to fold
  // the name in the same way.
  upsert.BindText(3, FoldAsciiCase(name));
  upsert.BindInt64(4, type);
  upsert.BindBlob(5, data);
  if ((rc = upsert.Run()) != SQLITE_DONE) return WriteError(rc);
  return ERROR_SUCCESS;
}

LONG RegistryStore::RemoveValues(const KeyRecord& key,
                                 const std::function<bool(std::string_view)>& remove) {
  std::vector<std::string> picked;  // folded names
  {
    SqliteStatement names;
    int rc = db_.Prepare("SELECT name, folded_name FROM reg_values WHERE key_id = ?1", &names);
    if (rc != SQLITE_OK) return WriteError(rc);
    names.BindInt64(1, key.id);
    while ((rc = names.Step()) == SQLITE_ROW) {
      if (remove(names.ColumnText(0))) picked.push_back(names.ColumnText(1));
    }
    if (rc != SQLITE_DONE) return WriteError(rc);
  }
  SqliteStatement removal;
  int rc = db_.Prepare("DELETE FROM reg_values WHERE key_id = ?1 AND folded_name = ?2", &removal);
  if (rc != SQLITE_OK) return WriteError(rc);
  for (const std::string& folded : picked) {
    removal.Reset();
    removal.BindInt64(1, key.id);
    removal.BindText(2, folded);
    if ((rc = removal.Run()) != SQLITE_DONE) return WriteError(rc);
  }
  return ERROR_SUCCESS;
}

LONG RegistryStore::SetValues(const KeyRecord& base, const std::vector<std::string>& parts,
                              std::span<const ValueRecord> values,
                              const std::function<bool(std::string_view)>& remove) {
  if (TooDeep(base, parts)) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(mutex_);
  if (LONG connected = EnsureConnected(); connected != ERROR_SUCCESS) return connected;
  if (read_only_) return ERROR_ACCESS_DENIED;
  WriteTransaction transaction(db_);
  if (transaction.BeginResult() != SQLITE_OK)
    return BatchWriteError(db_.Handle(), transaction.BeginResult());
  // A failed statement's own code says whether the disk was full or the store busy.
  auto failure = [this](LONG result) {
    if (result != ERROR_CANTWRITE && result != ERROR_REGISTRY_IO_FAILED) return result;
    return BatchWriteError(db_.Handle(), sqlite3_extended_errcode(db_.Handle()));
  };
  KeyRecord key;
  bool created = false;
  if (LONG result = InsertMissingKeys(base, parts, &key, &created); result != ERROR_SUCCESS) {
    return failure(result);
  }
  if (remove) {
    if (LONG result = RemoveValues(key, remove); result != ERROR_SUCCESS) return failure(result);
  }
  for (const ValueRecord& value : values) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(value.data.data());
    if (LONG result = UpsertValue(key, value.name, value.type, {bytes, value.data.size()});
        result != ERROR_SUCCESS) {
      return failure(result);
    }
  }
  if (int rc = transaction.Commit(); rc != SQLITE_OK) return BatchWriteError(db_.Handle(), rc);
  return ERROR_SUCCESS;
}

// Asks for the value straight away and looks at the key just when no row came back, so a
// successful read takes one query. A deleted key has no rows left, so it cannot answer with old
// data.
LONG RegistryStore::QueryValue(const KeyRecord& key, std::string_view name, ValueRecord* value) {
  std::lock_guard lock(mutex_);
  if (LONG connected = EnsureConnected(); connected != ERROR_SUCCESS) return connected;
  int rc = SQLITE_OK;
  {
    CachedStatement query(Cached(
        "SELECT name, type, data FROM reg_values WHERE key_id = ?1 AND folded_name = ?2", &rc));
    // rc is from preparing the statement; when that failed the wrapper holds null and must not be
    // used.
    if (rc != SQLITE_OK) return ReadError(rc);
    query->BindInt64(1, key.id);
    query->BindText(2, FoldAsciiCase(name));
    rc = query->Step();
    if (rc == SQLITE_ROW) {
      value->name = query->ColumnText(0);
      value->type = static_cast<DWORD>(query->ColumnInt64(1));
      value->data = query->ColumnBlob(2);
      return ERROR_SUCCESS;
    }
  }
  if (rc != SQLITE_DONE) return ReadError(rc);
  // The statement above is reset by now. A missing row means either that the value is not there or
  // that its key was deleted, and this decides which code is returned.
  LONG exists = KeyExists(key.id);
  return exists == ERROR_SUCCESS ? ERROR_FILE_NOT_FOUND : exists;
}

LONG RegistryStore::DeleteValue(const KeyRecord& key, std::string_view name) {
  std::lock_guard lock(mutex_);
  if (LONG connected = EnsureConnected(); connected != ERROR_SUCCESS) return connected;
  if (read_only_) return ERROR_ACCESS_DENIED;
  WriteTransaction transaction(db_);
  if (transaction.BeginResult() != SQLITE_OK) return WriteError(transaction.BeginResult());
  if (LONG result = KeyExists(key.id); result != ERROR_SUCCESS) return result;
  SqliteStatement remove;
  int rc = db_.Prepare("DELETE FROM reg_values WHERE key_id = ?1 AND folded_name = ?2", &remove);
  if (rc != SQLITE_OK) return WriteError(rc);
  remove.BindInt64(1, key.id);
  remove.BindText(2, FoldAsciiCase(name));
  if ((rc = remove.Run()) != SQLITE_DONE) return WriteError(rc);
  // Nothing matched, so the transaction is left to roll back without having changed anything.
  if (sqlite3_changes(db_.Handle()) == 0) return ERROR_FILE_NOT_FOUND;
  if ((rc = transaction.Commit()) != SQLITE_OK) return WriteError(rc);
  return ERROR_SUCCESS;
}

// Enumerate compares this mark with the one in its cursor to learn whether the store changed. Both
// numbers have meaning just within one connection, which is why EnsureConnected invalidates the
// cursors when it reconnects.
LONG RegistryStore::StoreVersion(StoreVersionMark* version) {
  // Commits of other connections change data_version, this connection's own its change count.
  int rc = SQLITE_OK;
  CachedStatement statement(Cached("PRAGMA data_version", &rc));
  if (rc != SQLITE_OK) return ReadError(rc);
  if ((rc = statement->Step()) != SQLITE_ROW) return ReadError(rc);
  version->others = statement->ColumnInt64(0);
  version->own = sqlite3_total_changes64(db_.Handle());
  return ERROR_SUCCESS;
}

// The caller holds mutex_ and is connected. With the cursor at index 1 on "b" and the store
// unchanged, index 2 seeks past "b", index 1 reads "b" again, and index 5 counts from the start
// with OFFSET 5. A change to the store or another key also leads to counting, so index 0 after a
// delete is the first entry that remains.
LONG RegistryStore::Enumerate(const KeyRecord& key, DWORD index, EnumKind kind,
                              ValueRecord* entry) {
  // By index, in the order of the folded names; the cursor turns step index + 1 into a seek
  // past the name where step index stopped. Sub-keys are only the rows whose path is this
  // key's path and their name, so no crafted parent link leads back up the tree.
  // Next: the entry after the cursor's; Again: the cursor's own (a caller that asked again
  // with a larger buffer); At: counted from the start.
  static constexpr const char* kValueNext =
      "SELECT name, type, data, folded_name FROM reg_values WHERE key_id = ?1 "
      "AND folded_name > ?2 ORDER BY folded_name LIMIT 1";
  // Differs from the statement above in ">=" alone, which lets the row at the cursor match again.
  static constexpr const char* kValueAgain =
      "SELECT name, type, data, folded_name FROM reg_values WHERE key_id = ?1 "
      "AND folded_name >= ?2 ORDER BY folded_name LIMIT 1";
  static constexpr const char* kValueAt =
      "SELECT name, type, data, folded_name FROM reg_values WHERE key_id = ?1 "
      "ORDER BY folded_name LIMIT 1 OFFSET ?2";
  // Here ?3 is the key's folded path with a backslash. For the key "a", a child named "B" must
  // have the folded path "a\b". The two name conditions drop the empty name and names that contain
  // a backslash, which could pass for a deeper key.
  static constexpr const char* kKeyNext =
      "SELECT name, folded_path FROM keys WHERE parent_id = ?1 AND folded_path > ?2 "
      "AND folded_path = ?3 || lower(name) AND name <> '' AND instr(name, '\\') = 0 "
      "ORDER BY folded_path LIMIT 1";
  static constexpr const char* kKeyAgain =
      "SELECT name, folded_path FROM keys WHERE parent_id = ?1 AND folded_path >= ?2 "
      "AND folded_path = ?3 || lower(name) AND name <> '' AND instr(name, '\\') = 0 "
      "ORDER BY folded_path LIMIT 1";
  // ?2 is the OFFSET here and a folded path in the two statements above, so the binding below
  // depends on which one was chosen.
  static constexpr const char* kKeyAt =
      "SELECT name, folded_path FROM keys WHERE parent_id = ?1 "
      "AND folded_path = ?3 || lower(name) AND name <> '' AND instr(name, '\\') = 0 "
      "ORDER BY folded_path LIMIT 1 OFFSET ?2";
  const bool values = kind == EnumKind::kValues;
  EnumCursor& cursor = values ? value_cursor_ : key_cursor_;
  // One read transaction: the version seen and the row read come from one state of the file.
  int rc = SQLITE_OK;
  {
    CachedStatement begin(Cached("BEGIN", &rc));
    if (rc != SQLITE_OK) return ReadError(rc);
    if ((rc = begin->Step()) != SQLITE_DONE) return ReadError(rc);
  }
  // Ends the read transaction on every way out of the method. It is declared before row, so row is
  // destroyed and reset first; an unfinished read would otherwise keep the snapshot open past the
  // COMMIT.
  struct EndRead {
    RegistryStore& store;
    ~EndRead() {
      int rc = SQLITE_OK;
      CachedStatement commit(store.Cached("COMMIT", &rc));
      if (rc == SQLITE_OK) commit->Step();
    }
  } end_read{*this};
  // The first read after BEGIN, so it fixes the snapshot that the version and the row below are
  // read from.
  if (LONG exists = KeyExists(key.id); exists != ERROR_SUCCESS) return exists;
  StoreVersionMark version;
  if (LONG result = StoreVersion(&version); result != ERROR_SUCCESS) return result;
  // The cursor is shared by the handles of this store, so it counts just when it stopped in this
  // very key and nothing was written since.
  const bool current = cursor.valid && cursor.key_id == key.id && cursor.version == version;
  const bool follows = current && index == cursor.index + 1;
  const bool again = current && index == cursor.index;
  const char* sql = follows ? (values ? kValueNext : kKeyNext)
                    : again ? (values ? kValueAgain : kKeyAgain)
                            : (values ? kValueAt : kKeyAt);
  CachedStatement row(Cached(sql, &rc));
  if (rc != SQLITE_OK) return ReadError(rc);
  row->BindInt64(1, key.id);
  if (follows || again) {
    row->BindText(2, cursor.after);
  } else {
    row->BindInt64(2, index);
  }
  // The root's children have no prefix, as in JoinPath: the folded path of a top-level key is its
  // folded name.
  if (!values) row->BindText(3, key.folded_path.empty() ? "" : key.folded_path + '\\');
  rc = row->Step();
  if (rc == SQLITE_DONE) {
    // After the end or an error the cursor no longer marks a row, so the next call counts from the
    // start.
    cursor.valid = false;
    return ERROR_NO_MORE_ITEMS;
  }
  if (rc != SQLITE_ROW) {
    cursor.valid = false;
    return ReadError(rc);
  }
  // Keeps the folded name (column 3) or the folded path (column 1), which is what the statements
  // sort and seek by; the name as spelled would not fit that order.
  cursor = EnumCursor{key.id, index, row->ColumnText(values ? 3 : 1), version, true};
  entry->name = row->ColumnText(0);
  // For a sub-key just the name is filled in, and type and data keep the values the caller passed.
  if (values) {
    entry->type = static_cast<DWORD>(row->ColumnInt64(1));
    entry->data = row->ColumnBlob(2);
  }
  return ERROR_SUCCESS;
}

// Uses value_cursor_, apart from the one for sub-keys, so a caller that goes through both lists in
// turn keeps its place in each.
LONG RegistryStore::EnumValue(const KeyRecord& key, DWORD index, ValueRecord* value) {
  std::lock_guard lock(mutex_);
  if (LONG connected = EnsureConnected(); connected != ERROR_SUCCESS) return connected;
  return Enumerate(key, index, EnumKind::kValues, value);
}

LONG RegistryStore::EnumKey(const KeyRecord& key, DWORD index, std::string* name) {
  std::lock_guard lock(mutex_);
  if (LONG connected = EnsureConnected(); connected != ERROR_SUCCESS) return connected;
  // Enumerate fills the same record for both kinds; of a sub-key just the name is passed on, and
  // *name stays as it was on failure.
  ValueRecord entry;
  if (LONG result = Enumerate(key, index, EnumKind::kSubKeys, &entry); result != ERROR_SUCCESS) {
    return result;
  }
  *name = std::move(entry.name);
  return ERROR_SUCCESS;
}

}  // namespace ps::platform
