// The four settings functions against a per-test store: keys per caller type, defaults,
// missing keys and values, the ids without a row, the two search switches' own values, values
// of other types, cutting long texts, and the missing language library.
#include <gtest/gtest.h>

#include <climits>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "modules/language_library.h"
#include "modules/string_ids.h"
#include "platform/message_box.h"
#include "platform/platform_test_support.h"
#include "platform/registry.h"
#include "snmpsettings/setting_functions.h"
#include "snmpsettings/settings_table.h"

namespace ps {
namespace {

namespace pf = ps::platform;

// Runs the setting functions against keys under HKEY_CURRENT_USER whose paths the language library
// gives by string id. Small helpers create keys and store or fetch raw values through the
// platform's registry calls, so a test can see the exact bytes a write left behind, or plant a
// type or length the functions would not write themselves. A test that expects a write to land has
// to create the key first, because the setting functions leave a missing key missing. The fixture
// loads the paths before the test body runs, so they still work in the last test, which takes the
// library away.
std::string KeyPath(pf::UINT stringId) { return LanguageLibrary().Load(stringId); }

// Opens the key without creating it, so that asking does not bring it into being. An open that
// fails for some other reason also counts as missing.
bool KeyExists(const std::string& path) {
  pf::HKEY key = nullptr;
  if (pf::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, pf::KEY_QUERY_VALUE, &key) != 0) {
    return false;
  }
  pf::RegCloseKey(key);
  return true;
}

// Makes the key without any values. A failed ASSERT in a helper like this one returns from the
// helper only; the calling test is marked failed but goes on.
void CreateKey(const std::string& path) {
  pf::HKEY key = nullptr;
  ASSERT_EQ(pf::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), pf::KEY_ALL_ACCESS, &key, nullptr),
            pf::ERROR_SUCCESS);
  pf::RegCloseKey(key);
}

// Creates the key as needed, then stores exactly the given bytes. No NUL is added, so a text that
// should have one must carry it in `bytes`.
void SetRaw(const std::string& path, const char* name, pf::DWORD type, const std::string& bytes) {
  pf::HKEY key = nullptr;
  ASSERT_EQ(pf::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), pf::KEY_ALL_ACCESS, &key, nullptr),
            pf::ERROR_SUCCESS);
  // Closes the key on each way out, also when the ASSERT below returns early.
  pf::UniqueHKEY owner(key);
  ASSERT_EQ(pf::RegSetValueExA(key, name, type, reinterpret_cast<const pf::BYTE*>(bytes.data()),
                               static_cast<pf::DWORD>(bytes.size())),
            pf::ERROR_SUCCESS);
}

// The type and bytes mean something only when `found` is set; a missing key and a missing value
// both leave it false.
struct Stored {
  bool found = false;
  pf::DWORD type = 0;
  std::string bytes;
};

Stored Query(const std::string& path, const char* name) {
  Stored stored;
  pf::HKEY key = nullptr;
  if (pf::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, pf::KEY_QUERY_VALUE, &key) != 0) {
    return stored;
  }
  pf::UniqueHKEY owner(key);
  pf::DWORD size = 0;
  // With a null data pointer the call reports only the type and the size, which the buffer for the
  // second call is made from.
  if (pf::RegQueryValueExA(key, name, &stored.type, nullptr, &size) != 0) return stored;
  std::vector<pf::BYTE> data(size);
  if (pf::RegQueryValueExA(key, name, &stored.type, data.data(), &size) != 0) return stored;
  stored.found = true;
  // The second call sets `size` again, so just the bytes it delivered are copied, embedded NULs
  // included.
  stored.bytes.assign(data.begin(), data.begin() + size);
  return stored;
}

// Gives the four bytes as a REG_DWORD holds them, lowest first: 11 becomes 0B 00 00 00. A negative
// int converts to its two's complement bits on the way in.
std::string Dword(std::uint32_t value) {
  return std::string{static_cast<char>(value), static_cast<char>(value >> 8),
                     static_cast<char>(value >> 16), static_cast<char>(value >> 24)};
}

class SettingFunctions : public pf::testing::PlatformTest {
 protected:
  SettingFunctions()
      : type1_(KeyPath(ids::kSettingsKeyType1)),
        type2_(KeyPath(ids::kSettingsKeyType2)),
        type3_(KeyPath(ids::kSettingsKeyType3And4)) {}
  void SetUp() override {
    // An empty path would mean HKEY_CURRENT_USER itself, and the tests would then look at the
    // wrong key. A fatal failure here keeps the test body from running.
    ASSERT_FALSE(type1_.empty());
    ASSERT_FALSE(type2_.empty());
    ASSERT_FALSE(type3_.empty());
  }

  // Caller types 3 and 4 share `type3_`; types 1 and 2 have one key each.
  const std::string type1_, type2_, type3_;
};

TEST_F(SettingFunctions, EachCallerTypeUsesItsOwnKey) {
  CreateKey(type1_);
  CreateKey(type2_);
  CreateKey(type3_);
  struct Case {
    int callerType;
    const std::string* key;
  };
  int value = 10;
  // The callers write 11, 12, 13 and 14 in turn. Type 4 writes into type 3's key, so its 14
  // replaces the 13, and reading as type 3 afterwards gives 14.
  for (const Case& c : {Case{1, &type1_}, Case{2, &type2_}, Case{3, &type3_}, Case{4, &type3_}}) {
    ++value;
    WriteSettingDword(111, value, c.callerType);
    const Stored stored = Query(*c.key, "MajorNetwareClientRequiredNT");
    ASSERT_TRUE(stored.found) << "type " << c.callerType;
    EXPECT_EQ(stored.type, pf::REG_DWORD);
    EXPECT_EQ(stored.bytes, Dword(value));
    EXPECT_EQ(ReadSettingDword(111, c.callerType), value);
  }
  // Type 1 and 2 wrote their own keys only; 3 and 4 share one.
  EXPECT_EQ(ReadSettingDword(111, 1), 11);
  EXPECT_EQ(ReadSettingDword(111, 2), 12);
  EXPECT_EQ(ReadSettingDword(111, 3), 14);
}

TEST_F(SettingFunctions, MissingKeyGivesDefaultsAndIsNeverCreated) {
  for (int id : {97, 98, 101, 111, 112, 113, 114, 1, 27}) {
    EXPECT_EQ(ReadSettingDword(id, 3), SettingDefault(id)) << id;
  }
  // These four writes aim at all three keys, with both numbers and texts. Had the first one
  // landed, reading id 98 as type 3 would give 0 and not the default 1.
  WriteSettingDword(98, 0, 3);
  WriteSettingText(102, "10.0.0.1", 3);
  WriteSettingDword(98, 0, 1);
  WriteSettingText(102, "10.0.0.1", 2);
  EXPECT_FALSE(KeyExists(type1_));
  EXPECT_FALSE(KeyExists(type2_));
  EXPECT_FALSE(KeyExists(type3_));
  EXPECT_EQ(ReadSettingDword(98, 3), 1);
  char buffer[260];
  // Filled with 'x' so that a buffer the function left alone cannot pass for an empty text.
  std::memset(buffer, 'x', sizeof buffer);
  ReadSettingText(102, buffer, sizeof buffer, 3);
  EXPECT_STREQ(buffer, "");
}

// Because the default is 1, a stored 0 has to be told apart from a missing value; a read that took
// 0 for "nothing there" would turn the setting back on. The -1 shows that the sign survives
// storing and reading.
TEST_F(SettingFunctions, DoIpDiscoveryDefaultsTo1AndReadsAStored0) {
  CreateKey(type3_);
  EXPECT_EQ(ReadSettingDword(98, 3), 1);
  WriteSettingDword(98, 0, 3);
  EXPECT_EQ(ReadSettingDword(98, 3), 0);
  WriteSettingDword(98, -1, 3);
  EXPECT_EQ(ReadSettingDword(98, 3), -1);
}

// A number is a REG_DWORD of at most 4 bytes; a value of another type (the text "3" is not
// 51) or a longer one counts as missing, so the table default applies. As the settings are
// signed 32-bit numbers, 2^31 and 0xFFFFFFFF read as the ints they stand for.
TEST_F(SettingFunctions, NumbersAreReg_DwordsAndOtherTypesGiveTheDefault) {
  struct Case {
    const char* what;
    pf::DWORD type;
    std::string bytes;
    int expected;
  };
  // Id 112 has the default 60, which none of the stored numbers equals. The lengths are given
  // explicitly because a NUL would otherwise end the string early. Two bytes 37 00 read as 0x37,
  // the absent high bytes counting as zero, while the five-byte value would read as 1 if it were
  // merely cut to four.
  const std::vector<Case> cases = {
      {"REG_DWORD", pf::REG_DWORD, std::string("\x78\x56\x34\x12", 4), 0x12345678},
      {"REG_DWORD of 2 bytes", pf::REG_DWORD, std::string("\x37\0", 2), 0x37},
      {"REG_DWORD 2^31", pf::REG_DWORD, std::string("\0\0\0\x80", 4), INT_MIN},
      {"REG_DWORD -1", pf::REG_DWORD, std::string("\xff\xff\xff\xff", 4), -1},
      {"REG_BINARY of 4 bytes: default", pf::REG_BINARY, std::string("\x78\x56\x34\x12", 4), 60},
      {"the text 3: default", pf::REG_SZ, std::string("3\0", 2), 60},
      {"REG_SZ of 4 bytes: default", pf::REG_SZ, std::string("12\0\0", 4), 60},
      {"empty REG_BINARY: default", pf::REG_BINARY, std::string(), 60},
      {"5 bytes: default", pf::REG_DWORD, std::string("\1\0\0\0\0", 5), 60},
      {"a long text: default", pf::REG_SZ, std::string("255.255.255.0"), 60},
  };
  for (const Case& c : cases) {
    // Each round replaces the value of the round before, type included, so a case that expects 60
    // also shows that nothing of the earlier number is kept.
    SetRaw(type3_, "MinorNetwareClientRequiredNT", c.type, c.bytes);
    EXPECT_EQ(ReadSettingDword(112, 3), c.expected) << c.what;
  }
}

// An id without a row has an empty value name, which in the registry is the key's unnamed default
// value. Ids 126 and 0 therefore share one slot: the 1 written under 126 comes back under 0.
TEST_F(SettingFunctions, IdsWithoutARowWriteTheUnnamedDefaultValue) {
  CreateKey(type3_);
  EXPECT_EQ(ReadSettingDword(126, 3), 0);  // nothing stored, no table default
  WriteSettingDword(126, 1, 3);
  Stored stored = Query(type3_, "");
  ASSERT_TRUE(stored.found);
  EXPECT_EQ(stored.type, pf::REG_DWORD);
  EXPECT_EQ(stored.bytes, Dword(1));
  EXPECT_EQ(ReadSettingDword(0, 3), 1);  // every id without a row names the same value
  WriteSettingDword(0, 0, 3);            // the second write overwrites the first
  EXPECT_EQ(ReadSettingDword(126, 3), 0);
  EXPECT_EQ(Query(type3_, "").bytes, Dword(0));
}

// The IPv4 and IPv6 search switches have value names of their own, so neither write
// touches the other or the unnamed default value.
TEST_F(SettingFunctions, Ids99And100HaveValuesOfTheirOwn) {
  CreateKey(type3_);
  EXPECT_EQ(ReadSettingDword(99, 3), 0);
  EXPECT_EQ(ReadSettingDword(100, 3), 0);
  WriteSettingDword(99, 1, 3);
  WriteSettingDword(100, 0, 3);
  // Id 100 reads as 0 both before and after its write, so only the raw query can show that a 0 was
  // really stored.
  EXPECT_EQ(Query(type3_, "DoIpv4Discovery").bytes, Dword(1));
  EXPECT_EQ(Query(type3_, "DoIpv4Discovery").type, pf::REG_DWORD);
  EXPECT_EQ(Query(type3_, "DoIpv6Discovery").bytes, Dword(0));
  EXPECT_FALSE(Query(type3_, "").found);
  EXPECT_EQ(ReadSettingDword(99, 3), 1);
  EXPECT_EQ(ReadSettingDword(100, 3), 0);
}

TEST_F(SettingFunctions, TextsAreStoredWithTheirNulAndFillAZeroedBuffer) {
  CreateKey(type3_);
  WriteSettingText(102, "192.168.1.10", 3);
  const Stored stored = Query(type3_, "DoIpDiscoveryRangeFrom");
  ASSERT_TRUE(stored.found);
  EXPECT_EQ(stored.type, pf::REG_SZ);
  // Twelve characters and the terminating NUL make 13 bytes.
  EXPECT_EQ(stored.bytes, std::string("192.168.1.10\0", 13));

  char buffer[260];
  std::memset(buffer, 'x', sizeof buffer);
  ReadSettingText(102, buffer, sizeof buffer, 3);
  EXPECT_STREQ(buffer, "192.168.1.10");
  // Starts at the terminator, byte 12, and runs to the end of the buffer: the 'x' bytes must all
  // have become zero, not just the one that ends the text.
  for (std::size_t i = std::strlen(buffer); i < sizeof buffer; ++i) {
    ASSERT_EQ(buffer[i], 0) << "byte " << i << " was not zero-filled";
  }
  // An empty text is still a value: one NUL byte is stored, and nothing is deleted or skipped.
  WriteSettingText(104, "", 3);
  EXPECT_EQ(Query(type3_, "DoIpDiscoveryIPV6RangeFrom").bytes, std::string(1, '\0'));
  // The buffer still holds the address read above, so an empty result means the function cleared
  // it.
  ReadSettingText(103, buffer, sizeof buffer, 3);  // never written: empty, not the default
  EXPECT_STREQ(buffer, "");
}

// A buffer of 260 bytes holds at most 259 characters, since the last byte is kept for the NUL even
// when the stored text has none.
TEST_F(SettingFunctions, LongTextsAreCutToTheBuffer) {
  struct Case {
    const char* what;
    std::string stored;
    std::string expected;
  };
  const std::string long300(300, 'a');
  const std::string exact260(260, 'b');  // no NUL: fills the whole buffer
  const std::vector<Case> cases = {
      {"300 characters", long300 + '\0', std::string(259, 'a')},
      {"260 bytes without NUL", exact260, std::string(259, 'b')},
      {"259 characters and NUL", std::string(259, 'c') + '\0', std::string(259, 'c')},
  };
  for (const Case& c : cases) {
    SetRaw(type3_, "DoIpDiscoveryRangeTo", pf::REG_SZ, c.stored);
    // The function is told of 260 bytes only; the 16 'g' bytes behind them change if it writes
    // further.
    std::vector<char> guarded(260 + 16, 'g');
    ReadSettingText(103, guarded.data(), 260, 3);
    EXPECT_EQ(std::string(guarded.data()), c.expected) << c.what;
    for (std::size_t i = 260; i < guarded.size(); ++i) {
      ASSERT_EQ(guarded[i], 'g') << c.what << ": wrote past the buffer";
    }
  }
  // The 259 'c' characters of the last case are still stored, and four bytes have room for three
  // of them and the NUL.
  char small[4];
  ReadSettingText(103, small, sizeof small, 3);
  EXPECT_STREQ(small, "ccc");
}

TEST_F(SettingFunctions, CallerType1ReadsTextsFromTheType3KeyWhenItHasNone) {
  SetRaw(type3_, "DoIpDiscoveryRangeFrom", pf::REG_SZ, std::string("10.1.1.1\0", 9));
  // The 0 differs from the default 1, so a number that did fall back to this key would show below.
  SetRaw(type3_, "DoIpDiscovery", pf::REG_DWORD, Dword(0));
  char buffer[260];
  ReadSettingText(102, buffer, sizeof buffer, 1);
  EXPECT_STREQ(buffer, "10.1.1.1");
  EXPECT_EQ(ReadSettingDword(98, 1), 1);  // numbers do not fall back: the default
  // Caller type 2 has no key here either, but it gets no fallback; the text left in the buffer by
  // the previous read has to be cleared.
  ReadSettingText(102, buffer, sizeof buffer, 2);
  EXPECT_STREQ(buffer, "");

  // Once the type-1 key exists it is the one read, even without the value.
  CreateKey(type1_);
  ReadSettingText(102, buffer, sizeof buffer, 1);
  EXPECT_STREQ(buffer, "");
}

TEST_F(SettingFunctions, CallerTypesOutside1To4NameNoKey) {
  // With the type-3 key present, a caller type wrongly mapped to it would find a place to write,
  // and the queries at the end would see the value.
  CreateKey(type3_);
  for (int callerType : {0, 5, -1}) {
    WriteSettingDword(98, 0, callerType);
    WriteSettingText(102, "10.0.0.1", callerType);
    EXPECT_EQ(ReadSettingDword(98, callerType), 1);
    // An unknown caller type still empties the buffer, as a missing value does.
    char buffer[16] = "x";
    ReadSettingText(102, buffer, sizeof buffer, callerType);
    EXPECT_STREQ(buffer, "");
  }
  EXPECT_FALSE(Query(type3_, "DoIpDiscovery").found);
  EXPECT_FALSE(Query(type3_, "DoIpDiscoveryRangeFrom").found);
  EXPECT_FALSE(Query("", "DoIpDiscovery").found);  // nothing went to the root
}

// A null text is not stored as an empty one, a null buffer is not written to, and with size 0
// there is not even room for a NUL, so the byte stays as it was.
TEST_F(SettingFunctions, BadArgumentsDoNothing) {
  CreateKey(type3_);
  WriteSettingText(102, nullptr, 3);
  EXPECT_FALSE(Query(type3_, "DoIpDiscoveryRangeFrom").found);
  ReadSettingText(102, nullptr, 260, 3);
  char one = 'x';
  ReadSettingText(102, &one, 0, 3);
  EXPECT_EQ(one, 'x');
}

// Without the language library every call shows the settings store's message and does
// nothing more; a number read gives 0, not the table default.
TEST_F(SettingFunctions, MissingLanguageLibrary) {
  SetRaw(type3_, "DoIpDiscovery", pf::REG_DWORD, Dword(0));
  SetRaw(type3_, "DoIpDiscoveryRangeFrom", pf::REG_SZ, std::string("10.0.0.1\0", 9));

  pf::testing::TempFolder empty;
  // Points the module search at an empty folder, so loading the library fails from here on. It is
  // declared after `empty` and so destroyed before it.
  pf::testing::ScopedEnv modules("PRINTSCOUT_MODULE_PATH", empty.path().string());
  std::vector<pf::MessageBoxRequest> shown;
  // The handler records into the local `shown` by reference, so the previous one must be put back
  // before this scope ends. That happens ahead of the ASSERT below, which could leave the test
  // early.
  auto previous = pf::SetMessageBoxHandler([&](const pf::MessageBoxRequest& request) {
    shown.push_back(request);
    return pf::IDOK;
  });

  EXPECT_EQ(ReadSettingDword(98, 3), 0);
  EXPECT_EQ(ReadSettingDword(111, 3), 0);
  // Here the buffer keeps its old text, unlike a read that merely finds no key or value, which
  // empties it.
  char buffer[16] = "unchanged";
  ReadSettingText(102, buffer, sizeof buffer, 3);
  EXPECT_STREQ(buffer, "unchanged");
  WriteSettingDword(98, 1, 3);
  WriteSettingText(102, "10.9.9.9", 3);
  WriteSettingDword(99, 5, 3);
  pf::SetMessageBoxHandler(previous);

  // Two number reads, one text read and three writes: one message for each call.
  ASSERT_EQ(shown.size(), 6u);
  for (const auto& request : shown) {
    EXPECT_EQ(request.text, "Could not Load Language Library");
    EXPECT_EQ(request.caption, "");
    EXPECT_EQ(request.type, pf::MB_OK);
  }
  // The raw queries use the paths the fixture loaded earlier, so they need no library. The old
  // values must still be there, and none of the three writes may have left a trace.
  EXPECT_EQ(Query(type3_, "DoIpDiscovery").bytes, Dword(0));
  EXPECT_EQ(Query(type3_, "DoIpDiscoveryRangeFrom").bytes, std::string("10.0.0.1\0", 9));
  EXPECT_FALSE(Query(type3_, "DoIpv4Discovery").found);
  EXPECT_FALSE(Query(type3_, "").found);
}

}  // namespace
}  // namespace ps
