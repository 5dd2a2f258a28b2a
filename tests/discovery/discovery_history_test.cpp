// The discovery history: the key each caller code writes to, a key that is never created,
// the values "0".."1027" with their limit, and each address stored once without regard to
// case.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform_test_support.h"

#include "discovery/discovery_state.h"
#include "handover_test_support.h"
#include "modules/string_ids.h"

namespace ps {
namespace {

namespace pf = ps::platform;
using test::CreateKey;
using test::KeyExists;
using test::TextsOf;

// The path of a history key below HKEY_CURRENT_USER: the text of the string ID, then the subkey
// LastDiscovered.
std::string HistoryKey(unsigned baseString) { return test::Text(baseString) + "\\LastDiscovered"; }

// The marker is -1, the same value that the records made by AddDeviceRow carry.
std::vector<HistoryRecord> Records(const std::vector<std::string>& addresses) {
  std::vector<HistoryRecord> records;
  for (const std::string& address : addresses) records.push_back(HistoryRecord{-1, address});
  return records;
}

// A new fixture, and with it a new ScratchHome, is made for each test. AMissingKeyIsNotCreated
// needs this, as it expects the history key to be absent without deleting it first.
class DiscoveryHistory : public ::testing::Test {
 protected:
  test::ScratchHome home_;
};

struct KeyCase {
  int callerCode;
  unsigned baseString;  // 0: the caller keeps no history
};

// Adds a KeyCase to the fixture; the test body runs once for each of the twelve cases in the list
// below.
class HistoryKeys : public DiscoveryHistory, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(HistoryKeys, EachCallerWritesItsOwnKeyOnly) {
  const std::vector<unsigned> bases = {ids::kDocMonHistoryBaseKey, ids::kToolsBaseKey,
                                       ids::kHistoryBaseKey};
  // All three keys exist and hold a value before the write, so a write to the wrong key, or one
  // that empties it, shows up as a lost "earlier".
  for (unsigned base : bases) {
    CreateKey(HistoryKey(base));
    // The length of 8 counts the seven letters and the closing NUL. Without it the string would
    // end before the NUL, which belongs to the data of a REG_SZ value.
    test::SetValue(HistoryKey(base), "0", pf::REG_SZ, std::string("earlier\0", 8));
  }
  DiscoveryState state(GetParam().callerCode);
  state.SetDiscoveredAddresses(Records({"10.0.0.5", "10.0.0.5", "10.0.0.7"}));

  state.WriteDiscoveryHistory();

  // The write empties the list for callers that keep no history as well.
  EXPECT_TRUE(state.DiscoveredAddresses().empty());
  for (unsigned base : bases) {
    const std::map<std::string, std::string> expected =
        base == GetParam().baseString
            ? std::map<std::string, std::string>{{"0", "10.0.0.5"}, {"1", "10.0.0.7"}}
            : std::map<std::string, std::string>{{"0", "earlier"}};
    EXPECT_EQ(TextsOf(HistoryKey(base)), expected) << "string " << base;
  }
}

// Code 20 keeps no history although 19 and 21 do, so the codes have to be matched one by one and
// not as a range.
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
  // The addresses are dropped even though there was no key to write them to.
  EXPECT_TRUE(state.DiscoveredAddresses().empty());
}

TEST_F(DiscoveryHistory, ASearchThatFoundNothingEmptiesTheKey) {
  const std::string key = HistoryKey(ids::kHistoryBaseKey);
  CreateKey(key);
  // "Other" is not a history name, yet it has to go too: the write removes whatever values the key
  // holds, while the key itself stays.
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
  // The first spelling of an address is the one stored. Six addresses go in and three names come
  // out, numbered without gaps because a duplicate uses up no number.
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
  // The two 259-byte texts differ only in case and count as one. The other two are longer and both
  // become 259 times "b" when cut, so the cut has to come before the comparison; otherwise a third
  // value would be stored.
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
    // The NUL is added by hand because REG_SZ data includes its terminator. The third number runs
    // up to 1027, which is no real IPv4 address; the history treats it as plain text.
    values.push_back({std::to_string(i), pf::REG_SZ, "10.1." + std::to_string(i) + ".1" + '\0'});
  }
  // A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_EQ(pf::RegSetKeyValuesA(HKEY_CURRENT_USER, key.c_str(), values), pf::ERROR_SUCCESS);
}

TEST_F(DiscoveryHistory, AFullHistoryReplacesItsLastName) {
  const std::string keyPath = HistoryKey(ids::kHistoryBaseKey);
  FillHistory(keyPath);
  const pf::UniqueHKEY key = pf::OpenRegistryKey(HKEY_CURRENT_USER, keyPath, pf::KEY_ALL_ACCESS);
  ASSERT_TRUE(key);

  // The search for a duplicate comes before the limit is applied. Otherwise this address, stored
  // under "500", would overwrite "1027".
  DiscoveryState::StoreHistoryAddress(key.get(), "10.1.500.1");  // already there: nothing
  std::map<std::string, std::string> texts = TextsOf(keyPath);
  EXPECT_EQ(texts.size(), 1028u);
  EXPECT_EQ(texts["1027"], "10.1.1027.1");

  DiscoveryState::StoreHistoryAddress(key.get(), "192.0.2.99");
  // TextsOf returns a copy, so the values are read again after the second store.
  texts = TextsOf(keyPath);
  EXPECT_EQ(texts.size(), 1028u);
  EXPECT_EQ(texts["1026"], "10.1.1026.1");
  EXPECT_EQ(texts["1027"], "192.0.2.99");
  // Uses count() because operator[] would add an empty "1028" to the map. The lookups with []
  // above come after the size check for the same reason.
  EXPECT_EQ(texts.count("1028"), 0u);
}

TEST_F(DiscoveryHistory, TheFirstFreeNameIsTaken) {
  const std::string keyPath = HistoryKey(ids::kHistoryBaseKey);
  CreateKey(keyPath);
  test::SetValue(keyPath, "0", pf::REG_SZ, std::string("10.0.0.1\0", 9));
  // Name "1" is left free on purpose. A store that used the number of values as the next name
  // would pick "2" and overwrite 10.0.0.3.
  test::SetValue(keyPath, "2", pf::REG_SZ, std::string("10.0.0.3\0", 9));
  const pf::UniqueHKEY key = pf::OpenRegistryKey(HKEY_CURRENT_USER, keyPath, pf::KEY_ALL_ACCESS);

  DiscoveryState::StoreHistoryAddress(key.get(), "10.0.0.9");
  DiscoveryState::StoreHistoryAddress(key.get(), "10.0.0.3");  // already there

  EXPECT_EQ(TextsOf(keyPath), (std::map<std::string, std::string>{
                                  {"0", "10.0.0.1"}, {"1", "10.0.0.9"}, {"2", "10.0.0.3"}}));
}

// --- The history worked out in memory gives the values of one store read per name ----------

// The history as the stored-value scan writes it: the key emptied, then StoreHistoryAddress for
// each address in turn.
std::map<std::string, std::string> ScannedHistory(const std::vector<std::string>& addresses) {
  // A key of its own, so that building the expected values does not touch the history key under
  // test.
  const std::string keyPath = "Software\\printscout-test\\ScannedHistory";
  // The result is not checked, since on the first call there is no key to delete. Later calls need
  // the deletion, or the values of the previous case would remain.
  pf::RegDeleteTreeA(HKEY_CURRENT_USER, keyPath.c_str());
  CreateKey(keyPath);
  const pf::UniqueHKEY key = pf::OpenRegistryKey(HKEY_CURRENT_USER, keyPath, pf::KEY_ALL_ACCESS);
  for (const std::string& address : addresses) DiscoveryState::StoreHistoryAddress(key.get(), address);
  return TextsOf(keyPath);
}

// n distinct addresses 10.x.y.1, from the first one given.
std::vector<std::string> Distinct(int from, int count) {
  std::vector<std::string> addresses;
  // Two parts hold the number, so the addresses stay distinct past 255: 1099 is 4 * 256 + 75 and
  // gives 10.4.75.1.
  for (int i = from; i < from + count; ++i) {
    addresses.push_back("10." + std::to_string(i / 256) + "." + std::to_string(i % 256) + ".1");
  }
  return addresses;
}

// Keeps the order and the duplicates, as both decide which address ends up under which name.
std::vector<std::string> Joined(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(DiscoveryHistory, TheHistoryHasTheValuesOfTheStoredValueScan) {
  const std::string aLong(259, 'a');
  struct Case {
    const char* what;
    std::vector<std::string> addresses;
  };
  const std::vector<Case> cases = {
      {"nothing found", {}},
      {"duplicates in another case",
       {"fe80::a%eth0", "FE80::A%ETH0", "10.0.0.5", "Fe80::a%Eth0", "10.0.0.5"}},
      {"the 259-byte cut", {aLong + "x", aLong + "y", std::string(259, 'A'), aLong.substr(1)}},
      {"a NUL inside", {std::string("10.0.0.1\0x", 10), "10.0.0.1", std::string("10.0.0.1\0x", 10)}},
      {"1029: the last name is replaced", Distinct(0, 1029)},
      {"well over 1028, then earlier ones and the replaced one again",
       Joined({Distinct(0, 1100), Distinct(5, 3), Distinct(1098, 2), {"10.4.74.1", "10.4.75.1"}})},
      {"over 1028 with case duplicates of the last",
       Joined({Distinct(0, 1027), {"fe80::b", "FE80::B", "fe80::c", "FE80::C", "fe80::b"}})},
  };
  for (const Case& c : cases) {
    const std::string keyPath = HistoryKey(ids::kHistoryBaseKey);
    pf::RegDeleteTreeA(HKEY_CURRENT_USER, keyPath.c_str());
    CreateKey(keyPath);
    // ScannedHistory starts from an empty key, so the results can only be equal if the write
    // removes this value.
    test::SetValue(keyPath, "Earlier", pf::REG_SZ, std::string("x\0", 2));
    DiscoveryState state(19);
    state.SetDiscoveredAddresses(Records(c.addresses));

    state.WriteDiscoveryHistory();

    const std::map<std::string, std::string> expected = ScannedHistory(c.addresses);
    EXPECT_EQ(TextsOf(keyPath), expected) << c.what;
    EXPECT_LE(expected.size(), 1028u) << c.what;
  }
}

// A process killed while it rewrites the history leaves one whole history, never a part.
TEST_F(DiscoveryHistory, AKilledWriteLeavesAWholeHistory) {
  const std::string keyPath = HistoryKey(ids::kHistoryBaseKey);
  FillHistory(keyPath);
  const std::map<std::string, std::string> original = TextsOf(keyPath);
  // At each name the original, first and second sets hold different addresses, so a mixture of two
  // histories equals none of them. Both new sets have exactly 1028 addresses, which fills the
  // names without replacing "1027".
  const std::vector<std::string> first = Distinct(0, 1028);
  const std::vector<std::string> second = Distinct(2000, 1028);
  auto expected = [](const std::vector<std::string>& addresses) {
    std::map<std::string, std::string> texts;
    for (std::size_t i = 0; i < addresses.size(); ++i) texts[std::to_string(i)] = addresses[i];
    return texts;
  };
  const pid_t child = pf::testing::StartChild([&] {
    for (int round = 0;; ++round) {
      DiscoveryState state(19);
      // Round 0 writes the second set, and the sets then alternate, so each write changes all the
      // values and an interrupted one could not pass for a finished one.
      state.SetDiscoveredAddresses(Records(round % 2 == 0 ? second : first));
      state.WriteDiscoveryHistory();
    }
    return 0;
  });
  // Leaves time for repeated rewrites, so the kill can land at any point of one. If the child has
  // not finished a write by then, the original history is still accepted below.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  // SIGKILL cannot be caught, so the child gets no chance to finish or clean up.
  kill(child, SIGKILL);
  // The child has to be gone before the key is read, or it could still be writing.
  pf::testing::WaitChild(child);

  const std::map<std::string, std::string> texts = TextsOf(keyPath);
  const bool whole =
      texts == original || texts == expected(first) || texts == expected(second);
  // A whole history has 1028 values in all three cases, so a smaller number in the message points
  // to a partial write.
  EXPECT_TRUE(whole) << texts.size() << " values";
}

}  // namespace
}  // namespace ps
