// The RAII owners of sqlite_database.h.
#include "platform/sqlite_database.h"

namespace ps::platform {

// Puts SQLite's C handles behind owning objects and passes its result codes back to the caller
// instead of throwing on them. A database is opened first, then Prepare fills a statement, whose
// parameters are bound (counted from 1), stepped, and read by column (counted from 0) while a row
// is current. Text and blobs are copied in both directions, so no buffer has to outlive its call.
int SqliteStatement::BindInt64(int index, std::int64_t value) {
  return sqlite3_bind_int64(statement_.get(), index, value);
}

int SqliteStatement::BindText(int index, std::string_view text) {
  // A null pointer would bind NULL; an empty text stays an empty text.
  return sqlite3_bind_text64(statement_.get(), index, text.data() ? text.data() : "", text.size(),
                             SQLITE_TRANSIENT, SQLITE_UTF8);
}

int SqliteStatement::BindBlob(int index, std::span<const std::uint8_t> bytes) {
  // SQLite binds NULL for a null pointer, so an empty value goes in as a zero-length blob.
  if (bytes.empty()) return sqlite3_bind_zeroblob(statement_.get(), index, 0);
  return sqlite3_bind_blob64(statement_.get(), index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
}

int SqliteStatement::Step() { return sqlite3_step(statement_.get()); }

// sqlite3_reset keeps the bindings, so they are cleared separately; a parameter not bound again is
// then NULL, not the last run's value.
void SqliteStatement::Reset() {
  sqlite3_reset(statement_.get());
  sqlite3_clear_bindings(statement_.get());
}

// Discards any rows; success is SQLITE_DONE, not SQLITE_OK.
int SqliteStatement::Run() {
  int rc;
  while ((rc = Step()) == SQLITE_ROW) {
  }
  return rc;
}

std::int64_t SqliteStatement::ColumnInt64(int column) const {
  return sqlite3_column_int64(statement_.get(), column);
}

std::string SqliteStatement::ColumnText(int column) const {
  const auto* text = sqlite3_column_text(statement_.get(), column);
  // Asked for after the text, since fetching it may convert the value and change its byte count.
  int size = sqlite3_column_bytes(statement_.get(), column);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
              : std::string();
}

std::string SqliteStatement::ColumnBlob(int column) const {
  const void* bytes = sqlite3_column_blob(statement_.get(), column);
  int size = sqlite3_column_bytes(statement_.get(), column);
  // A zero-length blob reads as a null pointer, so it and NULL both give an empty string.
  return bytes ? std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size))
               : std::string();
}

SqliteDatabase::~SqliteDatabase() = default;

int SqliteDatabase::Open(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  // NOMUTEX leaves it to callers to serialise use of the connection; EXRESCODE makes results
  // extended codes, whose low byte is the primary code.
  int rc = sqlite3_open_v2(
      file.c_str(), &db,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
      nullptr);
  db_.reset(db);  // a failed open still returns a handle that must be closed
  if (rc != SQLITE_OK) db_.reset();
  return rc;
}

int SqliteDatabase::Execute(const char* sql) {
  return sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr);
}

int SqliteDatabase::Prepare(std::string_view sql, SqliteStatement* statement) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  *statement = SqliteStatement(rc == SQLITE_OK ? raw : nullptr);
  if (rc != SQLITE_OK) sqlite3_finalize(raw);
  return rc;
}

int SqliteDatabase::QueryInt64(const char* sql, std::int64_t* value) {
  SqliteStatement statement;
  int rc = Prepare(sql, &statement);
  if (rc != SQLITE_OK) return rc;
  rc = statement.Step();
  if (rc == SQLITE_ROW) {
    *value = statement.ColumnInt64(0);
    return SQLITE_OK;
  }
  // No row also counts as success and leaves *value untouched, so callers set a default first.
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace ps::platform
