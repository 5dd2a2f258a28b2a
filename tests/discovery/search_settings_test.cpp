// Loading and saving the discovery state's search settings against a per-test store: the
// switches from the transports found (and which stored values are not read back), the caller
// defaults, the IPv4 range at start (stored, or the local subnet's), stored values that are
// missing or of the wrong kind, what a save writes and where, and round trips.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "identify/select_families.h"
#include "discovery/caller_defaults.h"
#include "discovery/discovery_state.h"
#include "discovery/scoped_home.h"
#include "platform/registry_access.h"

namespace ps {
namespace {

namespace pf = ps::platform;

// The tests place raw values in the registry of a scoped home, let a DiscoveryState load or save
// its settings, and compare the result with the settings in memory or the bytes stored.
// KeyOfCallerType, CreateKey and the Plant functions work on the registry directly, so a wrong
// name, type or size in the code under test is not hidden by using that same code to prepare the
// data. SetTransports has to come before LoadSearchSettings, because the switches and the IPv4
// range are worked out from the transports. Tests that loop over cases open a new scoped home in
// each round, so that no stored value reaches the next one.
std::string KeyOfCallerType(int nCallerType) {
  // Types 1 and 2 have texts of their own and all others get text 144, so caller types 3 and 4
  // share one key.
  return test::LanguageString(nCallerType == 1 ? 149 : nCallerType == 2 ? 143 : 144);
}

// Makes the key without any values. A save needs this, since it does not create a missing key, and
// a load can then be tested with the key present and its values absent.
void CreateKey(const std::string& path) {
  ASSERT_TRUE(pf::CreateRegistryKey(HKEY_CURRENT_USER, path, pf::KEY_ALL_ACCESS)) << path;
}

// Takes the type and the bytes separately and does not compare them, so a test can store a value
// whose size or content does not fit its type. The key is created when it is missing.
void Plant(const std::string& path, const char* name, pf::DWORD type, const std::string& bytes) {
  pf::UniqueHKEY key = pf::CreateRegistryKey(HKEY_CURRENT_USER, path, pf::KEY_ALL_ACCESS);
  ASSERT_TRUE(key) << path;
  // The size comes from the string and not from a search for a NUL, so bytes after an embedded NUL
  // are stored too.
  ASSERT_EQ(
      pf::RegSetValueExA(key.get(), name, type, reinterpret_cast<const pf::BYTE*>(bytes.data()),
                         static_cast<pf::DWORD>(bytes.size())),
      pf::ERROR_SUCCESS);
}

std::string DwordBytes(std::uint32_t value) {
  // Lowest byte first, as a REG_DWORD is stored: 5 becomes 05 00 00 00. Each cast keeps only the
  // low eight bits of the shifted value.
  return std::string{static_cast<char>(value), static_cast<char>(value >> 8),
                     static_cast<char>(value >> 16), static_cast<char>(value >> 24)};
}

std::string TextBytes(const std::string& text) { return text + '\0'; }

void PlantDword(const std::string& path, const char* name, std::uint32_t value) {
  Plant(path, name, pf::REG_DWORD, DwordBytes(value));
}

void PlantText(const std::string& path, const char* name, const std::string& text) {
  Plant(path, name, pf::REG_SZ, TextBytes(text));
}

// What the local network inspection found.
struct Transports {
  // Rows fill these by position, in the same order as Switches below. A row may stop after the
  // four numbers; the mask and address then describe a computer without an IPv4 subnet.
  int tcpIp = 0;
  int ipv4 = 0;
  int ipv6 = 0;
  int ipx = 0;
  const char* subnetMask = "0.0.0.0";
  const char* localAddress = "";
};

constexpr Transports kIPv4Only{1, 1, 0, 0, "255.255.255.0", "198.51.100.23"};
constexpr Transports kNoTcpIp{0, 0, 0, 0, "0.0.0.0", ""};

void SetTransports(DiscoveryState& state, const Transports& t) {
  // The fields are named because their order here differs from that of Transports; IPX is second
  // here and last there.
  state.SetTransports({.TcpIpAvailable = t.tcpIp,
                       .IpxAvailable = t.ipx,
                       .IPv4Available = t.ipv4,
                       .IPv6Available = t.ipv6,
                       .SubnetMask = t.subnetMask,
                       .LocalAddress = t.localAddress});
}

struct Switches {
  int tcpIp, ipv4, ipv6, ipx;
  // Lets a single EXPECT_EQ compare all four switches; the output operator below makes a failure
  // show them by name.
  bool operator==(const Switches&) const = default;
};

Switches SwitchesOf(const DiscoveryState& state) {
  return {state.Settings().TcpIpSearch, state.Settings().IPv4Search, state.Settings().IPv6Search, state.Settings().IpxSearch};
}

std::ostream& operator<<(std::ostream& out, const Switches& s) {
  return out << "TcpIp " << s.tcpIp << " IPv4 " << s.ipv4 << " IPv6 " << s.ipv6 << " Ipx " << s.ipx;
}

class SearchSettingsTest : public ::testing::Test {
 protected:
  // Declared before the keys so that the scoped home is already in place when their texts are
  // looked up.
  test::ScopedHome home_;
  const std::string type1Key_ = KeyOfCallerType(1);
  const std::string type3Key_ = KeyOfCallerType(3);

  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with an empty
    // key path.
    ASSERT_FALSE(type1Key_.empty());
    ASSERT_FALSE(type3Key_.empty());
  }
};

TEST_F(SearchSettingsTest, Caller5OnAnIPv4OnlyComputer) {
  // The three rounds are no stored value, a stored 0 and a stored 1.
  for (std::optional<std::uint32_t> stored : {std::optional<std::uint32_t>(), {0u}, {1u}}) {
    test::ScopedHome home;
    CreateKey(type1Key_);  // caller 5 is of caller type 1
    if (stored) PlantDword(type1Key_, "DoIpDiscovery", *stored);
    DiscoveryState state(5);
    SetTransports(state, kIPv4Only);
    state.LoadSearchSettings();

    // A missing value counts as 1, so the first and the last round expect the same.
    const int expectedTcpIp = stored ? static_cast<int>(*stored) : 1;
    // Only the first number follows the stored value. With a stored 0 the result is 0, 1, 0, 0:
    // IPv4 stays on because the transport was found, although TCP/IP as a whole is not searched.
    EXPECT_EQ(SwitchesOf(state), (Switches{expectedTcpIp, 1, 0, 0}));
    EXPECT_EQ(state.Settings().UseSubnet, 1);
    EXPECT_EQ(state.Settings().ModelCode, 5);
    FamilyFlags onlyAlder;
    onlyAlder.Alder = 1;
    // The cast compares only the family flags and leaves the rest of the settings out. Comparing
    // with a whole FamilyFlags also shows a flag that is set but should not be.
    EXPECT_EQ(static_cast<const FamilyFlags&>(state.Settings()), onlyAlder);
  }
}

// The switches come from the transports; of the stored switches only "DoIpDiscovery" is
// read back. The other four are planted with the opposite of what a start gives.
TEST_F(SearchSettingsTest, SwitchesFollowTheTransportsFound) {
  struct Case {
    const char* what;
    Transports transports;
    std::optional<std::uint32_t> storedTcpIp;
    Switches expected;
  };
  // An empty storedTcpIp means that no value is planted. The last row stores 1 and still expects
  // 0, since without TCP/IP the stored switch has no say; the second row shows that a stored 0
  // turns off TCP/IP alone and leaves the IPv4 and IPv6 switches on.
  const Case kCases[] = {
      {"every transport", {1, 1, 1, 1, "255.255.255.0", "198.51.100.23"}, {}, {1, 1, 1, 1}},
      {"TCP/IP switched off before",
       {1, 1, 1, 1, "255.255.255.0", "198.51.100.23"},
       0u,
       {0, 1, 1, 1}},
      {"IPv6 only", {1, 0, 1, 0}, {}, {1, 0, 1, 0}},
      {"IPv4 only, TCP/IP on before", kIPv4Only, 1u, {1, 1, 0, 0}},
      {"no TCP/IP: the stored switch is not read", kNoTcpIp, 1u, {0, 0, 0, 0}},
  };
  for (const Case& c : kCases) {
    test::ScopedHome home;
    // Planting the opposite makes a wrong read visible: where 1 is expected the registry holds 0,
    // and the other way round.
    PlantDword(type3Key_, "DoIpxDiscovery", c.expected.ipx ? 0 : 1);
    PlantDword(type3Key_, "DoIpv4Discovery", c.expected.ipv4 ? 0 : 1);
    PlantDword(type3Key_, "DoIpv6Discovery", c.expected.ipv6 ? 0 : 1);
    PlantDword(type3Key_, "DoIpDiscoveryUseSubnet", 0);
    if (c.storedTcpIp) PlantDword(type3Key_, "DoIpDiscovery", *c.storedTcpIp);

    DiscoveryState state(127);
    SetTransports(state, c.transports);
    // UseSubnet is now 0 both in the registry and in memory, so the 1 expected below can only have
    // been set by the load.
    test::ChangeSettings(state, [&](SearchSettings& s) { s.UseSubnet = 0; });
    state.LoadSearchSettings();
    EXPECT_EQ(SwitchesOf(state), c.expected) << c.what;
    EXPECT_EQ(state.Settings().UseSubnet, 1) << c.what;
  }
}

TEST_F(SearchSettingsTest, FamilyFilterStartsFromTheCallerDefaults) {
  // No key is created in this test, so the defaults must also arrive when there is nothing to
  // read.
  for (int code : {4, 126, 142, 141}) {
    DiscoveryState state(code);
    SetTransports(state, kIPv4Only);
    // Flags and a model code are set beforehand to show that the load replaces the whole filter
    // and does not add the defaults to what was there.
    test::ChangeSettings(state, [&](SearchSettings& s) { s.QV7720 = s.QV7730 = s.XR2 = 1; });
    test::ChangeSettings(state, [&](SearchSettings& s) { s.Larch = s.Oak = 1; });
    test::ChangeSettings(state, [&](SearchSettings& s) { s.ModelCode = 16; });
    state.LoadSearchSettings();
    // The expected values come from the same table the caller defaults are kept in. This checks
    // that they are carried over for each caller, not what the table says.
    EXPECT_EQ(state.Settings().ModelCode, CallerDefaultsOf(code).ModelCode) << code;
    EXPECT_EQ(static_cast<const FamilyFlags&>(state.Settings()), CallerDefaultsOf(code).Families) << code;
  }
}

// A TCP/IP search always starts on the local subnet; otherwise a stored range stays when
// both bounds are addresses, and falls back to the subnet computation when either is not.
TEST_F(SearchSettingsTest, IPv4RangeAtStart) {
  struct Case {
    const char* what;
    Transports transports;
    std::optional<std::uint32_t> storedTcpIp;
    std::optional<std::string> from, to;
    const char* expectedFrom;
    const char* expectedTo;
  };
  const Transports kWideSubnet{1, 1, 0, 0, "255.255.252.0", "10.1.6.77"};
  const Transports kIPv6Only{1, 0, 1, 0, "0.0.0.0", ""};
  const Case kCases[] = {
      {"TCP/IP search: the subnet",
       kIPv4Only,
       {},
       "10.0.0.1",
       "10.0.0.9",
       "198.51.100.0",
       "198.51.100.255"},
      {"TCP/IP search, wider subnet", kWideSubnet, 1u, "10.0.0.1", "10.0.0.9", "10.1.4.0",
       "10.1.7.255"},
      {"TCP/IP search over IPv6 only: no mask",
       kIPv6Only,
       {},
       "10.0.0.1",
       "10.0.0.9",
       "0.0.0.0",
       "0.0.0.0"},
      {"TCP/IP available, not searched: stored range", kIPv4Only, 0u, "10.0.0.1", "10.0.0.9",
       "10.0.0.1", "10.0.0.9"},
      {"TCP/IP not searched, nothing stored",
       kIPv4Only,
       0u,
       {},
       {},
       "198.51.100.0",
       "198.51.100.255"},
      {"TCP/IP not searched, only one bound",
       kIPv4Only,
       0u,
       "10.0.0.1",
       {},
       "198.51.100.0",
       "198.51.100.255"},
      {"no TCP/IP: stored range", kNoTcpIp, 1u, "10.0.0.1", "10.0.0.9", "10.0.0.1", "10.0.0.9"},
      {"no TCP/IP: reversed bounds stay as stored",
       kNoTcpIp,
       {},
       "10.0.0.9",
       "10.0.0.1",
       "10.0.0.9",
       "10.0.0.1"},
      {"no TCP/IP, empty bound", kNoTcpIp, {}, "", "10.0.0.9", "0.0.0.0", "0.0.0.0"},
      {"no TCP/IP, three fields", kNoTcpIp, {}, "10.0.0", "10.0.0.9", "0.0.0.0", "0.0.0.0"},
      {"no TCP/IP, host name", kNoTcpIp, {}, "10.0.0.1", "printhost.example", "0.0.0.0", "0.0.0.0"},
      {"no TCP/IP, blank around", kNoTcpIp, {}, "10.0.0.1", " 10.0.0.9", "0.0.0.0", "0.0.0.0"},
      {"no TCP/IP, IPv6 text", kNoTcpIp, {}, "2001:db8::1", "10.0.0.9", "0.0.0.0", "0.0.0.0"},
      {"no TCP/IP, octet above 255", kNoTcpIp, {}, "10.0.0.1", "10.0.0.256", "0.0.0.0", "0.0.0.0"},
  };
  for (const Case& c : kCases) {
    test::ScopedHome home;
    // The key exists in each round, so the rows without bounds test missing values and not a
    // missing key.
    CreateKey(type3Key_);
    if (c.storedTcpIp) PlantDword(type3Key_, "DoIpDiscovery", *c.storedTcpIp);
    if (c.from) PlantText(type3Key_, "DoIpDiscoveryRangeFrom", *c.from);
    if (c.to) PlantText(type3Key_, "DoIpDiscoveryRangeTo", *c.to);

    DiscoveryState state(127);
    SetTransports(state, c.transports);
    state.LoadSearchSettings();
    EXPECT_TRUE(state.Settings().RangeFrom.IsValid()) << c.what;
    EXPECT_TRUE(state.Settings().RangeTo.IsValid()) << c.what;
    EXPECT_EQ(state.Settings().RangeFrom.PrintableText(), c.expectedFrom) << c.what;
    EXPECT_EQ(state.Settings().RangeTo.PrintableText(), c.expectedTo) << c.what;
  }
}

// Values of the wrong kind or size: a number is a REG_DWORD of at most four bytes and a text a
// REG_SZ up to its first NUL, cut to 259 characters; a value of another type counts as
// missing (the default applies), it is not read as its raw bytes.
TEST_F(SearchSettingsTest, StoredValuesOfTheWrongKind) {
  // Not looked at by the first two loads, which run without TCP/IP; it matters only once the
  // transports change further down.
  Plant(type3Key_, "DoIpDiscovery", pf::REG_SZ, TextBytes("yes please"));
  // The length is given because the text contains a NUL: eight characters, the NUL and three more
  // make 12. Up to the NUL it reads as an address, so ignoring the type would give a range instead
  // of the fallback.
  Plant(type3Key_, "DoIpDiscoveryRangeFrom", pf::REG_BINARY, std::string("10.0.0.1\0xyz", 12));
  PlantText(type3Key_, "DoIpDiscoveryRangeTo", "10.0.0.9");
  // Longer than the limit on purpose: of the 300 characters 259 are expected back.
  PlantText(type3Key_, "DoIpDiscoveryIPV6RangeFrom", std::string(300, 'f'));
  // The highest byte is zero and is stored last, so these four bytes could pass for a text with
  // its NUL if the type were ignored.
  Plant(type3Key_, "DoIpDiscoveryIPV6RangeTo", pf::REG_DWORD, DwordBytes(0x00313a3a));

  DiscoveryState state(127);
  SetTransports(state, kNoTcpIp);
  state.LoadSearchSettings();
  EXPECT_EQ(state.Settings().RangeFrom.PrintableText(), "0.0.0.0");  // not a text: as when missing
  // The upper bound is stored correctly, but it is dropped together with the unusable lower one.
  EXPECT_EQ(state.Settings().RangeTo.PrintableText(), "0.0.0.0");
  // Only the length is cut; text that is no address is still accepted for the IPv6 range.
  EXPECT_EQ(state.Settings().IPv6RangeFrom, std::string(259, 'f'));
  EXPECT_EQ(state.Settings().IPv6RangeTo, "");

  // The same value name now holds a number. Loading again on the same state must give the fallback
  // once more.
  PlantDword(type3Key_, "DoIpDiscoveryRangeFrom", 0x0A000001);
  state.LoadSearchSettings();
  EXPECT_EQ(state.Settings().RangeFrom.PrintableText(), "0.0.0.0");
  EXPECT_EQ(state.Settings().RangeTo.PrintableText(), "0.0.0.0");

  // With TCP/IP available the load reads "DoIpDiscovery", which still holds the text planted at
  // the start.
  SetTransports(state, kIPv4Only);
  state.LoadSearchSettings();
  EXPECT_EQ(state.Settings().TcpIpSearch, 1);  // a text: the default

  // The length is needed here because a string built from the literal alone would end at the first
  // NUL and be empty. Read as raw bytes the value would be 0, so the 1 below shows that the type
  // decides.
  Plant(type3Key_, "DoIpDiscovery", pf::REG_BINARY, std::string("\0\0", 2));
  state.LoadSearchSettings();
  EXPECT_EQ(state.Settings().TcpIpSearch, 1);  // not a REG_DWORD: the default
  // The same two bytes with the right type: a REG_DWORD shorter than four bytes is accepted and
  // read as 0.
  Plant(type3Key_, "DoIpDiscovery", pf::REG_DWORD, std::string("\0\0", 2));
  state.LoadSearchSettings();
  EXPECT_EQ(state.Settings().TcpIpSearch, 0);
}

TEST_F(SearchSettingsTest, IPv6RangeTextsAreTakenAsStored) {
  CreateKey(type3Key_);
  DiscoveryState state(127);
  SetTransports(state, {1, 1, 1, 0, "255.255.255.0", "198.51.100.23"});
  // Old texts are put in first, since an empty result would otherwise prove nothing: a load has to
  // clear them when no value is stored.
  test::ChangeSettings(state, [&](SearchSettings& s) { s.IPv6RangeFrom = "left over"; });
  test::ChangeSettings(state, [&](SearchSettings& s) { s.IPv6RangeTo = "left over"; });
  state.LoadSearchSettings();
  EXPECT_EQ(state.Settings().IPv6RangeFrom, "");  // nothing stored
  EXPECT_EQ(state.Settings().IPv6RangeTo, "");

  PlantText(type3Key_, "DoIpDiscoveryIPV6RangeFrom", "2001:DB8::1");
  // Unlike an IPv4 bound, this text is not parsed on loading. It comes back as it is, and it does
  // not affect the other bound.
  PlantText(type3Key_, "DoIpDiscoveryIPV6RangeTo", "not checked here");
  state.LoadSearchSettings();
  EXPECT_EQ(state.Settings().IPv6RangeFrom, "2001:DB8::1");
  EXPECT_EQ(state.Settings().IPv6RangeTo, "not checked here");
}

// Every switch and range text under a value name of its own, numbers as REG_DWORD and texts
// as REG_SZ with their NUL; the family filter is not stored. The switches get distinct
// numbers so that a value under the wrong name shows.
TEST_F(SearchSettingsTest, SaveWritesEverySettingWithItsType) {
  // Without the key the save would write nothing and the comparison below would find no values.
  CreateKey(type3Key_);
  // Neither transports nor a load are needed here, as a save writes what the settings hold at that
  // moment.
  DiscoveryState state(127);
  test::ChangeSettings(state, [&](SearchSettings& s) { s.UseSubnet = 2; });
  test::ChangeSettings(state, [&](SearchSettings& s) { s.TcpIpSearch = 3; });
  test::ChangeSettings(state, [&](SearchSettings& s) { s.IpxSearch = 4; });
  test::ChangeSettings(state, [&](SearchSettings& s) { s.IPv4Search = 5; });
  test::ChangeSettings(state, [&](SearchSettings& s) { s.IPv6Search = 6; });
  test::ChangeSettings(state, [&](SearchSettings& s) { s.RangeFrom = IPv4Address::FromText("198.51.100.1"); });
  test::ChangeSettings(state, [&](SearchSettings& s) { s.RangeTo = IPv4Address::FromText("198.51.100.200"); });
  test::ChangeSettings(state, [&](SearchSettings& s) { s.IPv6RangeFrom = "2001:db8::1"; });
  // The long form is used to show that the text is stored as given and not shortened.
  test::ChangeSettings(state, [&](SearchSettings& s) { s.IPv6RangeTo = "2001:0db8:0000:0000:0000:0000:0000:00ff"; });
  // These have no entry in the expected map, so storing any of them would make the count below
  // differ from nine.
  test::ChangeSettings(state, [&](SearchSettings& s) { s.Alder = s.Willow = 1; });
  test::ChangeSettings(state, [&](SearchSettings& s) { s.ModelCode = 5; });
  state.SaveSearchSettings();

  const std::map<std::string, test::StoredValue> expected = {
      {"DoIpDiscoveryUseSubnet", {pf::REG_DWORD, DwordBytes(2)}},
      {"DoIpDiscovery", {pf::REG_DWORD, DwordBytes(3)}},
      {"DoIpxDiscovery", {pf::REG_DWORD, DwordBytes(4)}},
      {"DoIpv4Discovery", {pf::REG_DWORD, DwordBytes(5)}},
      {"DoIpv6Discovery", {pf::REG_DWORD, DwordBytes(6)}},
      {"DoIpDiscoveryRangeFrom", {pf::REG_SZ, TextBytes("198.51.100.1")}},
      {"DoIpDiscoveryRangeTo", {pf::REG_SZ, TextBytes("198.51.100.200")}},
      {"DoIpDiscoveryIPV6RangeFrom", {pf::REG_SZ, TextBytes("2001:db8::1")}},
      {"DoIpDiscoveryIPV6RangeTo",
       {pf::REG_SZ, TextBytes("2001:0db8:0000:0000:0000:0000:0000:00ff")}},
  };
  const std::map<std::string, test::StoredValue> stored = test::ValuesOf(type3Key_);
  // The loop below looks only for the expected names, so this count is what reveals a value too
  // many.
  EXPECT_EQ(stored.size(), expected.size());
  EXPECT_EQ(stored.count(""), 0u) << "a switch went to the key's unnamed default value";
  for (const auto& [name, value] : expected) {
    const auto found = stored.find(name);
    // Ends the test before a missing entry is dereferenced.
    ASSERT_NE(found, stored.end()) << name;
    EXPECT_EQ(found->second.type, value.type) << name;
    EXPECT_EQ(found->second.bytes, value.bytes) << name;
  }
}

// Each caller type has its key; a key that does not exist is not created, and nothing is
// written anywhere else.
TEST_F(SearchSettingsTest, SaveGoesToTheCallerTypesKeyOnlyWhenItExists) {
  struct Case {
    int callerCode;
    int callerType;
  };
  // Three keys cover four caller types, because type 4 uses the third one. For caller 137 the
  // values are therefore expected under the same key as for caller 127.
  const std::vector<std::string> keys = {KeyOfCallerType(1), KeyOfCallerType(2),
                                         KeyOfCallerType(3)};
  for (const Case& c : {Case{5, 1}, Case{12, 2}, Case{127, 3}, Case{137, 4}}) {
    const std::string own = KeyOfCallerType(c.callerType);
    // The round without a key checks that the save neither writes nor creates anything; the other
    // one checks that it writes to one key only.
    for (bool bKeyExists : {false, true}) {
      test::ScopedHome home;
      if (bKeyExists) CreateKey(own);
      DiscoveryState state(c.callerCode);
      test::ChangeSettings(state, [&](SearchSettings& s) { s.IPv4Search = 1; });
      test::ChangeSettings(state, [&](SearchSettings& s) { s.RangeFrom = IPv4Address::FromText("10.0.0.1"); });
      state.SaveSearchSettings();
      for (const std::string& key : keys) {
        // A written key holds nine values: the five switches as numbers and the four range texts.
        const bool bWritten = bKeyExists && key == own;
        EXPECT_EQ(test::ValuesOf(key).size(), bWritten ? 9u : 0u)
            << "caller " << c.callerCode << ", key " << key;
        // Opening does not create the key, so the handle tells whether it exists. The count of
        // values alone could not tell a missing key from an empty one.
        pf::UniqueHKEY opened = pf::OpenRegistryKey(HKEY_CURRENT_USER, key, pf::KEY_READ);
        EXPECT_EQ(static_cast<bool>(opened), bKeyExists && key == own) << key;
      }
    }
  }
}

// A save and the next start: "DoIpDiscovery" and the range texts come back; UseSubnet and
// the IPv4 and IPv6 switches start again from 1 and the transports.
TEST_F(SearchSettingsTest, RoundTrips) {
  CreateKey(type3Key_);
  {
    // Each block is a run of its own: the state ends with the block, and only the registry carries
    // anything over to the next.
    DiscoveryState state(127);
    SetTransports(state, kIPv4Only);
    state.LoadSearchSettings();
    // What the Discovery Settings dialog might hand back.
    test::ChangeSettings(state, [&](SearchSettings& s) { s.UseSubnet = 0; });
    // This zero is what lets the range below survive the next start; with TCP/IP searched the
    // subnet would replace it.
    test::ChangeSettings(state, [&](SearchSettings& s) { s.TcpIpSearch = 0; });
    test::ChangeSettings(state, [&](SearchSettings& s) { s.IPv4Search = 0; });
    test::ChangeSettings(state, [&](SearchSettings& s) { s.RangeFrom = IPv4Address::FromText("10.1.1.1"); });
    test::ChangeSettings(state, [&](SearchSettings& s) { s.RangeTo = IPv4Address::FromText("10.1.1.50"); });
    test::ChangeSettings(state, [&](SearchSettings& s) { s.IPv6RangeFrom = "2001:db8::10"; });
    test::ChangeSettings(state, [&](SearchSettings& s) { s.IPv6RangeTo = "2001:db8::20"; });
    state.SaveSearchSettings();
  }
  // Shows that the 0 was really written, so the 1 after the next load comes from the load ignoring
  // it and not from a save that left it out.
  EXPECT_EQ(test::ValuesOf(type3Key_)["DoIpDiscoveryUseSubnet"].bytes, DwordBytes(0));
  {
    DiscoveryState state(127);
    SetTransports(state, kIPv4Only);
    state.LoadSearchSettings();
    EXPECT_EQ(state.Settings().UseSubnet, 1);
    // Both TCP/IP and IPv4 were saved as 0, but only TCP/IP comes back as 0; IPv4 is on again
    // because the transport was found.
    EXPECT_EQ(SwitchesOf(state), (Switches{0, 1, 0, 0}));
    EXPECT_EQ(state.Settings().RangeFrom.PrintableText(), "10.1.1.1");  // TCP/IP not searched: kept
    EXPECT_EQ(state.Settings().RangeTo.PrintableText(), "10.1.1.50");
    EXPECT_EQ(state.Settings().IPv6RangeFrom, "2001:db8::10");
    EXPECT_EQ(state.Settings().IPv6RangeTo, "2001:db8::20");
    test::ChangeSettings(state, [&](SearchSettings& s) { s.TcpIpSearch = 1; });
    state.SaveSearchSettings();
  }
  {
    DiscoveryState state(127);
    SetTransports(state, kIPv4Only);
    state.LoadSearchSettings();
    EXPECT_EQ(state.Settings().TcpIpSearch, 1);
    // The stored range was still an address pair, so it is the switch alone that brings the subnet
    // back.
    EXPECT_EQ(state.Settings().RangeFrom.PrintableText(), "198.51.100.0");  // the subnet again
    EXPECT_EQ(state.Settings().RangeTo.PrintableText(), "198.51.100.255");
    // The IPv6 texts do not depend on the TCP/IP switch and stay as saved.
    EXPECT_EQ(state.Settings().IPv6RangeFrom, "2001:db8::10");
  }
}

// Settings saved before they were ever loaded hold no IPv4 range: the bounds are stored as
// empty texts, and the next start falls back to the subnet computation.
TEST_F(SearchSettingsTest, ARangeThatIsNoAddressIsSavedEmpty) {
  CreateKey(type3Key_);
  {
    DiscoveryState state(127);
    state.SaveSearchSettings();
  }
  auto stored = test::ValuesOf(type3Key_);
  // An empty text is stored as its NUL, one byte. Had the value not been written, the map would
  // supply an entry with no bytes at all and the comparison would fail.
  EXPECT_EQ(stored["DoIpDiscoveryRangeFrom"].bytes, TextBytes(""));
  EXPECT_EQ(stored["DoIpDiscoveryRangeTo"].bytes, TextBytes(""));
  DiscoveryState state(127);
  SetTransports(state, kNoTcpIp);
  state.LoadSearchSettings();
  EXPECT_EQ(state.Settings().RangeFrom.PrintableText(), "0.0.0.0");
  EXPECT_EQ(state.Settings().RangeTo.PrintableText(), "0.0.0.0");
}

}  // namespace
}  // namespace ps
