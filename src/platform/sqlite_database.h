// RAII owners for an SQLite connection and its prepared statements, with the few calls the
// per-user store makes. Nothing here throws: every call reports SQLite's result code.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace ps::platform {

// One prepared statement; finalized when it goes. Indexes of Bind* start at 1 and of
// Column* at 0, as in SQLite.
class SqliteStatement {
 public:
  SqliteStatement() = default;
  explicit SqliteStatement(sqlite3_stmt* statement) : statement_(statement) {}

  bool IsValid() const { return statement_ != nullptr; }

  int BindInt64(int index, std::int64_t value);
  // The text and blob are copied by SQLite (SQLITE_TRANSIENT).
  int BindText(int index, std::string_view text);
  // An empty blob binds a zero-length blob, never NULL.
  int BindBlob(int index, std::span<const std::uint8_t> bytes);

  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step();
  // Back to before the first step, bindings cleared, so that it can run again.
  void Reset();
  // Forgets the statement without finalizing it (its connection was abandoned after fork()).
  void Abandon() { (void)statement_.release(); }
  // Steps to the end; SQLITE_DONE on success.
  int Run();

  std::int64_t ColumnInt64(int column) const;
  std::string ColumnText(int column) const;
  std::string ColumnBlob(int column) const;  // raw bytes

 private:
  struct Finalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
  };
  std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
};

// One connection. Closed when it goes, unless Abandon() was called (after fork(), where the
// child must neither use nor close the parent's connection).
class SqliteDatabase {
 public:
  SqliteDatabase() = default;
  SqliteDatabase(SqliteDatabase&&) noexcept = default;
  SqliteDatabase& operator=(SqliteDatabase&&) noexcept = default;
  ~SqliteDatabase();

  // Opens the file read-write, creating it when missing; returns an SQLite result code.
  int Open(const std::filesystem::path& file);
  bool IsOpen() const { return db_ != nullptr; }
  sqlite3* Handle() const { return db_.get(); }
  void Abandon() { (void)db_.release(); }

  // Runs SQL that returns no rows (several statements allowed).
  int Execute(const char* sql);
  // *statement stays invalid when preparing fails.
  int Prepare(std::string_view sql, SqliteStatement* statement);
  // The first column of the first row of a query as an integer.
  int QueryInt64(const char* sql, std::int64_t* value);

 private:
  struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  std::unique_ptr<sqlite3, Closer> db_;
};

// The primary result code (the low byte of an extended code).
inline int PrimaryResult(int rc) { return rc & 0xFF; }

}  // namespace ps::platform
