// The typed registry reads and key opening over the Win32-style calls: which stored bytes
// read as which text or number, and which keys open.
#include "platform/registry_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/platform_test_support.h"

namespace ps::platform {
namespace {

// Stores raw bytes under one key with RegSetValueExA and checks what the typed readers make of
// them. SetUp creates the key anew in the temporary home that PlatformTest gives the test, and
// Store writes through that same handle, so a table of cases can reuse a single value name. The
// readers answer with a value or with nullopt; where a refusal must also be explained, the tests
// capture stderr and count its lines. The last test turns to opening and creating keys, with their
// rights and result codes.
class RegistryAccess : public testing::PlatformTest {
 protected:
  void SetUp() override {
    key_ = CreateRegistryKey(HKEY_CURRENT_USER, "Software\\printscout\\Access", KEY_ALL_ACCESS);
    ASSERT_TRUE(key_);
  }
  // The size is passed as it stands, with no NUL added, so each case decides whether its text ends
  // in one. A failed ASSERT leaves only this helper; the calling test goes on.
  void Store(const char* name, DWORD type, const std::string& bytes) {
    ASSERT_EQ(RegSetValueExA(key_.get(), name, type, reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
  }
  // Destroyed before the base class's members, so the handle goes while the temporary folder and
  // the environment are still in place.
  UniqueHKEY key_;
};

TEST_F(RegistryAccess, TextIsTheBytesUpToTheFirstNul) {
  struct Case {
    const char* what;
    DWORD type;
    std::string stored;
    std::string text;
  };
  // The explicit lengths keep the NULs: a std::string made from a bare literal stops at the first
  // one. "printer\0" is 7 letters and the NUL, so 8 bytes. The %HOME% row expects the text back
  // unexpanded.
  const Case cases[] = {
      {"with its NUL", REG_SZ, std::string("printer\0", 8), "printer"},
      {"without a NUL", REG_SZ, "printer", "printer"},
      {"empty", REG_SZ, "", ""},
      {"a NUL inside", REG_SZ, std::string("one\0two", 7), "one"},
      {"REG_EXPAND_SZ", REG_EXPAND_SZ, std::string("%HOME%\0", 7), "%HOME%"},
      {"long", REG_SZ, std::string(70000, 'x'), std::string(70000, 'x')},
  };
  for (const Case& c : cases) {
    Store("Value", c.type, c.stored);
    EXPECT_EQ(ReadRegistryText(key_.get(), "Value"), c.text) << c.what;
  }
  // A missing value is nullopt, while the stored empty text above reads as "".
  EXPECT_EQ(ReadRegistryText(key_.get(), "Missing"), std::nullopt);
}

TEST_F(RegistryAccess, ValueKeepsTypeAndRawBytes) {
  Store("", REG_BINARY, std::string("\0\1\2", 3));  // the unnamed default value
  std::optional<RegistryValue> value = ReadRegistryValue(key_.get(), "");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->type, REG_BINARY);
  // The first byte is a NUL, so a read that treated the data as a C string would give nothing
  // here.
  EXPECT_EQ(value->data, std::string("\0\1\2", 3));
  LONG result = ERROR_SUCCESS;
  EXPECT_EQ(ReadRegistryValue(key_.get(), "Missing", &result), std::nullopt);
  EXPECT_EQ(result, ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryAccess, DwordIsAReg_DwordOfUpToFourBytesLittleEndian) {
  struct Case {
    const char* what;
    DWORD type;
    std::string stored;
    std::optional<DWORD> number;
  };
  // The lowest byte comes first: 78 56 34 12 reads as 0x12345678. Two bytes, 37 00, read as 0x37,
  // the absent upper ones counting as zero. Five bytes are refused, though the first four alone
  // would give 1.
  const Case cases[] = {
      {"a DWORD", REG_DWORD, std::string("\x78\x56\x34\x12", 4), 0x12345678},
      {"2^31", REG_DWORD, std::string("\0\0\0\x80", 4), 0x80000000},
      {"two bytes", REG_DWORD, std::string("\x37\0", 2), 0x37},
      {"five bytes", REG_DWORD, std::string("\1\0\0\0\0", 5), std::nullopt},
  };
  for (const Case& c : cases) {
    Store("Number", c.type, c.stored);
    EXPECT_EQ(ReadRegistryDword(key_.get(), "Number"), c.number) << c.what;
  }
  EXPECT_EQ(ReadRegistryDword(key_.get(), "Missing"), std::nullopt);
}

// A value of another type is not read as its raw bytes: the text "3" is not 51. It counts as
// missing, and the debug log says why, once.
TEST_F(RegistryAccess, AValueOfAnotherTypeIsMissingWithOneDebugLine) {
  testing::ScopedEnv debug("PRINTSCOUT_DEBUG", "1");
  struct Case {
    const char* what;
    DWORD type;
    std::string stored;
    bool asText;  // read with ReadRegistryText, else ReadRegistryDword
  };
  const Case cases[] = {
      {"the text 3 with its NUL", REG_SZ, std::string("3\0", 2), false},
      {"the text 3 without", REG_SZ, "3", false},
      {"binary bytes", REG_BINARY, std::string("\x03\0\0\0", 4), false},
      {"no type", REG_NONE, "", false},
      {"a DWORD read as text", REG_DWORD, std::string("\x31\x32\0\0", 4), true},
      {"binary read as text", REG_BINARY, "printer", true},
  };
  for (const Case& c : cases) {
    // Stored before the capture starts, so the one line counted below comes from the read alone.
    Store("Typed", c.type, c.stored);
    ::testing::internal::CaptureStderr();
    const bool missing = c.asText ? !ReadRegistryText(key_.get(), "Typed").has_value()
                                  : !ReadRegistryDword(key_.get(), "Typed").has_value();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(missing) << c.what;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.what << ": " << log;
    // The number in the message is the type that was stored, not the one the reader wanted.
    EXPECT_NE(log.find("\"Typed\" has type " + std::to_string(c.type)), std::string::npos)
        << log;
  }
}

// A count kept in an int: 2^31 and -1 (0xFFFFFFFF) are no counts; the default applies.
TEST_F(RegistryAccess, ACountAboveIntMaxIsMissing) {
  testing::ScopedEnv debug("PRINTSCOUT_DEBUG", "1");
  struct Case {
    std::string stored;
    std::optional<int> count;
  };
  // The second and third rows are neighbours: 0x7FFFFFFF is the largest count accepted, and one
  // more is refused.
  const Case cases[] = {{std::string("\x03\0\0\0", 4), 3},
                        {std::string("\xff\xff\xff\x7f", 4), 2147483647},
                        {std::string("\0\0\0\x80", 4), std::nullopt},
                        {std::string("\xff\xff\xff\xff", 4), std::nullopt}};
  for (const Case& c : cases) {
    Store("Count", REG_DWORD, c.stored);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ReadRegistryCount(key_.get(), "Count"), c.count);
    const std::string log = ::testing::internal::GetCapturedStderr();
    // An accepted count logs nothing; a refused one logs one line.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), c.count ? 0 : 1) << log;
  }
  Store("Count", REG_SZ, std::string("3\0", 2));
  EXPECT_EQ(ReadRegistryCount(key_.get(), "Count"), std::nullopt);
}

TEST_F(RegistryAccess, OpenFindsOnlyExistingKeysAndKeepsTheRights) {
  LONG result = ERROR_SUCCESS;
  EXPECT_FALSE(OpenRegistryKey(HKEY_CURRENT_USER, "Software\\Nothing", KEY_READ, &result));
  EXPECT_EQ(result, ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(OpenRegistryKey(HKEY_CURRENT_USER, "Software\\Nothing", KEY_READ));  // not made

  // The path differs in case from the one SetUp created, yet must open the same key.
  UniqueHKEY reading =
      OpenRegistryKey(HKEY_CURRENT_USER, "software\\PRINTSCOUT\\access", KEY_QUERY_VALUE, &result);
  ASSERT_TRUE(reading);
  // The variable still held ERROR_FILE_NOT_FOUND from the failed open, so this shows that success
  // is reported through it too.
  EXPECT_EQ(result, ERROR_SUCCESS);
  const std::string text = "x";
  // The rights belong to the handle: key_ may write to this same key, but a handle opened with
  // KEY_QUERY_VALUE may not.
  EXPECT_EQ(
      RegSetValueExA(reading.get(), "Value", REG_SZ, reinterpret_cast<const BYTE*>(text.data()), 1),
      ERROR_ACCESS_DENIED);

  // An empty path opens the parent once more; a bad one fails.
  EXPECT_TRUE(OpenRegistryKey(key_.get(), "", KEY_READ));
  EXPECT_FALSE(CreateRegistryKey(HKEY_CURRENT_USER, "\\Leading", KEY_ALL_ACCESS, &result));
  EXPECT_EQ(result, ERROR_BAD_PATHNAME);
}

}  // namespace
}  // namespace ps::platform
