// The store functions of store.h as a C program uses them from libprintscout.so (dlopen): they
// read what the library wrote, with the buffer rules of the header, and refuse closed handles
// and a store file that is no store.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/platform_test_support.h"
#include "platform/registry.h"
#include "printscout/store.h"

namespace {

namespace pf = ps::platform;

// Loads the shared library afresh for each test and looks the store functions up by name, so the
// tests call them through pointers as a dlopen client would. Test data goes in through the
// registry layer directly and comes back through those pointers. SetUp has to succeed before a
// test body runs, because the bodies call the pointers unchecked.
class StoreApi : public pf::testing::PlatformTest {
 protected:
  void SetUp() override {
    handle_ = dlopen(PRINTSCOUT_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    // decltype takes the signature from the header without evaluating the function's name, so the
    // call types follow store.h while the address comes from dlsym.
    open_ = Find<decltype(&printscout_store_open_key)>("printscout_store_open_key");
    create_ = Find<decltype(&printscout_store_create_key)>("printscout_store_create_key");
    read_ = Find<decltype(&printscout_store_read_value)>("printscout_store_read_value");
    enumValue_ = Find<decltype(&printscout_store_enum_value)>("printscout_store_enum_value");
    enumKey_ = Find<decltype(&printscout_store_enum_key)>("printscout_store_enum_key");
    close_ = Find<decltype(&printscout_store_close_key)>("printscout_store_close_key");
    // Find yields null for a symbol the library does not export; this fatal check then keeps the
    // test body from running.
    ASSERT_TRUE(open_ && create_ && read_ && enumValue_ && enumKey_ && close_);
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp, when handle_ may still be null.
    if (handle_) dlclose(handle_);
  }
  template <typename Function>
  Function Find(const char* name) {
    return reinterpret_cast<Function>(dlsym(handle_, name));
  }
  // Values as the library writes them (one batch).
  static void Write(const char* path, const std::vector<pf::RegValueEntry>& values) {
    ASSERT_EQ(pf::RegSetKeyValuesA(HKEY_CURRENT_USER, path, values), pf::ERROR_SUCCESS);
  }

  void* handle_ = nullptr;
  // These point into the loaded library and are valid only until TearDown closes handle_.
  decltype(&printscout_store_open_key) open_ = nullptr;
  decltype(&printscout_store_create_key) create_ = nullptr;
  decltype(&printscout_store_read_value) read_ = nullptr;
  decltype(&printscout_store_enum_value) enumValue_ = nullptr;
  decltype(&printscout_store_enum_key) enumKey_ = nullptr;
  decltype(&printscout_store_close_key) close_ = nullptr;
};

TEST_F(StoreApi, ReadsWhatTheLibraryWroteWithTheBufferRules) {
  // The explicit lengths keep the terminating NUL in the stored data: 13 characters plus NUL make
  // 14 bytes, "9100" plus NUL makes 5.
  Write("Software\\printscout\\Discovery\\Installer",
        {{"Last Selected IP", pf::REG_SZ, std::string("198.51.100.11\0", 14)},
         {"Last Selected Port", pf::REG_SZ, std::string("9100\0", 5)},
         {"Count", pf::REG_DWORD, std::string("\x07\0\0\0", 4)}});
  PrintscoutStoreKey* key = nullptr;
  ASSERT_EQ(open_(nullptr, "software\\PRINTSCOUT\\discovery\\installer", &key), PRINTSCOUT_STORE_OK);
  ASSERT_NE(key, nullptr);

  uint32_t type = 0, size = 0;
  // With a null buffer the call succeeds and only reports the type and the size needed, NUL
  // included.
  ASSERT_EQ(read_(key, "Last Selected IP", &type, nullptr, &size), PRINTSCOUT_STORE_OK);
  EXPECT_EQ(type, uint32_t{PRINTSCOUT_STORE_TEXT});
  EXPECT_EQ(size, 14u);
  char small[8];
  std::memset(small, 'x', sizeof small);
  // The size is both input and output: it still holds 14 from the query and must be set to the
  // real capacity, 8, before the next call.
  size = sizeof small;
  EXPECT_EQ(read_(key, "Last Selected IP", nullptr, small, &size), PRINTSCOUT_STORE_MORE_DATA);
  EXPECT_EQ(size, 14u);
  EXPECT_EQ(std::string(small, sizeof small), std::string(8, 'x'));  // nothing copied
  char text[260];
  size = sizeof text;
  ASSERT_EQ(read_(key, "last selected ip", &type, text, &size), PRINTSCOUT_STORE_OK);
  EXPECT_STREQ(text, "198.51.100.11");
  uint32_t number = 0;
  size = sizeof number;
  ASSERT_EQ(read_(key, "Count", &type, &number, &size), PRINTSCOUT_STORE_OK);
  EXPECT_EQ(type, uint32_t{PRINTSCOUT_STORE_NUMBER});
  EXPECT_EQ(number, 7u);
  EXPECT_EQ(read_(key, "Missing", &type, text, &size), PRINTSCOUT_STORE_NOT_FOUND);

  // Listing, in the order of the names without regard to case.
  std::vector<std::string> names;
  for (uint32_t index = 0;; ++index) {
    char name[64];
    // Reset on every pass, since the call replaces the capacity with the length of the name.
    uint32_t nameSize = sizeof name;
    const int32_t result = enumValue_(key, index, name, &nameSize, nullptr, nullptr, nullptr);
    if (result == PRINTSCOUT_STORE_NO_MORE_ITEMS) break;
    ASSERT_EQ(result, PRINTSCOUT_STORE_OK);
    EXPECT_EQ(nameSize, std::strlen(name));
    names.emplace_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Count", "Last Selected IP", "Last Selected Port"}));
  char shortName[4];
  uint32_t shortSize = sizeof shortName;
  EXPECT_EQ(enumValue_(key, 1, shortName, &shortSize, nullptr, nullptr, nullptr),
            PRINTSCOUT_STORE_MORE_DATA);
  // Name sizes leave out the NUL, unlike the text sizes above: "Last Selected IP" has 16
  // characters, so it needs a buffer of 17.
  EXPECT_EQ(shortSize, 16u);

  EXPECT_EQ(close_(key), PRINTSCOUT_STORE_OK);
  // The caller's pointer is unchanged by the first close, so the library itself has to recognise a
  // handle that is no longer open.
  EXPECT_EQ(close_(key), PRINTSCOUT_STORE_INVALID_HANDLE);
  size = sizeof text;
  EXPECT_EQ(read_(key, "Last Selected IP", nullptr, text, &size), PRINTSCOUT_STORE_INVALID_HANDLE);
  EXPECT_EQ(close_(nullptr), PRINTSCOUT_STORE_INVALID_HANDLE);
}

TEST_F(StoreApi, OpensOnlyExistingKeysAndCreatesTheHistoryKeyOnRequest) {
  // A non-null start value, so that the null check below proves a failed open clears the output.
  PrintscoutStoreKey* key = reinterpret_cast<PrintscoutStoreKey*>(1);
  EXPECT_EQ(open_(nullptr, "Software\\printscout\\Discovery\\LastDiscovered", &key),
            PRINTSCOUT_STORE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(open_(nullptr, "\\Software", &key), PRINTSCOUT_STORE_BAD_PATH);
  EXPECT_EQ(open_(nullptr, "Software", nullptr), PRINTSCOUT_STORE_INVALID_PARAMETER);

  ASSERT_EQ(create_(nullptr, "Software\\printscout\\Discovery\\LastDiscovered", &key),
            PRINTSCOUT_STORE_OK);
  EXPECT_EQ(close_(key), PRINTSCOUT_STORE_OK);
  PrintscoutStoreKey* discovery = nullptr;
  // This test never creates the Discovery key by name; opening it shows that create_ makes the
  // missing parents too.
  ASSERT_EQ(open_(nullptr, "Software\\printscout\\Discovery", &discovery), PRINTSCOUT_STORE_OK);
  char name[64];
  uint32_t nameSize = sizeof name;
  ASSERT_EQ(enumKey_(discovery, 0, name, &nameSize), PRINTSCOUT_STORE_OK);
  EXPECT_STREQ(name, "LastDiscovered");
  nameSize = sizeof name;
  EXPECT_EQ(enumKey_(discovery, 1, name, &nameSize), PRINTSCOUT_STORE_NO_MORE_ITEMS);
  // A key opened below another.
  ASSERT_EQ(open_(discovery, "lastdiscovered", &key), PRINTSCOUT_STORE_OK);
  EXPECT_EQ(close_(key), PRINTSCOUT_STORE_OK);
  EXPECT_EQ(close_(discovery), PRINTSCOUT_STORE_OK);
}

TEST_F(StoreApi, AStoreFileThatIsNoStoreIsRefusedAndLeftAsItIs) {
  std::filesystem::create_directories(Home());
  pf::testing::WriteFile(Home() / "registry.sqlite3", "random bytes \x01\x02\xff");
  PrintscoutStoreKey* key = nullptr;
  EXPECT_EQ(open_(nullptr, "Software", &key), PRINTSCOUT_STORE_NOT_A_STORE);
  EXPECT_EQ(key, nullptr);
  // Comparing the whole content shows that the refused open neither replaced the file nor wrote to
  // it.
  EXPECT_EQ(pf::testing::ReadFile(Home() / "registry.sqlite3"), "random bytes \x01\x02\xff");
}

}  // namespace
