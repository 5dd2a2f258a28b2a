// The discovery history: the key each caller code writes to, a key that is never created,
// the values "0".."1027" with their limit, and each address stored once without regard to
// case.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "discovery/discovery_state.h"
#include "handover_test_support.h"
#include "outside/string_ids.h"

namespace ps {
namespace {

namespace pf = ps::platform;
using test::CreateKey;
using test::KeyExists;
using test::TextsOf;

std::string HistoryKey(unsigned baseString) { return test::Text(baseString) + "\\LastDiscovered"; }

std::vector<HistoryRecord> Records(const std::vector<std::string>& addresses) {
  std::vector<HistoryRecord> records;
  for (const std::string& address : addresses) records.push_back(HistoryRecord{-1, address});
  return records;
}

class DiscoveryHistory : public ::testing::Test {
 protected:
  test::ScratchHome home_;
};

struct KeyCase {
  int callerCode;
  unsigned baseString;  // 0: the caller keeps no history
};

class HistoryKeys : public DiscoveryHistory, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(HistoryKeys, EachCallerWritesItsOwnKeyOnly) {
  const std::vector<unsigned> bases = {ids::kDocMonHistoryBaseKey, ids::kToolsBaseKey,
                                       ids::kHistoryBaseKey};
  for (unsigned base : bases) {
    CreateKey(HistoryKey(base));
    test::SetValue(HistoryKey(base), "0", pf::REG_SZ, std::string("earlier\0", 8));
  }
  DiscoveryState state(GetParam().callerCode);
  state.SetDiscoveredAddresses(Records({"10.0.0.5", "10.0.0.5", "10.0.0.7"}));

  state.WriteDiscoveryHistory();

  EXPECT_TRUE(state.DiscoveredAddresses().empty());
  for (unsigned base : bases) {
    const std::map<std::string, std::string> expected =
        base == GetParam().baseString
            ? std::map<std::string, std::string>{{"0", "10.0.0.5"}, {"1", "10.0.0.7"}}
            : std::map<std::string, std::string>{{"0", "earlier"}};
    EXPECT_EQ(TextsOf(HistoryKey(base)), expected) << "string " << base;
  }
}

INSTANTIATE_TEST_SUITE_P(
    CallerCodes, HistoryKeys,
    ::testing::Values(KeyCase{4, ids::kDocMonHistoryBaseKey},
                      KeyCase{5, ids::kDocMonHistoryBaseKey}, KeyCase{12, ids::kToolsBaseKey},
                      KeyCase{21, ids::kToolsBaseKey}, KeyCase{19, ids::kHistoryBaseKey},
                      KeyCase{96, ids::kHistoryBaseKey}, KeyCase{124, ids::kHistoryBaseKey},
                      KeyCase{142, ids::kHistoryBaseKey}, KeyCase{129, 0}, KeyCase{141, 0},
                      KeyCase{20, 0}, KeyCase{0, 0}));

TEST_F(DiscoveryHistory, AMissingKeyIsNotCreated) {
  DiscoveryState state(19);
  state.SetDiscoveredAddresses(Records({"10.0.0.5"}));

  state.WriteDiscoveryHistory();

  EXPECT_FALSE(KeyExists(HistoryKey(ids::kHistoryBaseKey)));
  EXPECT_TRUE(state.DiscoveredAddresses().empty());
}

TEST_F(DiscoveryHistory, ASearchThatFoundNothingEmptiesTheKey) {
  const std::string key = HistoryKey(ids::kHistoryBaseKey);
  CreateKey(key);
  for (const char* name : {"0", "1", "2", "Other"}) {
    test::SetValue(key, name, pf::REG_SZ, std::string("x\0", 2));
  }
  DiscoveryState state(19);

  state.WriteDiscoveryHistory();

  EXPECT_TRUE(TextsOf(key).empty());
  EXPECT_TRUE(KeyExists(key));
}

TEST_F(DiscoveryHistory, AddressesAreStoredOnceWithoutRegardToCase) {
  const std::string key = HistoryKey(ids::kHistoryBaseKey);
  CreateKey(key);
  DiscoveryState state(19);
  state.SetDiscoveredAddresses(
      Records({"fe80::1%eth0", "10.0.0.5", "FE80::1%ETH0", "00000000:0000C0A80101",
               "00000000:0000c0a80101", "10.0.0.5"}));

  state.WriteDiscoveryHistory();

  EXPECT_EQ(TextsOf(key),
            (std::map<std::string, std::string>{
                {"0", "fe80::1%eth0"}, {"1", "10.0.0.5"}, {"2", "00000000:0000C0A80101"}}));
}

TEST_F(DiscoveryHistory, TheLongestAddressesCompareWholeAndLongerOnesAreCut) {
  const std::string key = HistoryKey(ids::kHistoryBaseKey);
  CreateKey(key);
  const std::string longest(259, 'a');
  DiscoveryState state(19);
  state.SetDiscoveredAddresses(Records(
      {longest, std::string(259, 'A'), std::string(300, 'b'), std::string(259, 'b') + "more"}));

  state.WriteDiscoveryHistory();

  EXPECT_EQ(TextsOf(key),
            (std::map<std::string, std::string>{{"0", longest}, {"1", std::string(259, 'b')}}));
}

// A key that already holds all 1028 names, written in one transaction.
void FillHistory(const std::string& key) {
  std::vector<pf::RegValueEntry> values;
  for (int i = 0; i < 1028; ++i) {
    values.push_back({std::to_string(i), pf::REG_SZ, "10.1." + std::to_string(i) + ".1" + '\0'});
  }
  ASSERT_EQ(pf::RegSetKeyValuesA(HKEY_CURRENT_USER, key.c_str(), values), pf::ERROR_SUCCESS);
}

TEST_F(DiscoveryHistory, AFullHistoryReplacesItsLastName) {
  const std::string keyPath = HistoryKey(ids::kHistoryBaseKey);
  FillHistory(keyPath);
  const pf::UniqueHKEY key = pf::OpenRegistryKey(HKEY_CURRENT_USER, keyPath, pf::KEY_ALL_ACCESS);
  ASSERT_TRUE(key);

  DiscoveryState::StoreHistoryAddress(key.get(), "10.1.500.1");  // already there: nothing
  std::map<std::string, std::string> texts = TextsOf(keyPath);
  EXPECT_EQ(texts.size(), 1028u);
  EXPECT_EQ(texts["1027"], "10.1.1027.1");

  DiscoveryState::StoreHistoryAddress(key.get(), "192.0.2.99");
  texts = TextsOf(keyPath);
  EXPECT_EQ(texts.size(), 1028u);
  EXPECT_EQ(texts["1026"], "10.1.1026.1");
  EXPECT_EQ(texts["1027"], "192.0.2.99");
  EXPECT_EQ(texts.count("1028"), 0u);
}

TEST_F(DiscoveryHistory, TheFirstFreeNameIsTaken) {
  const std::string keyPath = HistoryKey(ids::kHistoryBaseKey);
  CreateKey(keyPath);
  test::SetValue(keyPath, "0", pf::REG_SZ, std::string("10.0.0.1\0", 9));
  test::SetValue(keyPath, "2", pf::REG_SZ, std::string("10.0.0.3\0", 9));
  const pf::UniqueHKEY key = pf::OpenRegistryKey(HKEY_CURRENT_USER, keyPath, pf::KEY_ALL_ACCESS);

  DiscoveryState::StoreHistoryAddress(key.get(), "10.0.0.9");
  DiscoveryState::StoreHistoryAddress(key.get(), "10.0.0.3");  // already there

  EXPECT_EQ(TextsOf(keyPath), (std::map<std::string, std::string>{
                                  {"0", "10.0.0.1"}, {"1", "10.0.0.9"}, {"2", "10.0.0.3"}}));
}

}  // namespace
}  // namespace ps
