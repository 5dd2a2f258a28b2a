// Batch writes of the per-user store (RegSetKeyValuesA): the key is made and every value
// stored in one transaction, nothing when the batch is refused, and the results that tell a
// store held by another process and a foreign file apart.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform_test_support.h"
#include "platform/registry.h"

namespace ps::platform {
namespace {

using testing::PlatformTest;
using testing::ReadFile;
using testing::WriteFile;

// Writes batches into the store of the test's temporary home and reads them back through Read,
// which opens the key anew each time and so sees what was really stored. The tests of a refused or
// failed batch check the result code first and then that the old values, or their absence, are
// unchanged. To make the store busy, a second SQLite connection opens registry.sqlite3 and holds a
// write transaction, which is rolled back before the values are read again.
class RegistryBatch : public PlatformTest {
 protected:
  // The value's bytes under the key, or "<missing>".
  static std::string Read(const char* keyPath, const char* name) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_QUERY_VALUE, &opened) != 0) {
      return "<missing>";
    }
    UniqueHKEY key(opened);
    DWORD type = 0, size = 0;
    // The first query has no buffer and only fetches the size; the second fills a string of that
    // size. A stored NUL therefore stays in the result, and comparisons are exact to the byte.
    if (RegQueryValueExA(key.get(), name, &type, nullptr, &size) != 0) return "<missing>";
    std::string data(size, '\0');
    RegQueryValueExA(key.get(), name, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    return data;
  }
};

TEST_F(RegistryBatch, CreatesTheKeyAndStoresEveryValueExactly) {
  const std::vector<RegValueEntry> values = {
      {"Address1", REG_SZ, std::string("198.51.100.11\0", 14)},
      {"Name1", REG_SZ, "no NUL"},
      {"", REG_DWORD, std::string("\x01\x00\x00\x00", 4)}};
  ASSERT_EQ(RegSetKeyValuesA(HKEY_CURRENT_USER, "Software\\Batch", values), ERROR_SUCCESS);
  EXPECT_EQ(Read("Software\\Batch", "Address1"), std::string("198.51.100.11\0", 14));
  // Key and value names are found in any case, and the text comes back without an added NUL.
  EXPECT_EQ(Read("software\\batch", "NAME1"), "no NUL");
  // A null name reads the unnamed value that the batch stored under "".
  EXPECT_EQ(Read("Software\\Batch", nullptr), std::string("\x01\x00\x00\x00", 4));
  // Written again: replaced in place.
  const std::vector<RegValueEntry> again = {{"name1", REG_SZ, "second"}};
  ASSERT_EQ(RegSetKeyValuesA(HKEY_CURRENT_USER, "Software\\Batch", again), ERROR_SUCCESS);
  EXPECT_EQ(Read("Software\\Batch", "Name1"), "second");
}

TEST_F(RegistryBatch, ARefusedBatchStoresNothing) {
  // The good entry stands first, so a batch that stored values one by one would leave "Fine"
  // behind.
  const std::vector<RegValueEntry> values = {{"Fine", REG_SZ, "x"},
                                             {std::string(16384, 'n'), REG_SZ, "too long a name"}};
  EXPECT_EQ(RegSetKeyValuesA(HKEY_CURRENT_USER, "Software\\Refused", values),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Read("Software\\Refused", "Fine"), "<missing>");
  // The batch still holds the overlong name, yet the bad path is the error reported.
  EXPECT_EQ(RegSetKeyValuesA(HKEY_CURRENT_USER, "\\Bad", values), ERROR_BAD_PATHNAME);
}

TEST_F(RegistryBatch, AStoreHeldByAnotherWriterIsBusyAndKeepsItsValues) {
  const std::vector<RegValueEntry> first = {{"A", REG_SZ, "1"}, {"B", REG_SZ, "1"}};
  ASSERT_EQ(RegSetKeyValuesA(HKEY_CURRENT_USER, "Software\\Held", first), ERROR_SUCCESS);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((Home() / "registry.sqlite3").c_str(), &other), SQLITE_OK);
  // IMMEDIATE takes the write lock at once; a plain BEGIN would hold no lock until its first
  // statement, and the batch below would not be held up.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const std::vector<RegValueEntry> second = {{"A", REG_SZ, "2"}, {"B", REG_SZ, "2"}};
  EXPECT_EQ(RegSetKeyValuesA(HKEY_CURRENT_USER, "Software\\Held", second), ERROR_BUSY);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(Read("Software\\Held", "A"), "1");
  EXPECT_EQ(Read("Software\\Held", "B"), "1");
}

TEST_F(RegistryBatch, AFileThatIsNotAStoreIsRefusedAndLeftIntact) {
  // PlatformTest creates only the runtime folder, and WriteFile makes no folders, so the home must
  // exist before the foreign file can be written.
  std::filesystem::create_directories(Home());
  WriteFile(Home() / "registry.sqlite3", "random bytes \x01\x02\xff");
  const std::vector<RegValueEntry> values = {{"A", REG_SZ, "1"}};
  EXPECT_EQ(RegSetKeyValuesA(HKEY_CURRENT_USER, "Software", values), ERROR_BADDB);
  EXPECT_EQ(ReadFile(Home() / "registry.sqlite3"), "random bytes \x01\x02\xff");
}

// --- RegRewriteKeyValuesA: removals and writes in one transaction ---------------------------

TEST_F(RegistryBatch, ARewriteRemovesThePickedValuesAndWritesTheNewOnes) {
  const std::vector<RegValueEntry> old = {
      {"Keep", REG_SZ, "k"}, {"Drop1", REG_SZ, "1"}, {"DROP2", REG_SZ, "2"}, {"Same", REG_SZ, "o"}};
  ASSERT_EQ(RegSetKeyValuesA(HKEY_CURRENT_USER, "Software\\Rewrite", old), ERROR_SUCCESS);
  const std::vector<RegValueEntry> fresh = {{"Same", REG_SZ, "n"}, {"New", REG_SZ, "w"}};
  std::vector<std::string> asked;
  // "Same" is both picked by the filter and present in the new values, so the removal has to come
  // before the write, or "n" would be lost.
  ASSERT_EQ(RegRewriteKeyValuesA(HKEY_CURRENT_USER, "Software\\Rewrite", fresh,
                                 [&](std::string_view name) {
                                   // Copied into a string, so the names outlive the call that
                                   // passes the views.
                                   asked.emplace_back(name);
                                   // This comparison heeds case, hence both spellings of the
                                   // prefix.
                                   return name.starts_with("Drop") || name.starts_with("DROP") ||
                                          name == "Same";
                                 }),
            ERROR_SUCCESS);
  // The filter sees the names as first written; a value both removed and written is written.
  std::sort(asked.begin(), asked.end());
  // Sorted by byte, upper case comes first, so "DROP2" precedes "Drop1". "New" is absent because
  // the filter is asked only about values already stored.
  EXPECT_EQ(asked, (std::vector<std::string>{"DROP2", "Drop1", "Keep", "Same"}));
  EXPECT_EQ(Read("Software\\Rewrite", "Keep"), "k");
  EXPECT_EQ(Read("Software\\Rewrite", "Drop1"), "<missing>");
  EXPECT_EQ(Read("Software\\Rewrite", "Drop2"), "<missing>");
  EXPECT_EQ(Read("Software\\Rewrite", "Same"), "n");
  EXPECT_EQ(Read("Software\\Rewrite", "New"), "w");
}

TEST_F(RegistryBatch, ARewriteThatFailsRemovesNothing) {
  const std::vector<RegValueEntry> old = {{"A", REG_SZ, "1"}, {"B", REG_SZ, "1"}};
  ASSERT_EQ(RegSetKeyValuesA(HKEY_CURRENT_USER, "Software\\Kept", old), ERROR_SUCCESS);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((Home() / "registry.sqlite3").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // With nothing to write and a filter that picks every name, a rewrite that got through would
  // empty the key, so surviving values prove that it removed nothing.
  const std::vector<RegValueEntry> none;
  EXPECT_EQ(RegRewriteKeyValuesA(HKEY_CURRENT_USER, "Software\\Kept", none,
                                 [](std::string_view) { return true; }),
            ERROR_BUSY);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(Read("Software\\Kept", "A"), "1");
  EXPECT_EQ(Read("Software\\Kept", "B"), "1");
  // A handle opened for reading only may not rewrite its own key.
  HKEY opened = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Kept", 0, KEY_QUERY_VALUE, &opened),
            ERROR_SUCCESS);
  const UniqueHKEY key(opened);
  // The null path makes the handle's own key the target, so its query-only right decides. The lock
  // is gone by now, which leaves the missing right as the cause.
  EXPECT_EQ(RegRewriteKeyValuesA(key.get(), nullptr, none, [](std::string_view) { return true; }),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(Read("Software\\Kept", "A"), "1");
}

}  // namespace
}  // namespace ps::platform
