// The per-user store: Win32 semantics of the registry calls, the store file's safety, and
// several processes at once.
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/platform_test_support.h"

namespace ps::platform {
namespace {

using testing::PlatformTest;
using testing::ReadFile;
using testing::StartChild;
using testing::WaitChild;
using testing::WriteFile;

// Drives the registry calls through small helpers that build byte strings, own the opened handles
// and turn results into comparable values. Most tests make keys with Create, write with Set or
// SetDword and read back with Get, ValueNames or SubKeyNames, calling the API directly where the
// exact error code matters. Some go around the API and edit the store file with SQLite, or change
// its owner, mode or path. Others fork children that report through their exit code, 0 for success
// and a distinct number for each failed step.
std::string Bytes(const char* text, std::size_t size) { return std::string(text, size); }

// Uses EXPECT because gtest's ASSERT macros need a function that returns void. On failure the test
// goes on with an empty handle. Callers that only need the key to exist drop the result.
UniqueHKEY Create(const char* path, REGSAM access = KEY_ALL_ACCESS, HKEY base = HKEY_CURRENT_USER) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExA(base, path, access, &key, nullptr), ERROR_SUCCESS) << path;
  return UniqueHKEY(key);
}

// Ignores the result code on purpose: a failed open leaves the handle null, so the returned owner
// tests false. Tests that care why an open failed call RegOpenKeyExA themselves.
UniqueHKEY Open(const char* path, REGSAM access = KEY_ALL_ACCESS) {
  HKEY key = nullptr;
  RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, access, &key);
  return UniqueHKEY(key);
}

// Passes exactly the bytes of data and adds no NUL, so the caller decides whether a text is stored
// with its terminator.
LONG Set(HKEY key, const char* name, DWORD type, std::string_view data) {
  return RegSetValueExA(key, name, type, reinterpret_cast<const BYTE*>(data.data()),
                        static_cast<DWORD>(data.size()));
}

// Stores the number's bytes as they lie in memory. The expected values in the tests are
// little-endian, so 7 is compared with 07 00 00 00.
LONG SetDword(HKEY key, const char* name, DWORD value) {
  return RegSetValueExA(key, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
}

// The stored type and bytes, or nullopt when the query fails.
struct Stored {
  DWORD type;
  std::string data;
  bool operator==(const Stored&) const = default;
};
// Asks for the size first, then for the data. Every failure becomes nullopt, whether the value is
// missing, the handle lacks the right or the key was deleted, so tests that must tell these apart
// query the result code directly.
std::optional<Stored> Get(HKEY key, const char* name) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key, name, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  std::string data(size, '\0');
  if (RegQueryValueExA(key, name, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  // The second call sets size again, so the string is cut to what that call delivered.
  return Stored{type, data.substr(0, size)};
}

// Lists the names in the order the store enumerates them. Any result other than success ends the
// list, so a refused handle gives an empty list, just as a key without values does.
std::vector<std::string> ValueNames(HKEY key) {
  std::vector<std::string> names;
  for (DWORD i = 0;; ++i) {
    char name[300];
    // The length is capacity on the way in and name length on the way out, so it has to be set
    // afresh for every index.
    DWORD length = sizeof name;
    if (RegEnumValueA(key, i, name, &length, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  return names;
}

// Works like ValueNames for the direct sub-keys. A buffer of 300 is enough for any key name, as
// names over 255 characters are refused when the key is made.
std::vector<std::string> SubKeyNames(HKEY key) {
  std::vector<std::string> names;
  for (DWORD i = 0;; ++i) {
    char name[300];
    DWORD length = sizeof name;
    if (RegEnumKeyExA(key, i, name, &length) != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  return names;
}

class RegistryTest : public PlatformTest {};

TEST_F(RegistryTest, OpeningAMissingKeyFailsAndCreatesNothing) {
  // Starts from a non-null handle so that the check below proves a failed open overwrites it with
  // null.
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Missing\\Deeper", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  // An empty root shows that not even the first part of the path, "Software", was made on the way.
  EXPECT_TRUE(SubKeyNames(HKEY_CURRENT_USER).empty());
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, CreateMakesTheWholePathAndReportsWhetherItWasNew) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\printscout\\Installer", KEY_ALL_ACCESS,
                            &key, &disposition),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  EXPECT_TRUE(Open("Software"));
  EXPECT_TRUE(Open("Software\\printscout"));
  // The same path in other case and with one trailing backslash has to find the existing key
  // rather than make a second one.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "software\\PRINTSCOUT\\installer\\", KEY_ALL_ACCESS,
                            &key, &disposition),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  // A key made relative to an open key lands under it.
  UniqueHKEY parent = Open("Software\\printscout");
  UniqueHKEY child = Create("LastDiscovered", KEY_ALL_ACCESS, parent.get());
  EXPECT_TRUE(Open("Software\\printscout\\LastDiscovered"));
}

TEST_F(RegistryTest, KeysAndValueNamesIgnoreCaseAndKeepTheirFirstSpelling) {
  UniqueHKEY key = Create("Software\\MixedCase");
  // Bytes("a", 2) is the letter and its NUL, the usual form of a REG_SZ value.
  ASSERT_EQ(Set(key.get(), "DoIpDiscovery", REG_SZ, Bytes("a", 2)), ERROR_SUCCESS);
  ASSERT_EQ(Set(key.get(), "DOIPDISCOVERY", REG_SZ, Bytes("b", 2)), ERROR_SUCCESS);
  UniqueHKEY again = Open("SOFTWARE\\mixedcase");
  ASSERT_TRUE(again);
  EXPECT_EQ(Get(again.get(), "doipdiscovery"), (Stored{REG_SZ, Bytes("b", 2)}));
  // The second write replaced the data but not the spelling, and it added no second entry.
  EXPECT_EQ(ValueNames(again.get()), std::vector<std::string>{"DoIpDiscovery"});
  EXPECT_EQ(SubKeyNames(HKEY_CURRENT_USER), std::vector<std::string>{"Software"});
  UniqueHKEY software = Open("SOFTWARE");
  EXPECT_EQ(SubKeyNames(software.get()), std::vector<std::string>{"MixedCase"});
}

TEST_F(RegistryTest, NullAndEmptyNamesAreTheDefaultValue) {
  UniqueHKEY key = Create("Software\\Defaults");
  // Writes through the null name and reads through the empty one, then the other way round, so
  // both must reach the same value.
  ASSERT_EQ(SetDword(key.get(), nullptr, 7), ERROR_SUCCESS);
  EXPECT_EQ(Get(key.get(), ""), (Stored{REG_DWORD, Bytes("\x07\0\0\0", 4)}));
  ASSERT_EQ(SetDword(key.get(), "", 8), ERROR_SUCCESS);
  EXPECT_EQ(Get(key.get(), nullptr), (Stored{REG_DWORD, Bytes("\x08\0\0\0", 4)}));
  // The default value is listed once, under an empty name, although it was written under both
  // forms.
  EXPECT_EQ(ValueNames(key.get()), std::vector<std::string>{""});
  EXPECT_EQ(RegDeleteValueA(key.get(), nullptr), ERROR_SUCCESS);
  EXPECT_EQ(Get(key.get(), ""), std::nullopt);
}

// Values read back with exactly the type and bytes they were written with.
TEST_F(RegistryTest, ValuesKeepTheirTypeAndExactBytes) {
  struct Case {
    const char* name;
    DWORD type;
    std::string data;
  };
  // The store must not add or strip a NUL, pad a short REG_DWORD or reject an unknown type. In
  // "Utf8" the final e is a literal of its own, because a hex escape swallows every hex digit
  // after it and \x9f would otherwise read on into the e.
  const std::vector<Case> cases = {
      {"TextWithNul", REG_SZ, Bytes("abc", 4)},
      {"TextWithoutNul", REG_SZ, Bytes("abc", 3)},
      {"EmptyText", REG_SZ, ""},
      {"JustNul", REG_SZ, Bytes("", 1)},
      {"Dword", REG_DWORD, Bytes("\x2a\0\0\0", 4)},
      {"ShortDword", REG_DWORD, Bytes("\x01\x02", 2)},
      {"Binary", REG_BINARY, Bytes("\0\xff\0\x80", 4)},
      {"Utf8", REG_SZ,
       Bytes("Gr\xc3\xbc\xc3\x9f"
             "e",
             8)},
      {"OddType", 0x1234, Bytes("x", 1)},
  };
  UniqueHKEY key = Create("Software\\Exact");
  for (const auto& c : cases) ASSERT_EQ(Set(key.get(), c.name, c.type, c.data), ERROR_SUCCESS);
  UniqueHKEY reader = Open("Software\\Exact", KEY_READ);
  for (const auto& c : cases) {
    EXPECT_EQ(Get(reader.get(), c.name), (Stored{c.type, c.data})) << c.name;
  }
}

// RegQueryValueExA with buffers of every kind around the size of a 6-byte value.
TEST_F(RegistryTest, QueryReportsSizesAndRefusesShortBuffers) {
  struct Case {
    bool with_buffer;
    DWORD buffer_size;
    LONG result;
    DWORD reported_size;
    bool copied;
  };
  // The value is "hello" with its NUL, 6 bytes, so 5 and 6 are the two sides of the limit. Without
  // a buffer the incoming size does not matter, and the full size is reported even when the buffer
  // is too short.
  const std::vector<Case> cases = {
      {false, 0, ERROR_SUCCESS, 6, false},  {false, 100, ERROR_SUCCESS, 6, false},
      {true, 0, ERROR_MORE_DATA, 6, false}, {true, 5, ERROR_MORE_DATA, 6, false},
      {true, 6, ERROR_SUCCESS, 6, true},    {true, 260, ERROR_SUCCESS, 6, true},
  };
  UniqueHKEY key = Create("Software\\Sizes");
  ASSERT_EQ(Set(key.get(), "Name", REG_SZ, Bytes("hello", 6)), ERROR_SUCCESS);
  for (const auto& c : cases) {
    // The fill byte 0xAA occurs nowhere in the value, so any write into the buffer shows up in the
    // checks below.
    std::vector<BYTE> buffer(260, 0xAA);
    DWORD type = 0, size = c.buffer_size;
    EXPECT_EQ(
        RegQueryValueExA(key.get(), "Name", &type, c.with_buffer ? buffer.data() : nullptr, &size),
        c.result)
        << c.buffer_size;
    EXPECT_EQ(size, c.reported_size);
    EXPECT_EQ(type, REG_SZ);
    if (c.copied) {
      EXPECT_EQ(std::memcmp(buffer.data(), "hello", 6), 0);
    } else {
      EXPECT_EQ(buffer[0], 0xAA) << "nothing is written into a short buffer";
    }
    EXPECT_EQ(buffer[6], 0xAA) << "nothing past the value";
  }
  DWORD type = 0;
  // Asking for the type alone needs neither buffer nor size.
  EXPECT_EQ(RegQueryValueExA(key.get(), "Name", &type, nullptr, nullptr), ERROR_SUCCESS);
  BYTE byte = 0;
  // A buffer without a size is refused, since the call could not know how much fits.
  EXPECT_EQ(RegQueryValueExA(key.get(), "Name", &type, &byte, nullptr), ERROR_INVALID_PARAMETER);
  DWORD size = 4;
  EXPECT_EQ(RegQueryValueExA(key.get(), "Missing", &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, EnumeratingIndexZeroAfterEachDeleteVisitsEveryEntry) {
  UniqueHKEY key = Create("Software\\Enum");
  // Added out of order and in mixed case. The listing ignores case, giving A, b, c, D, where plain
  // byte order would give A, D, b, c.
  for (const char* name : {"c", "A", "b", "D"})
    ASSERT_EQ(SetDword(key.get(), name, 1), ERROR_SUCCESS);
  for (const char* name : {"Zeta", "alpha", "Beta"}) Create(name, KEY_ALL_ACCESS, key.get());
  EXPECT_EQ(ValueNames(key.get()), (std::vector<std::string>{"A", "b", "c", "D"}));
  EXPECT_EQ(SubKeyNames(key.get()), (std::vector<std::string>{"alpha", "Beta", "Zeta"}));

  std::vector<std::string> deleted;
  char name[64];
  DWORD length = sizeof name;
  // Deleting the entry at index 0 moves the next one into its place, so the index stays at zero
  // and the loop ends when the key is empty.
  while (RegEnumValueA(key.get(), 0, name, &length, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
    deleted.emplace_back(name);
    ASSERT_EQ(RegDeleteValueA(key.get(), name), ERROR_SUCCESS);
    // The call left the length of the last name here. After "A" that is 1, too little for the next
    // name and its NUL, and the loop would stop early.
    length = sizeof name;
  }
  EXPECT_EQ(deleted, (std::vector<std::string>{"A", "b", "c", "D"}));
  length = sizeof name;
  EXPECT_EQ(RegEnumValueA(key.get(), 0, name, &length, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);

  length = sizeof name;
  int keys = 0;
  // RegDeleteKeyA works here because none of these sub-keys has sub-keys of its own.
  while (RegEnumKeyExA(key.get(), 0, name, &length) == ERROR_SUCCESS) {
    ASSERT_EQ(RegDeleteKeyA(key.get(), name), ERROR_SUCCESS);
    length = sizeof name;
    ++keys;
  }
  EXPECT_EQ(keys, 3);
}

TEST_F(RegistryTest, EnumerationReportsDataAndShortBuffers) {
  UniqueHKEY key = Create("Software\\EnumData");
  ASSERT_EQ(Set(key.get(), "LongName", REG_SZ, Bytes("text", 5)), ERROR_SUCCESS);
  char name[16];
  DWORD length = 8;  // "LongName" needs 9 with its NUL
  EXPECT_EQ(RegEnumValueA(key.get(), 0, name, &length, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  // A name buffer that is too short leaves the length as it was passed in, unlike the data size
  // below, which is raised to the size needed.
  EXPECT_EQ(length, 8u);
  length = sizeof name;
  // The name fits this time, but 2 bytes are too few for the 5 of "text" and its NUL, so the data
  // buffer alone causes the refusal.
  DWORD type = 0, size = 2;
  BYTE data[8] = {};
  EXPECT_EQ(RegEnumValueA(key.get(), 0, name, &length, &type, data, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 5u);
  size = sizeof data;
  length = sizeof name;
  EXPECT_EQ(RegEnumValueA(key.get(), 0, name, &length, &type, data, &size), ERROR_SUCCESS);
  EXPECT_STREQ(name, "LongName");
  // On success the length counts the 8 characters without the NUL.
  EXPECT_EQ(length, 8u);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 5u);
  EXPECT_STREQ(reinterpret_cast<char*>(data), "text");
  Create("Sub", KEY_ALL_ACCESS, key.get());
  // "Sub" needs 4 with its NUL, so a capacity of 3 falls short by one.
  length = 3;
  EXPECT_EQ(RegEnumKeyExA(key.get(), 0, name, &length), ERROR_MORE_DATA);
  EXPECT_EQ(RegEnumKeyExA(key.get(), 1, name, &(length = sizeof name)), ERROR_NO_MORE_ITEMS);
}

TEST_F(RegistryTest, BadPathsAreRefused) {
  struct Case {
    std::string path;
    LONG result;
  };
  // An empty part is refused at the start, in the middle or before a final backslash, while a
  // single trailing backslash is accepted elsewhere in these tests. The last two cases stand on
  // either side of the limit of 255 characters for one key name.
  const std::vector<Case> cases = {
      {"\\Software", ERROR_BAD_PATHNAME},
      {"Software\\\\printscout", ERROR_BAD_PATHNAME},
      {"Software\\\\", ERROR_BAD_PATHNAME},
      {"Software\\" + std::string(256, 'x'), ERROR_INVALID_PARAMETER},
      {"Software\\" + std::string(255, 'x'), ERROR_SUCCESS},
  };
  for (const auto& c : cases) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, c.path.c_str(), KEY_ALL_ACCESS, &key, nullptr),
              c.result)
        << c.path;
    // For the refused paths the handle is still null, and closing it merely returns an error that
    // is ignored here.
    RegCloseKey(key);
  }
  UniqueHKEY key = Create("Software");
  EXPECT_EQ(SetDword(key.get(), std::string(16384, 'n').c_str(), 1), ERROR_INVALID_PARAMETER);
  // Null data is refused when the size says there are bytes to read, and accepted with size 0,
  // which stores an empty value.
  EXPECT_EQ(RegSetValueExA(key.get(), "x", REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueExA(key.get(), "empty", REG_BINARY, nullptr, 0), ERROR_SUCCESS);
  EXPECT_EQ(Get(key.get(), "empty"), (Stored{REG_BINARY, ""}));
}

// Keys lie at most 512 levels below the root, counted from the root whatever handle the path
// starts from; a value name has at most 16383 characters.
TEST_F(RegistryTest, KeysDeeperThan512LevelsAreRefused) {
  std::string path = "L";
  // The path starts with one level and the loop adds 510, which makes 511.
  for (int level = 2; level <= 511; ++level) path += "\\L";
  UniqueHKEY deep = Create(path.c_str());  // level 511
  ASSERT_TRUE(deep);
  UniqueHKEY last = Create("Last", KEY_ALL_ACCESS, deep.get());  // level 512
  ASSERT_TRUE(last);
  HKEY key = nullptr;
  // Level 513 is refused although the path given is a single part, because the depth of the handle
  // counts too.
  EXPECT_EQ(RegCreateKeyExA(last.get(), "TooDeep", KEY_ALL_ACCESS, &key, nullptr),
            ERROR_INVALID_PARAMETER);
  // A would be level 512 and allowed, but B would be 513, so the whole path is refused.
  EXPECT_EQ(RegCreateKeyExA(deep.get(), "A\\B", KEY_ALL_ACCESS, &key, nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(
      RegCreateKeyExA(HKEY_CURRENT_USER, (path + "\\A\\B").c_str(), KEY_ALL_ACCESS, &key, nullptr),
      ERROR_INVALID_PARAMETER);
  // Opening applies the same limit and reports a bad parameter, not a missing key.
  EXPECT_EQ(RegOpenKeyExA(last.get(), "TooDeep", 0, KEY_READ, &key), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(SubKeyNames(last.get()), std::vector<std::string>{});
  EXPECT_EQ(SetDword(last.get(), std::string(16383, 'n').c_str(), 1), ERROR_SUCCESS);
  // A name one character too long finds nothing, even though a value with the first 16383 of those
  // characters exists.
  EXPECT_EQ(Get(last.get(), std::string(16384, 'n').c_str()), std::nullopt);
}

// Enumerating by rising index continues where the last step stopped, and starts over when the
// key changed in between, by this process or another: index i is always the i-th entry of
// the current contents.
TEST_F(RegistryTest, EnumerationByIndexFollowsChangesBetweenSteps) {
  UniqueHKEY key = Create("Software\\Cursor");
  for (const char* name : {"b", "d", "f", "h"})
    ASSERT_EQ(SetDword(key.get(), name, 1), ERROR_SUCCESS);
  // Takes a single enumeration step and gives the name or the error as text, so the order of the
  // calls below is the order of the steps under test.
  auto at = [&key](DWORD index) {
    char name[16];
    DWORD length = sizeof name;
    LONG result = RegEnumValueA(key.get(), index, name, &length, nullptr, nullptr, nullptr);
    return result == ERROR_SUCCESS ? std::string(name, length) : "error " + std::to_string(result);
  };
  EXPECT_EQ(at(0), "b");
  EXPECT_EQ(at(1), "d");
  ASSERT_EQ(SetDword(key.get(), "a", 1), ERROR_SUCCESS);  // before the cursor, this process
  // The key now holds a, b, d, f, h, so index 2 is "d" again. Going on from the last name returned
  // would give "f".
  EXPECT_EQ(at(2), "d");
  // Another connection adds one before the cursor.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(RegistryStoreFile().c_str(), &db), SQLITE_OK);
  // Writes the row directly, so this process gets no notice through its own calls. The contents
  // become a, b, c, d, f, h, which puts "d" at index 3 and nothing at index 6.
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO reg_values (key_id, name, folded_name, type, data) SELECT "
                         "id, 'c', 'c', 4, x'01000000' FROM keys WHERE folded_path = "
                         "'software\\cursor'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  EXPECT_EQ(at(3), "d");
  EXPECT_EQ(at(4), "f");
  EXPECT_EQ(at(5), "h");
  EXPECT_EQ(at(6), "error " + std::to_string(ERROR_NO_MORE_ITEMS));
  EXPECT_EQ(at(1), "b");  // back to an earlier index
  ASSERT_EQ(RegDeleteValueA(key.get(), "b"), ERROR_SUCCESS);
  // With b gone the key holds a, c, d, f, h.
  EXPECT_EQ(at(2), "d");
}

// Rows of the file that do not fit their parent's path (an empty name, a name with a
// backslash, a path elsewhere, a parent link that loops) are not listed as sub-keys, so a
// walk of the tree ends.
TEST_F(RegistryTest, SubKeysAreOnlyTheRowsThatFitTheirParentsPath) {
  UniqueHKEY loop = Create("Software\\Loop");
  Create("Child", KEY_ALL_ACCESS, loop.get());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(RegistryStoreFile().c_str(), &db), SQLITE_OK);
  // The raw string keeps each backslash as it stands. The first three rows hang below Loop with an
  // empty name, a name of two parts and a path outside Loop. The fourth hangs below Child with a
  // path that is not under Child. The update then makes Child the parent of Software, closing the
  // circle Software, Loop, Child, Software.
  ASSERT_EQ(sqlite3_exec(db, R"sql(
      INSERT INTO keys (parent_id, name, path, folded_path) SELECT id, '', path || '\',
          folded_path || '\' FROM keys WHERE folded_path = 'software\loop';
      INSERT INTO keys (parent_id, name, path, folded_path) SELECT id, 'a\b', path || '\a\b',
          folded_path || '\a\b' FROM keys WHERE folded_path = 'software\loop';
      INSERT INTO keys (parent_id, name, path, folded_path) SELECT id, 'Elsewhere', 'Elsewhere',
          'elsewhere' FROM keys WHERE folded_path = 'software\loop';
      INSERT INTO keys (parent_id, name, path, folded_path) SELECT id, 'Software', 'Software\Up',
          'software\up' FROM keys WHERE folded_path = 'software\loop\child';
      UPDATE keys SET parent_id = (SELECT id FROM keys WHERE folded_path = 'software\loop\child')
          WHERE folded_path = 'software';
  )sql",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  EXPECT_EQ(SubKeyNames(loop.get()), std::vector<std::string>{"Child"});
  UniqueHKEY child = Open("Software\\Loop\\Child");
  EXPECT_EQ(SubKeyNames(child.get()), std::vector<std::string>{});
  // Software no longer names the root as its parent, so the root lists nothing.
  EXPECT_EQ(SubKeyNames(HKEY_CURRENT_USER), std::vector<std::string>{});
}

TEST_F(RegistryTest, HandlesAllowOnlyWhatTheyWereOpenedFor) {
  UniqueHKEY writer = Create("Software\\Access");
  ASSERT_EQ(SetDword(writer.get(), "n", 1), ERROR_SUCCESS);
  Create("Sub", KEY_ALL_ACCESS, writer.get());
  // KEY_QUERY_VALUE covers reading values only. Writing, deleting and listing sub-keys through
  // this handle are each refused.
  UniqueHKEY query = Open("Software\\Access", KEY_QUERY_VALUE);
  EXPECT_EQ(SetDword(query.get(), "n", 2), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueA(query.get(), "n"), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(Get(query.get(), "n"));
  char name[16];
  DWORD length = sizeof name;
  EXPECT_EQ(RegEnumKeyExA(query.get(), 0, name, &length), ERROR_ACCESS_DENIED);
  // The rights do not include one another: this handle may write the value but not read back what
  // it wrote.
  UniqueHKEY set = Open("Software\\Access", KEY_SET_VALUE);
  EXPECT_EQ(SetDword(set.get(), "n", 3), ERROR_SUCCESS);
  EXPECT_EQ(Get(set.get(), "n"), std::nullopt);
  UniqueHKEY read = Open("Software\\Access", KEY_READ);
  // KEY_READ includes listing sub-keys, which KEY_QUERY_VALUE alone did not allow. The assignment
  // inside the argument resets the length before the call.
  EXPECT_EQ(RegEnumKeyExA(read.get(), 0, name, &(length = sizeof name)), ERROR_SUCCESS);
  EXPECT_EQ(SetDword(read.get(), "n", 4), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryTest, DeletingKeys) {
  UniqueHKEY top = Create("Software\\Tree");
  Create("Software\\Tree\\A\\B");
  Create("Software\\Treetop");  // shares the prefix but is not under the tree
  // Opened before the tree is deleted, to see later how a handle behaves once its key is gone.
  UniqueHKEY b = Open("Software\\Tree\\A\\B");
  ASSERT_EQ(SetDword(b.get(), "v", 1), ERROR_SUCCESS);

  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Tree\\A"), ERROR_ACCESS_DENIED)
      << "a key with sub-keys is not deleted by RegDeleteKeyA";
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Tree\\Missing"), ERROR_FILE_NOT_FOUND);
  // A null name is a bad parameter, while an empty one means the key of the handle itself, here
  // the root.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED) << "the root stays";

  ASSERT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "software\\tree"), ERROR_SUCCESS);
  EXPECT_FALSE(Open("Software\\Tree"));
  EXPECT_FALSE(Open("Software\\Tree\\A\\B"));
  EXPECT_TRUE(Open("Software\\Treetop"));
  // Handles of deleted keys fail; a key made again at the same path is a new key.
  EXPECT_EQ(SetDword(b.get(), "v", 2), ERROR_KEY_DELETED);
  Create("Software\\Tree\\A\\B");
  EXPECT_EQ(Get(b.get(), "v"), std::nullopt);
  DWORD size = 0;
  // Get hides the reason for a failure, so the raw call confirms that the old handle still reports
  // a deleted key and does not attach to the new one at the same path.
  EXPECT_EQ(RegQueryValueExA(b.get(), "v", nullptr, nullptr, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Tree\\Missing"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, DeleteTreeWithoutSubKeyEmptiesTheKeyAndKeepsIt) {
  UniqueHKEY key = Create("Software\\Empty");
  ASSERT_EQ(SetDword(key.get(), "a", 1), ERROR_SUCCESS);
  Create("Sub\\Deeper", KEY_ALL_ACCESS, key.get());
  // With no sub-key named, the values and everything below the key go, but the key and its open
  // handle stay usable.
  ASSERT_EQ(RegDeleteTreeA(key.get(), nullptr), ERROR_SUCCESS);
  EXPECT_TRUE(ValueNames(key.get()).empty());
  EXPECT_TRUE(SubKeyNames(key.get()).empty());
  EXPECT_EQ(SetDword(key.get(), "b", 1), ERROR_SUCCESS) << "the key itself is still there";
}

TEST_F(RegistryTest, ClosedAndNullHandlesAreRefused) {
  EXPECT_EQ(SetDword(nullptr, "a", 1), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
  // The predefined root may be closed without effect: the calls below go on using it.
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  // A plain handle, not UniqueHKEY, because the test closes it itself and then uses it again on
  // purpose.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software", KEY_ALL_ACCESS, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(SetDword(key, "a", 1), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software", KEY_ALL_ACCESS, nullptr, nullptr),
            ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, TheStoreFollowsTheConfigurationFolder) {
  {
    UniqueHKEY key = Create("Software\\Where");
    ASSERT_EQ(SetDword(key.get(), "home", 1), ERROR_SUCCESS);
  }
  EXPECT_EQ(RegistryStoreFile(), Home() / "registry.sqlite3");
  struct stat info {};
  ASSERT_EQ(stat(RegistryStoreFile().c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  {
    // The folder is looked up again while the process runs, so the key made above is not visible
    // here. The key below is declared later and therefore closed before the variable is restored.
    testing::ScopedEnv other("PRINTSCOUT_HOME", (Temp() / "other").string());
    EXPECT_FALSE(Open("Software\\Where"));
    UniqueHKEY key = Create("Software\\Where");
    ASSERT_EQ(SetDword(key.get(), "home", 2), ERROR_SUCCESS);
  }
  UniqueHKEY key = Open("Software\\Where");
  ASSERT_TRUE(key);
  // The first store still holds 1, so the write of 2 went to the other folder alone.
  EXPECT_EQ(Get(key.get(), "home"), (Stored{REG_DWORD, Bytes("\x01\0\0\0", 4)}));
  // A store file removed behind the process's back is made again, not written into the void.
  key.reset();
  // The -wal and -shm files are SQLite's companions of the database and go with it. Removing one
  // that does not exist is no error.
  std::filesystem::remove(RegistryStoreFile());
  std::filesystem::remove(RegistryStoreFile().string() + "-wal");
  std::filesystem::remove(RegistryStoreFile().string() + "-shm");
  key = Create("Software\\Again");
  ASSERT_EQ(SetDword(key.get(), "n", 1), ERROR_SUCCESS);
  EXPECT_TRUE(std::filesystem::exists(RegistryStoreFile()));
}

// Files that are not a store of ours are refused and left byte for byte as they were.
TEST_F(RegistryTest, AFileThatIsNotAStoreIsRefusedAndLeftIntact) {
  std::filesystem::create_directories(Home());
  const auto file = Home() / "registry.sqlite3";
  // Longer than SQLite's file header of 100 bytes, so the refusal comes from the content and not
  // from a file that is too short.
  const std::string text = "this is not a database\n" + std::string(5000, 'x');
  WriteFile(file, text);
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software", KEY_ALL_ACCESS, &key, nullptr),
            ERROR_BADDB);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_BADDB);
  EXPECT_EQ(ReadFile(file), text);

  // Another program's SQLite database.
  std::filesystem::remove(file);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // A valid database this time, so only its foreign content can give it away.
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE notes(t TEXT); INSERT INTO notes VALUES('keep');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  const std::string before = ReadFile(file);
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software", KEY_ALL_ACCESS, &key, nullptr),
            ERROR_BADDB);
  EXPECT_EQ(ReadFile(file), before);
  // Switching a database to write-ahead logging changes its header, so the file has to be
  // recognised as foreign before that.
  EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal"));
}

// A symbolic link at the store's path (dangling or not) and another user's file are not
// followed or used: nothing is created through them.
TEST_F(RegistryTest, AStoreFileThatIsALinkOrAnotherUsersIsRefused) {
  // The result is true only when a folder was really made, which shows that no store existed
  // before the link is placed.
  ASSERT_TRUE(std::filesystem::create_directories(Home()));
  const auto file = Home() / "registry.sqlite3";
  const auto target = Temp() / "elsewhere.sqlite3";
  std::filesystem::create_symlink(target, file);
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software", KEY_ALL_ACCESS, &key, nullptr),
            ERROR_ACCESS_DENIED);
  EXPECT_FALSE(std::filesystem::exists(target)) << "the link's target was created";
  // Removes the link itself, not what it points to, so that a real store can be made at this path.
  std::filesystem::remove(file);
  if (geteuid() != 0) return;  // only root can give a file to another user
  Create("Software\\Kept");
  ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
  const std::string before = ReadFile(file);
  // The child still runs as root, which the file permissions would not stop, so the denial has to
  // come from a check of the file's owner.
  pid_t child = StartChild([] {
    HKEY opened = nullptr;
    // A new process: the store is opened (and checked) anew.
    return RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Kept", 0, KEY_READ, &opened) ==
                   ERROR_ACCESS_DENIED
               ? 0
               : 11;
  });
  EXPECT_EQ(WaitChild(child), 0);
  EXPECT_EQ(ReadFile(file), before);
}

// A store of the user's own that the user may only read serves every read; writes fail with
// ERROR_ACCESS_DENIED and change nothing. Run as an unprivileged user when the tests run as
// root (root may write anything).
TEST_F(RegistryTest, AStoreTheUserMayOnlyReadServesReads) {
  {
    UniqueHKEY key = Create("Software\\Kept");
    ASSERT_EQ(SetDword(key.get(), "n", 5), ERROR_SUCCESS);
  }
  const auto file = RegistryStoreFile();
  const uid_t user = geteuid() == 0 ? 65534 : geteuid();
  // Any files SQLite keeps beside the store must change owner too, as must the folder below, so
  // that the store is entirely the child's own.
  for (const auto& entry : std::filesystem::directory_iterator(Home())) {
    ASSERT_EQ(chown(entry.path().c_str(), user, user), 0);
  }
  ASSERT_EQ(chown(Home().c_str(), user, user), 0);
  // The unprivileged child has to pass through this folder to reach the store.
  ASSERT_EQ(chmod(Temp().c_str(), 0755), 0);
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  const std::string before = ReadFile(file);
  pid_t child = StartChild([user] {
    // Privileges are dropped before the first registry call, so that the store is opened as the
    // unprivileged user.
    if (geteuid() == 0 && setuid(user) != 0) return 10;
    HKEY key = nullptr;
    // Opening with full access succeeds even on a read-only store. The denial comes with the first
    // attempt to write.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Kept", 0, KEY_ALL_ACCESS, &key) !=
        ERROR_SUCCESS) {
      return 11;
    }
    UniqueHKEY kept(key);
    if (Get(key, "n") != Stored{REG_DWORD, Bytes("\x05\0\0\0", 4)}) return 12;
    if (ValueNames(key) != std::vector<std::string>{"n"}) return 13;
    if (SetDword(key, "n", 6) != ERROR_ACCESS_DENIED) return 14;
    if (RegDeleteValueA(key, "n") != ERROR_ACCESS_DENIED) return 15;
    HKEY created = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\New", KEY_ALL_ACCESS, &created, nullptr) !=
        ERROR_ACCESS_DENIED) {
      return 16;
    }
    return 0;
  });
  EXPECT_EQ(WaitChild(child), 0);
  EXPECT_EQ(ReadFile(file), before);
}

// A store the user may read but not write: every call fails, nothing changes. Run as an
// unprivileged user when the tests run as root (root may write anything).
TEST_F(RegistryTest, AStoreThatCannotBeWrittenIsRefusedAndLeftIntact) {
  {
    UniqueHKEY key = Create("Software\\Kept");
    ASSERT_EQ(SetDword(key.get(), "n", 5), ERROR_SUCCESS);
  }
  const auto file = RegistryStoreFile();
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  // Here the owner stays as it is. In a run as root the child can therefore read the folder but
  // neither write in it nor own the store, unlike in the test before.
  ASSERT_EQ(chmod(Home().c_str(), 0755), 0);
  ASSERT_EQ(chmod(Temp().c_str(), 0755), 0);
  const std::string before = ReadFile(file);
  pid_t child = StartChild([] {
    if (geteuid() == 0 && setuid(65534) != 0) return 10;
    HKEY key = nullptr;
    LONG created =
        RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\New", KEY_ALL_ACCESS, &key, nullptr);
    LONG opened = RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Kept", 0, KEY_READ, &key);
    if (created != ERROR_ACCESS_DENIED) return 11;
    if (opened != ERROR_ACCESS_DENIED) return 12;
    return 0;
  });
  EXPECT_EQ(WaitChild(child), 0);
  EXPECT_EQ(ReadFile(file), before);
  // Gives the write permission back so the parent can open the store normally and confirm that its
  // content survived.
  chmod(file.c_str(), 0600);
  UniqueHKEY key = Open("Software\\Kept");
  ASSERT_TRUE(key);
  EXPECT_EQ(Get(key.get(), "n"), (Stored{REG_DWORD, Bytes("\x05\0\0\0", 4)}));
  EXPECT_FALSE(Open("Software\\New"));
}

// Two processes write at once into a store neither has made yet: every value of both is
// there afterwards.
TEST_F(RegistryTest, TwoWriterProcessesAtOnceLoseNothing) {
  constexpr int kValues = 300;
  // Serves as a starting signal: nothing is ever written, and the children wait in read until the
  // write end is closed everywhere.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  auto writer = [&](int id) {
    return StartChild([&, id] {
      // Each child inherits a copy of the write end. If it kept that copy open, its own read would
      // never see the end of the pipe.
      close(go[1]);
      char start;
      if (read(go[0], &start, 1) != 0) return 20;  // both start when the pipe closes
      for (int i = 0; i < kValues; ++i) {
        std::string path = "Software\\Race\\Writer" + std::to_string(id);
        HKEY key = nullptr;
        // Odd numbers go into the key both writers share, even ones into the writer's own key. The
        // key is created or opened anew for each value, so the making of keys races as well as the
        // writing.
        if (RegCreateKeyExA(HKEY_CURRENT_USER, (i % 2 ? "Software\\Race" : path.c_str()),
                            KEY_ALL_ACCESS, &key, nullptr) != ERROR_SUCCESS) {
          return 21;
        }
        std::string name = "w" + std::to_string(id) + "_" + std::to_string(i);
        LONG result = Set(key, name.c_str(), REG_SZ, name);
        RegCloseKey(key);
        if (result != ERROR_SUCCESS) return 22;
      }
      return 0;
    });
  };
  pid_t first = writer(1);
  pid_t second = writer(2);
  // Closed only after both children are started, so that neither gets a head start. Closing the
  // write end is what releases them.
  close(go[0]);
  close(go[1]);
  EXPECT_EQ(WaitChild(first), 0);
  EXPECT_EQ(WaitChild(second), 0);
  int found = 0;
  for (int id = 1; id <= 2; ++id) {
    for (int i = 0; i < kValues; ++i) {
      std::string path = i % 2 ? "Software\\Race" : "Software\\Race\\Writer" + std::to_string(id);
      std::string name = "w" + std::to_string(id) + "_" + std::to_string(i);
      UniqueHKEY key = Open(path.c_str(), KEY_READ);
      if (key && Get(key.get(), name.c_str()) == Stored{REG_SZ, name}) ++found;
    }
  }
  // Each writer stores 300 values under names that carry its id, so 600 must be found.
  EXPECT_EQ(found, 2 * kValues);
}

// A writer killed at a random moment: the store still opens and holds every value whose
// write had returned. Three rounds into the same store.
TEST_F(RegistryTest, AWriterKilledMidRunLeavesEveryCompletedWrite) {
  int next = 0;  // value numbers continue across rounds
  std::vector<int> completed;
  for (int round = 0; round < 3; ++round) {
    // Carries the number of each finished write from the child to the parent.
    int acks[2];
    ASSERT_EQ(pipe(acks), 0);
    const int first = next;
    pid_t child = StartChild([&] {
      close(acks[0]);
      HKEY key = nullptr;
      if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Killed", KEY_ALL_ACCESS, &key, nullptr) !=
          ERROR_SUCCESS) {
        return 30;
      }
      // Has no end of its own: the loop runs until a call fails or the parent kills the process.
      for (int i = first;; ++i) {
        std::string name = "v" + std::to_string(i);
        // Length and letter follow from the number, so the parent can rebuild the data without
        // being sent it. For i = 27 it is 127 times 'b'.
        std::string data(100 + i % 50, static_cast<char>('a' + i % 26));
        if (Set(key, name.c_str(), REG_SZ, data) != ERROR_SUCCESS) return 31;
        // Sent only after Set has returned, so a number in the pipe proves a completed write. A
        // write this small to a pipe is not split, so the parent never reads half a number.
        if (write(acks[1], &i, sizeof i) != sizeof i) return 32;
      }
    });
    // Without this the parent would hold a write end itself, and the reading after the kill would
    // never reach the end of the pipe.
    close(acks[1]);
    int acknowledged = 0, value = 0;
    // Waits for 40, 70 and then 100 acknowledged writes, so that each round is killed at a
    // different point. The loop also ends if the child exits early.
    while (acknowledged < 40 + round * 30 && read(acks[0], &value, sizeof value) == sizeof value) {
      completed.push_back(value);
      ++acknowledged;
    }
    // The child may have acknowledged more writes before it died. These are still in the pipe and
    // are read out below, as they count as completed too.
    kill(child, SIGKILL);
    while (read(acks[0], &value, sizeof value) == sizeof value) completed.push_back(value);
    close(acks[0]);
    waitpid(child, nullptr, 0);
    // If 45 was the last number acknowledged, 46 may have been under way, so the next round starts
    // at 47 and never touches a doubtful value.
    next = completed.back() + 2;  // the killed write's number may or may not be stored
  }
  UniqueHKEY key = Open("Software\\Killed", KEY_READ);
  ASSERT_TRUE(key);
  int missing = 0;
  // Checks the numbers of all three rounds at the end, so a later kill must not have damaged what
  // an earlier round stored.
  for (int i : completed) {
    std::string name = "v" + std::to_string(i);
    std::string data(100 + i % 50, static_cast<char>('a' + i % 26));
    if (Get(key.get(), name.c_str()) != Stored{REG_SZ, data}) ++missing;
  }
  EXPECT_EQ(missing, 0) << "of " << completed.size() << " completed writes";
  UniqueHKEY writer = Open("Software\\Killed");
  EXPECT_EQ(SetDword(writer.get(), "after", 1), ERROR_SUCCESS) << "the store is still writable";
}

}  // namespace
}  // namespace ps::platform
