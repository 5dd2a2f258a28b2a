// The identification's read timeout: the caller's key, the conversion of the stored
// hundredths and the bounds, and the value read back from a scratch store.
#include "identify/identify_timeout.h"

#include <gtest/gtest.h>

#include <string>

#include "modules/string_ids.h"
#include "platform/platform_test_support.h"
#include "platform/registry.h"

namespace ps {
namespace {

// Checks how a caller code and a stored DWORD become a timeout in whole seconds. The first two
// tests take the steps alone: caller code to string id, then optional hundredths to bounded
// seconds. The fixture's test joins them, writing values under the keys those ids name and reading
// them back by caller code.
TEST(IdentifyTimeout, KeyOfEachCaller) {
  EXPECT_EQ(TimeOutKeyStringOf(4), ids::kDocMonBaseKey);
  EXPECT_EQ(TimeOutKeyStringOf(5), ids::kDocMonBaseKey);
  EXPECT_EQ(TimeOutKeyStringOf(12), ids::kToolsBaseKey);
  EXPECT_EQ(TimeOutKeyStringOf(21), ids::kToolsBaseKey);
  for (int code : {19, 127, 141, 0}) EXPECT_EQ(TimeOutKeyStringOf(code), ids::kHandOverBaseKey);
}

TEST(IdentifyTimeout, HundredthsToBoundedSeconds) {
  struct Case {
    std::optional<platform::DWORD> stored;
    int seconds;
  };
  // Division drops the remainder, then the result is held to 1 to 30: 250 gives 2, 99 gives 0 and
  // so 1, 3100 gives 31 and so 30. The largest DWORD must give 30; read as signed it would be -1
  // and end at 1.
  for (const Case& c :
       {Case{std::nullopt, 3}, Case{300, 3}, Case{250, 2}, Case{100, 1}, Case{99, 1}, Case{0, 1},
        Case{1500, 15}, Case{3000, 30}, Case{3100, 30}, Case{0xffffffffu, 30}}) {
    EXPECT_EQ(IdentifyTimeoutSecondsOf(c.stored), c.seconds)
        << (c.stored ? std::to_string(*c.stored) : "missing");
  }
}

class StoredTimeOut : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(language_) << "the language library did not load"; }
  std::string KeyOf(platform::UINT id) const {
    char szKey[260] = {};
    platform::LoadStringA(language_.get(), id, szKey, sizeof szKey);
    return szKey;
  }
  // ASSERT_EQ needs a void function, and a failure leaves only this helper, not the calling test.
  void Store(platform::UINT id, platform::DWORD value) const {
    platform::HKEY key = nullptr;
    ASSERT_EQ(platform::RegCreateKeyExA(HKEY_CURRENT_USER, KeyOf(id).c_str(),
                                        platform::KEY_ALL_ACCESS, &key, nullptr),
              0);
    platform::UniqueHKEY owner(key);
    platform::RegSetValueExA(key, "TimeOut", platform::REG_DWORD,
                             reinterpret_cast<const platform::BYTE*>(&value), sizeof value);
  }

  // Declaration order matters: env_ takes its value from home_.path(), so home_ must be built
  // first.
  platform::testing::TempFolder home_;
  platform::testing::ScopedEnv env_{"PRINTSCOUT_HOME", home_.path().string()};
  platform::UniqueHMODULE language_{platform::LoadLibraryA("QXDSCVLG.dll")};
};

TEST_F(StoredTimeOut, ReadUnderTheCallersKey) {
  EXPECT_EQ(ReadIdentifyTimeoutSeconds(language_.get(), 127), 3);  // no key yet
  Store(ids::kHandOverBaseKey, 1000);
  Store(ids::kDocMonBaseKey, 500);
  Store(ids::kToolsBaseKey, 200);
  EXPECT_EQ(ReadIdentifyTimeoutSeconds(language_.get(), 127), 10);
  EXPECT_EQ(ReadIdentifyTimeoutSeconds(language_.get(), 4), 5);
  EXPECT_EQ(ReadIdentifyTimeoutSeconds(language_.get(), 21), 2);
  // Replaces the 1000 stored above; 60000 is 600 seconds, cut to 30.
  Store(ids::kHandOverBaseKey, 60000);
  EXPECT_EQ(ReadIdentifyTimeoutSeconds(language_.get(), 127), 30);
  // Without a module the result is the default 3, although the store now holds a value that reads
  // as 30.
  EXPECT_EQ(ReadIdentifyTimeoutSeconds(nullptr, 127), 3);
}

}  // namespace
}  // namespace ps
