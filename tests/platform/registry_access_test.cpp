// The typed registry reads and key opening over the Win32-style calls: which stored bytes
// read as which text or number, and which keys open.
#include "platform/registry_access.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/platform_test_support.h"

namespace ps::platform {
namespace {

// Stores raw bytes under a fresh key with the plain registry call and checks what the typed
// readers make of them, then which keys open and with what rights. SetUp creates the key, Store
// fills a value in it, and the reading tests fetch it back through the helper they cover. The key
// handle belongs to this class, so it is released before the base class undoes the environment and
// removes the folder.
class RegistryAccess : public testing::PlatformTest {
 protected:
  void SetUp() override {
    key_ = CreateRegistryKey(HKEY_CURRENT_USER, "Software\\printscout\\Access", KEY_ALL_ACCESS);
    ASSERT_TRUE(key_);
  }
  // Nothing is added to the bytes, so a text has a closing NUL only when the case spells one out.
  void Store(const char* name, DWORD type, const std::string& bytes) {
    ASSERT_EQ(RegSetValueExA(key_.get(), name, type, reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
  }
  UniqueHKEY key_;
};

TEST_F(RegistryAccess, TextIsTheBytesUpToTheFirstNul) {
  struct Case {
    const char* what;
    DWORD type;
    std::string stored;
    std::string text;
  };
  // The stored type does not matter to the text reader: the DWORD bytes 31 32 00 00 read as "12".
  // The 70000 characters are more than a 64 KiB buffer would hold.
  const Case cases[] = {
      {"with its NUL", REG_SZ, std::string("printer\0", 8), "printer"},
      {"without a NUL", REG_SZ, "printer", "printer"},
      {"empty", REG_SZ, "", ""},
      {"a NUL inside", REG_SZ, std::string("one\0two", 7), "one"},
      {"any type", REG_DWORD, std::string("\x31\x32\0\0", 4), "12"},
      {"long", REG_SZ, std::string(70000, 'x'), std::string(70000, 'x')},
  };
  for (const Case& c : cases) {
    Store("Value", c.type, c.stored);
    EXPECT_EQ(ReadRegistryText(key_.get(), "Value"), c.text) << c.what;
  }
  EXPECT_EQ(ReadRegistryText(key_.get(), "Missing"), std::nullopt);
}

TEST_F(RegistryAccess, ValueKeepsTypeAndRawBytes) {
  Store("", REG_BINARY, std::string("\0\1\2", 3));  // the unnamed default value
  std::optional<RegistryValue> value = ReadRegistryValue(key_.get(), "");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->type, REG_BINARY);
  EXPECT_EQ(value->data, std::string("\0\1\2", 3));
  // Starts as success, so the error checked below must come from the call.
  LONG result = ERROR_SUCCESS;
  EXPECT_EQ(ReadRegistryValue(key_.get(), "Missing", &result), std::nullopt);
  EXPECT_EQ(result, ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryAccess, DwordIsUpToFourBytesLittleEndian) {
  struct Case {
    const char* what;
    DWORD type;
    std::string stored;
    std::optional<DWORD> number;
  };
  // The first byte is the lowest: 31 32 00 00 gives 0x3231, and 37 00 gives 0x37 with the bytes it
  // lacks taken as 0. A fifth byte is too many even when it is 0.
  const Case cases[] = {
      {"a DWORD", REG_DWORD, std::string("\x78\x56\x34\x12", 4), 0x12345678},
      {"two bytes", REG_BINARY, std::string("\x37\0", 2), 0x37},
      {"no bytes", REG_BINARY, "", 0},
      {"a text of four bytes", REG_SZ, std::string("12\0\0", 4), 0x3231},
      {"five bytes", REG_BINARY, std::string("\1\0\0\0\0", 5), std::nullopt},
  };
  for (const Case& c : cases) {
    Store("Number", c.type, c.stored);
    EXPECT_EQ(ReadRegistryDword(key_.get(), "Number"), c.number) << c.what;
  }
  EXPECT_EQ(ReadRegistryDword(key_.get(), "Missing"), std::nullopt);
}

TEST_F(RegistryAccess, OpenFindsOnlyExistingKeysAndKeepsTheRights) {
  LONG result = ERROR_SUCCESS;
  EXPECT_FALSE(OpenRegistryKey(HKEY_CURRENT_USER, "Software\\Nothing", KEY_READ, &result));
  EXPECT_EQ(result, ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(OpenRegistryKey(HKEY_CURRENT_USER, "Software\\Nothing", KEY_READ));  // not made

  UniqueHKEY reading =
      OpenRegistryKey(HKEY_CURRENT_USER, "software\\PRINTSCOUT\\access", KEY_QUERY_VALUE, &result);
  ASSERT_TRUE(reading);
  EXPECT_EQ(result, ERROR_SUCCESS);
  // The handle was opened for queries alone, so the write below must be refused although key_ may
  // write to the same key.
  const std::string text = "x";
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
