// The discovery run over scripted SNMP answers: rows in the sequential order whatever order
// the answers and reads come in, both versions of mode 13, the range rules, the entry check,
// SNMPv3 without credentials, and a run that goes before its work has ended.
#include "discovery/discovery_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "discovery/discovery_state.h"
#include "discovery/fake_network.h"
#include "discovery/run_inputs.h"
#include "identify/device_oids.h"
#include "identify/select_families.h"
#include "discovery/scripted_snmp.h"
#include "modules/cipher_library.h"
#include "platform/message_box.h"
#include "snmpsettings/snmp_settings_store.h"
#include "snmpsettings/snmp_settings_test_support.h"  // tests/snmpsettings: ScratchHome

namespace ps {
namespace {

using test::ScriptedDevice;
using test::ScriptedObject;
using test::ScriptedSnmp;

const std::string P = "1.3.6.1.4.1.271828.2.3";
const std::string kNameDot1 = std::string(kControllerNameOid) + ".1";
constexpr int kCaller = 127;

std::string V4(int host) { return "198.51.100." + std::to_string(host); }
// The full form, as the IPv6 answers give it (the list shows the compressed form).
std::string V6(int host) { return test::ScriptedIPv6(host); }
std::string ShownV6(int host) { return "2001:db8:51::" + std::to_string(host); }

ScriptedDevice Printer(const std::string& sysObjectId, const std::string& tag, int answerMs) {
  ScriptedDevice device;
  device.answerMs = answerMs;
  device.objects[kSysObjectIdOid] = ScriptedObject{0x06, sysObjectId};
  device.objects[kNameDot1] = ScriptedObject{0x04, "Name " + tag};
  device.objects[kSysNameOid] = ScriptedObject{0x04, "sys-" + tag};
  device.objects[kControllerLocationOid] = ScriptedObject{0x04, "Floor " + tag};
  return device;
}

class DiscoveryRunTest : public ::testing::Test {
 protected:
  DiscoveryRunTest() {
    // The host is on 198.51.100.0/24 only, whatever the machine running the test is on: a
    // range beyond it gets its range pass (range_pass.h).
    platform::InterfaceNetwork local;
    local.bytes = {198, 51, 100, 2};
    local.prefixLength = 24;
    network_.networks = {local};
    state_.SetNetworkInfo(&network_);
    state_.SetTransports({.TcpIpAvailable = 1, .IPv6Available = 1});
    test::ChangeSettings(state_, [&](SearchSettings& s) { s.TcpIpSearch = 1; });
    test::ChangeSettings(state_, [&](SearchSettings& s) { s.IPv4Search = 1; });
    test::ChangeSettings(state_, [&](SearchSettings& s) { s.IPv6Search = 1; });
    test::ChangeSettings(state_, [&](SearchSettings& s) { s.UseSubnet = 1; });
    test::ChangeSettings(state_, [&](SearchSettings& s) { s.RangeFrom = IPv4Address::FromText("198.51.100.0"); });
    test::ChangeSettings(state_, [&](SearchSettings& s) { s.RangeTo = IPv4Address::FromText("198.51.100.255"); });
    test::SelectAllFamilies(state_);
  }

  void AddV4(int host, int atMs, int answerMs, int versionSelector = 1) {
    snmp_.devices[V4(host)] = Printer(P + ".15.4.1", "v4-" + std::to_string(host), answerMs);
    snmp_.passResponders[{SearchTransport::IPv4, versionSelector}].push_back(
        {V4(host) + "/161", atMs});
  }
  void AddV6(int host, int atMs, int answerMs, int versionSelector = 1) {
    snmp_.devices[V6(host)] = Printer(P + ".17.1", "v6-" + std::to_string(host), answerMs);
    snmp_.passResponders[{SearchTransport::IPv6, versionSelector}].push_back(
        {"[" + V6(host) + "]/161", atMs});
  }

  // The stored SNMP settings of the caller: the mode and, for SNMPv3, an ID file.
  void StoreSnmpSettings(int mode, bool withIdFile) {
    // Authentication code 1 (MD5 for the SNMP component), privacy 2 (DES).
    test::StoreSnmpSettings(kCaller, mode,
                            withIdFile ? std::optional<test::IdFileUser>(test::IdFileUser{
                                             "operator", "auth-secret", "priv-secret", 1, 2})
                                       : std::nullopt);
  }

  // Runs to the end; the mode given, or the stored one for 0.
  DiscoveryRun::Progress RunSearch(int mode) {
    DiscoveryRun run(state_, snmp_);
    int reports = 0;
    run.onProgress = [&reports](const DiscoveryRun::Progress&) { ++reports; };
    if (mode == 0) {
      run.Start();
    } else {
      run.StartWithVersionMode(mode);
    }
    run.Run();
    EXPECT_TRUE(run.Finished());
    EXPECT_GT(reports, 0);
    return run.CurrentProgress();
  }

  // Address and version text of each row.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (const DeviceRow& row : state_.DeviceRows())
      rows.push_back(row.address + " " + row.versionText);
    return rows;
  }
  std::vector<std::string> History() const {
    std::vector<std::string> addresses;
    for (const HistoryRecord& record : state_.DiscoveredAddresses())
      addresses.push_back(record.address);
    return addresses;
  }
  std::vector<std::string> PassesStarted() const {
    std::vector<std::string> passes;
    for (const SearchPass& pass : snmp_.passesStarted) {
      passes.push_back(std::to_string(static_cast<int>(pass.transport)) + "/" +
                       std::to_string(pass.versionSelector));
    }
    return passes;
  }

  test::ScratchHome home_;
  test::FakeNetwork network_;  // the state's network facts; outlives it
  DiscoveryState state_{kCaller};
  ScriptedSnmp snmp_;
};

// Answers and reads out of order: the first IPv4 printer answers late and reads slowly, the
// SNMPv3 and IPv6 passes answer before any IPv4 printer; the rows still come one pass after
// another (IPv4 v1, IPv4 v3, IPv6 v1, IPv6 v3), each pass in the order of its answers.
TEST_F(DiscoveryRunTest, LaterPassesAnsweringFirstStillComeOutInSequentialOrder) {
  StoreSnmpSettings(13, true);
  AddV4(11, 100, 900);
  AddV4(12, 150, 5);
  AddV4(14, 2900, 1);
  snmp_.devices[V4(13)] = Printer("1.3.6.1.4.1.9.1.1", "other vendor", 1);
  snmp_.passResponders[{SearchTransport::IPv4, 1}].insert(
      snmp_.passResponders[{SearchTransport::IPv4, 1}].begin() + 2, {V4(13) + "/161", 200});
  AddV4(12, 5, 1, 3);
  AddV6(21, 10, 1);
  AddV6(22, 1, 1, 3);

  const DiscoveryRun::Progress progress = RunSearch(0);
  EXPECT_EQ(PassesStarted(), (std::vector<std::string>{"1/1", "1/3", "2/1", "2/3"}));
  const std::vector<std::string> expected = {V4(11) + " V1/V2",      V4(12) + " V1/V2",
                                             V4(14) + " V1/V2",      V4(12) + " V3",
                                             ShownV6(21) + " V1/V2", ShownV6(22) + " V3"};
  EXPECT_EQ(Rows(), expected);
  EXPECT_EQ(History(),
            (std::vector<std::string>{V4(11), V4(12), V4(14), V4(12), ShownV6(21), ShownV6(22)}));
  EXPECT_EQ(progress.rows, 6u);
  EXPECT_EQ(progress.responders, 7u);
  EXPECT_EQ(progress.passesRunning, 0u);
  // Every pass went out at once: on the virtual clock all of it took one broadcast wait and
  // the slowest device's reads after its late answer.
  EXPECT_LE(snmp_.nowMs, 3000 + 900 * 3);
  const DeviceRow& first = state_.DeviceRows().front();
  EXPECT_EQ(first.name, "Name v4-11");
  EXPECT_EQ(first.location, "Floor v4-11");
  EXPECT_EQ(first.model, "sys-v4-11");
}

// Mode 13: a printer that answers both versions is listed twice; one that answers only
// version 1 reads nothing over SNMPv3. The SNMPv3 reads carry the ID file's credentials.
TEST_F(DiscoveryRunTest, BothVersionsListAPrinterTwice) {
  StoreSnmpSettings(13, true);
  AddV4(11, 10, 5);
  AddV4(11, 10, 5, 3);
  AddV4(12, 20, 5);
  AddV4(12, 20, 5, 3);
  snmp_.devices[V4(12)].onlyVersion = snmp::Version::kV1;
  RunSearch(0);
  EXPECT_EQ(Rows(),
            (std::vector<std::string>{V4(11) + " V1/V2", V4(12) + " V1/V2", V4(11) + " V3"}));
  EXPECT_EQ(state_.DeviceRows().at(2).snmpVersion, 3);
  bool sawV3 = false;
  for (const snmp::Request& request : snmp_.requests) {
    if (request.target.version != snmp::Version::kV3) continue;
    sawV3 = true;
    EXPECT_EQ(request.target.usm.securityName, "operator");
    EXPECT_EQ(request.target.usm.auth, snmp::AuthProtocol::kMd5);
    EXPECT_EQ(request.target.usm.priv, snmp::PrivProtocol::kDes);
    EXPECT_EQ(request.target.usm.level, snmp::SecurityLevel::kAuthPriv);
  }
  EXPECT_TRUE(sawV3);
}

// SNMPv3 without a decrypted ID file: the SNMPv3 passes go out, but no device is read.
TEST_F(DiscoveryRunTest, SnmpV3WithoutAnIdFileReadsNothing) {
  StoreSnmpSettings(3, false);
  AddV4(11, 10, 5, 3);
  AddV6(21, 10, 5, 3);
  const DiscoveryRun::Progress progress = RunSearch(0);
  EXPECT_EQ(PassesStarted(), (std::vector<std::string>{"1/3", "2/3"}));
  EXPECT_EQ(progress.responders, 2u);
  EXPECT_TRUE(snmp_.requests.empty());
  EXPECT_TRUE(state_.DeviceRows().empty());
}

// The mode given replaces the stored one for this run.
TEST_F(DiscoveryRunTest, TheModeGivenReplacesTheStoredOne) {
  StoreSnmpSettings(3, false);
  AddV4(11, 10, 5);
  RunSearch(1);
  EXPECT_EQ(PassesStarted(), (std::vector<std::string>{"1/1", "2/1"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{V4(11) + " V1/V2"}));
}

TEST_F(DiscoveryRunTest, IPv4RangeBoundsAreInclusive) {
  test::ChangeSettings(state_, [&](SearchSettings& s) { s.RangeFrom = IPv4Address::FromText("198.51.100.10"); });
  test::ChangeSettings(state_, [&](SearchSettings& s) { s.RangeTo = IPv4Address::FromText("198.51.100.20"); });
  int at = 10;
  for (int host : {9, 10, 15, 20, 21}) AddV4(host, at += 10, 5);
  snmp_.passResponders[{SearchTransport::IPv4, 1}].push_back({"198.51.99.15/161", at += 10});
  RunSearch(1);
  EXPECT_EQ(Rows(),
            (std::vector<std::string>{V4(10) + " V1/V2", V4(15) + " V1/V2", V4(20) + " V1/V2"}));
}

// IPv6 answers: all with UseSubnet, else those between the bounds (expanded, inclusive); the
// working copies of the bounds hold the expanded forms. IPv4 answers keep to RangeFrom and
// RangeTo either way.
TEST_F(DiscoveryRunTest, IPv6AnswersKeepToTheRangeOnlyWithoutUseSubnet) {
  test::ChangeSettings(state_, [&](SearchSettings& s) { s.IPv6RangeFrom = "2001:db8:51::10"; });
  test::ChangeSettings(state_, [&](SearchSettings& s) { s.IPv6RangeTo = "2001:db8:51::20"; });
  test::ChangeSettings(state_, [&](SearchSettings& s) { s.RangeFrom = IPv4Address::FromText("198.51.100.12"); });
  int at = 10;
  for (int host : {9, 10, 20, 21}) AddV6(host, at += 10, 5);
  AddV4(11, 5, 5);
  AddV4(12, 6, 5);

  test::ChangeSettings(state_, [&](SearchSettings& s) { s.UseSubnet = 1; });
  RunSearch(1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{V4(12) + " V1/V2", ShownV6(9) + " V1/V2",
                                              ShownV6(10) + " V1/V2", ShownV6(20) + " V1/V2",
                                              ShownV6(21) + " V1/V2"}));
  EXPECT_EQ(state_.IPv6RangeFromExpanded(), "");

  state_.ClearDeviceRows();
  test::ChangeSettings(state_, [&](SearchSettings& s) { s.UseSubnet = 0; });
  RunSearch(1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{V4(12) + " V1/V2", ShownV6(10) + " V1/V2",
                                              ShownV6(20) + " V1/V2"}));
  EXPECT_EQ(state_.IPv6RangeFromExpanded(), V6(10));
  EXPECT_EQ(state_.IPv6RangeToExpanded(), V6(20));
}

TEST_F(DiscoveryRunTest, NothingToSearchSendsNothing) {
  AddV4(11, 10, 5);
  struct Case {
    const char* what;
    void (*change)(SearchSettings&);
  };
  const Case cases[] = {
      {"no model, no family",
       [](SearchSettings& s) {
         test::SelectOnly(s, {});
         s.ModelCode = 0;
       }},
      {"neither TCP/IP nor IPX",
       [](SearchSettings& s) {
         s.TcpIpSearch = 0;
         s.IpxSearch = 0;
       }},
  };
  for (const Case& c : cases) {
    DiscoveryState state(kCaller);
    state.SetTransports({.TcpIpAvailable = 1});
    test::ChangeSettings(state, [&](SearchSettings& s) { s.TcpIpSearch = 1; });
    test::ChangeSettings(state, [&](SearchSettings& s) { s.IPv4Search = 1; });
    test::SelectAllFamilies(state);
    test::ChangeSettings(state, c.change);
    DiscoveryRun run(state, snmp_);
    EXPECT_FALSE(run.Finished()) << c.what;
    run.StartWithVersionMode(13);
    EXPECT_TRUE(run.Finished()) << c.what;
    snmp_.RunUntilIdle();
    EXPECT_TRUE(snmp_.passesStarted.empty()) << c.what;
    EXPECT_TRUE(state.DeviceRows().empty()) << c.what;
  }
  // A model code alone is something to search for.
  test::SelectOnly(state_, {ControllerFamily::Alder});
  test::ChangeSettings(state_, [&](SearchSettings& s) { s.ModelCode = 5; });
  snmp_.devices[V4(11)].objects[kSysObjectIdOid].text = P + ".14.1";
  RunSearch(1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{V4(11) + " V1/V2"}));
}

// Without the language library nothing is read: each kept answer, in its turn, is counted for
// the caller to tell the user (the identification showed a message for each).
TEST_F(DiscoveryRunTest, WithoutTheLanguageLibraryEachKeptAnswerIsCountedForTheCaller) {
  const std::filesystem::path noModules = home_.Root() / "no-modules";
  std::filesystem::create_directories(noModules);
  test::ScopedEnv modulePath("PRINTSCOUT_MODULE_PATH", noModules.string());
  DiscoveryState state(kCaller);
  ASSERT_EQ(state.Language(), nullptr);
  state.SetTransports({.TcpIpAvailable = 1});
  test::ChangeSettings(state, [&](SearchSettings& s) { s.TcpIpSearch = 1; });
  test::ChangeSettings(state, [&](SearchSettings& s) { s.IPv4Search = 1; });
  test::ChangeSettings(state, [&](SearchSettings& s) { s.RangeFrom = IPv4Address::FromText(V4(10)); });
  test::ChangeSettings(state, [&](SearchSettings& s) { s.RangeTo = IPv4Address::FromText(V4(20)); });
  test::SelectAllFamilies(state);
  AddV4(11, 10, 5);
  AddV4(21, 20, 5);  // outside the range: no identification, no message
  AddV4(12, 30, 5);
  std::vector<std::string> messages;
  const platform::MessageBoxHandler previous =
      platform::SetMessageBoxHandler([&messages](const platform::MessageBoxRequest& request) {
        messages.push_back(request.text);
        return 1;
      });
  DiscoveryRun run(state, snmp_);
  run.StartWithVersionMode(1);
  run.Run();
  platform::SetMessageBoxHandler(previous);
  // The run shows nothing itself: it counts each kept answer for its caller to tell.
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(run.CurrentProgress().withoutLanguageLibrary, 2U);
  EXPECT_TRUE(snmp_.requests.empty());
  EXPECT_TRUE(state.DeviceRows().empty());
}

// A run that goes before its work ended leaves the state alone; the work ends on the loop.
TEST_F(DiscoveryRunTest, ARunDestroyedBeforeItsEndAddsNothing) {
  AddV4(11, 10, 5);
  int reports = 0;
  {
    DiscoveryRun run(state_, snmp_);
    run.onProgress = [&reports](const DiscoveryRun::Progress&) { ++reports; };
    run.StartWithVersionMode(1);
  }
  const int reportsAtTheEnd = reports;
  snmp_.RunUntilIdle();
  EXPECT_EQ(reports, reportsAtTheEnd);
  EXPECT_TRUE(state_.DeviceRows().empty());
}

}  // namespace
}  // namespace ps

namespace ps {
namespace {

// The one plan every run takes: what the interactive purpose plans from the settings, and
// what the installer purpose plans whatever the settings say.
TEST_F(DiscoveryRunTest, ThePlanFollowsThePurposeOfTheState) {
  test::ScopedEnv major("PRINTSCOUT_OS_MAJOR", "10");
  const SearchPlan interactive = PlanSearch(state_, 13);
  EXPECT_EQ(interactive.purpose, SearchPurpose::kInteractive);
  EXPECT_TRUE(interactive.searches);
  EXPECT_EQ(interactive.passes.size(), 4U);  // IPv4 and IPv6, each with both versions
  ASSERT_EQ(interactive.ipv4Ranges.size(), 1U);
  EXPECT_TRUE(interactive.answers.IPv4InRange(V4(7)));
  EXPECT_FALSE(interactive.answers.IPv4InRange("198.51.101.7"));
  EXPECT_EQ(interactive.networkBound.count(), 0);

  // Nothing chosen: no plan beyond the answer "nothing to search", and no credentials read.
  test::SelectOnly(state_, {});
  test::ChangeSettings(state_, [&](SearchSettings& s) { s.ModelCode = 0; });
  const SearchPlan nothing = PlanSearch(state_, 13);
  EXPECT_FALSE(nothing.searches);
  EXPECT_TRUE(nothing.passes.empty());
  EXPECT_EQ(nothing.credentials->VersionMode, kSnmpVersionV1V2c);

  // The installer searches every transport it has with version 1, whatever the switches.
  DiscoveryState installer(kCaller);
  installer.PrepareSearch(SearchPurpose::kInstaller);
  const SearchPlan plan = PlanSearch(installer, 13);
  EXPECT_TRUE(plan.searches);
  ASSERT_EQ(plan.passes.size(), 2U);  // no NetWare client here: IPv4, IPv6
  EXPECT_EQ(plan.passes[0].transport, SearchTransport::IPv4);
  EXPECT_EQ(plan.passes[1].transport, SearchTransport::IPv6);
  for (const SearchPass& pass : plan.passes) EXPECT_EQ(SnmpVersionOf(pass), 1);
  EXPECT_TRUE(plan.answers.IPv4InRange("203.0.113.9"));
  EXPECT_TRUE(plan.families.IsSelected(ControllerFamily::Cedar));
  EXPECT_FALSE(plan.families.IsSelected(ControllerFamily::Spruce));
  EXPECT_EQ(plan.networkBound, kInstallerNetworkBound);
}

// Whatever a search is for, its plan resends and every pass carries the schedule to the SNMP
// work; a plan that searches nothing sends nothing again.
TEST_F(DiscoveryRunTest, EveryPlanThatSearchesResendsOnEachOfItsPasses) {
  test::ScopedEnv major("PRINTSCOUT_OS_MAJOR", "10");
  DiscoveryState installer(kCaller);
  installer.PrepareSearch(SearchPurpose::kInstaller);
  for (const DiscoveryState* state : {&state_, &installer}) {
    const SearchPlan plan = PlanSearch(*state, 13);
    ASSERT_TRUE(plan.searches);
    ASSERT_FALSE(plan.passes.empty());
    EXPECT_EQ(plan.resend, kSearchResend);
    for (const SearchPass& pass : plan.passes) EXPECT_EQ(pass.resend, kSearchResend);
  }
  test::SelectOnly(state_, {});
  test::ChangeSettings(state_, [&](SearchSettings& s) { s.ModelCode = 0; });
  EXPECT_EQ(PlanSearch(state_, 13).resend, snmp::ResendSchedule{});
}

// A plan of several IPv4 ranges keeps an answer that lies in any of them.
TEST(AnswerRange, AnAnswerInAnyRangeOfThePlanIsKept) {
  const AnswerRange range =
      AnswerRangeOf(0, "", "",
                    {IPv4Span{{10, 0, 0, 1}, {10, 0, 0, 9}}, IPv4Span{{10, 0, 2, 0}, {10, 0, 2, 255}}});
  EXPECT_TRUE(range.IPv4InRange("10.0.0.1"));
  EXPECT_TRUE(range.IPv4InRange("10.0.2.77"));
  EXPECT_FALSE(range.IPv4InRange("10.0.1.5"));
  EXPECT_FALSE(range.IPv4InRange("not an address"));
}

}  // namespace
}  // namespace ps

namespace ps {
namespace {

// Beyond the local networks: the range passes follow the local pass of their transport and
// version, their answers take the same range test and order.
class RemoteRangeRun : public DiscoveryRunTest {
 protected:
  void AddRemoteV4(const std::string& address, int atMs) {
    snmp_.devices[address] = Printer(P + ".15.4.1", "remote-" + address, 5);
    snmp_.remoteResponders[SearchTransport::IPv4].push_back({address + "/161", atMs});
  }
};

TEST_F(RemoteRangeRun, TheSettingsRangeBeyondTheSubnetIsAskedAndItsAnswersListedAfterTheLocal) {
  // 203.0.113.0/24 is no network of this host's: "Search local subnet" off asks it.
  test::ChangeSettings(state_, [](SearchSettings& s) {
    s.UseSubnet = 0;
    s.RangeFrom = IPv4Address::FromText("203.0.113.1");
    s.RangeTo = IPv4Address::FromText("203.0.113.254");
    s.IPv6Search = 0;
  });
  AddRemoteV4("203.0.113.20", 5);  // answers before the local one, listed after it
  AddRemoteV4("203.0.114.9", 6);   // outside the range: dropped by the range test
  snmp_.devices["203.0.113.1"] = Printer(P + ".15.4.1", "local-shaped", 5);
  snmp_.passResponders[{SearchTransport::IPv4, 1}].push_back({"203.0.113.1/161", 30});
  RunSearch(1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"203.0.113.1 V1/V2", "203.0.113.20 V1/V2"}));
  ASSERT_EQ(snmp_.passesStarted.size(), 2U);
  EXPECT_EQ(snmp_.passesStarted[1].kind, PassKind::kRemoteRange);
  EXPECT_EQ(snmp_.passesStarted[1].rate, snmp::kDefaultRangeRate);
}

TEST_F(RemoteRangeRun, WithTheSubnetSearchedNothingGoesBeyondIt) {
  test::ChangeSettings(state_, [](SearchSettings& s) { s.UseSubnet = 1; });
  AddRemoteV4("203.0.113.20", 5);
  RunSearch(13);
  for (const SearchPass& pass : snmp_.passesStarted) EXPECT_EQ(pass.kind, PassKind::kBroadcast);
  EXPECT_TRUE(Rows().empty());
}

TEST_F(RemoteRangeRun, GivenRangesReplaceTheSettingsAndKeepTheirOwnAnswers) {
  // The settings' range is not searched when ranges are given.
  test::ChangeSettings(state_, [](SearchSettings& s) {
    s.UseSubnet = 0;
    s.IPv6Search = 0;
  });
  RemoteSearch given;
  given.ranges = ParseSearchRanges({"203.0.113.16/28", "192.0.2.5-192.0.2.6"}).blocks;
  given.broadcastAddresses = {"203.0.112.255"};
  AddRemoteV4("203.0.113.20", 5);
  AddRemoteV4("192.0.2.6", 7);
  AddRemoteV4("203.0.113.40", 8);  // outside both
  AddV4(12, 5, 5);                 // 198.51.100.12: local, but in no given range
  state_.SetGivenRemoteSearch(given);
  RunSearch(1);
  // The directed broadcast hears the same scripted responders and keeps them all, whatever
  // their address; the range pass keeps those in a given range.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"203.0.113.20 V1/V2", "192.0.2.6 V1/V2",
                                              "203.0.113.40 V1/V2", "203.0.113.20 V1/V2",
                                              "192.0.2.6 V1/V2"}));
  ASSERT_EQ(snmp_.passesStarted.size(), 3U);
  EXPECT_EQ(snmp_.passesStarted[1].kind, PassKind::kDirectedBroadcast);
  EXPECT_EQ(snmp_.passesStarted[1].broadcastAddress, "203.0.112.255");
  EXPECT_EQ(snmp_.passesStarted[2].kind, PassKind::kRemoteRange);
}

}  // namespace
}  // namespace ps

namespace ps {
namespace {

// The plan's passes beyond the local networks are planned against the state's network facts:
// only the part of a range outside the host's networks gets a range pass.
TEST_F(RemoteRangeRun, ThePlanAsksOnlyWhatLiesBeyondTheStatesNetworks) {
  struct Case {
    const char* what;
    platform::IPv4Bytes hostAddress;
    std::size_t passes;
  };
  const Case cases[] = {
      {"the range is the host's network: the broadcast covers it", {203, 0, 113, 2}, 1},
      {"the range lies beyond the host's network", {192, 0, 2, 2}, 2},
  };
  test::ChangeSettings(state_, [](SearchSettings& s) {
    s.UseSubnet = 0;
    s.IPv6Search = 0;
    s.RangeFrom = IPv4Address::FromText("203.0.113.1");
    s.RangeTo = IPv4Address::FromText("203.0.113.254");
  });
  for (const Case& c : cases) {
    network_.networks[0].bytes = {c.hostAddress[0], c.hostAddress[1], c.hostAddress[2],
                                  c.hostAddress[3]};
    const SearchPlan plan = PlanSearch(state_, 1);
    ASSERT_EQ(plan.passes.size(), c.passes) << c.what;
    EXPECT_EQ(plan.passes.back().kind,
              c.passes == 1 ? PassKind::kBroadcast : PassKind::kRemoteRange)
        << c.what;
  }
}

// The installer's bounded run waits for its range requests to be sent, besides the bound of
// its broadcasts and reads.
TEST_F(RemoteRangeRun, TheInstallersBoundGrowsByTheTimeItsRangeRequestsTakeToSend) {
  DiscoveryState installer(kCaller);
  installer.SetNetworkInfo(&network_);
  installer.PrepareSearch(SearchPurpose::kInstaller);
  RemoteSearch given = *ParseRemoteSearchList("203.0.112.0/22").search;
  given.rate = 100;  // 1022 addresses: about ten seconds of sending
  installer.SetGivenRemoteSearch(given);
  const SearchPlan plan = PlanSearch(installer);
  EXPECT_GE(RangeSendTime(plan.passes), std::chrono::seconds(10));
  EXPECT_EQ(plan.networkBound, kInstallerNetworkBound + RangeSendTime(plan.passes));
  // The installer keeps every answer, in the given ranges or not.
  EXPECT_TRUE(plan.answers.IPv4InRange("198.51.100.9"));
}

}  // namespace
}  // namespace ps
