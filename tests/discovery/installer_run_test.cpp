// The installer search over scripted SNMP answers: which passes run, the address texts, the
// report numbers and values in the store, and that the concurrent run leaves exactly what the
// sequential run leaves while taking about one broadcast wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>

#include "dialogs/discovery_dlg.h"
#include "discovery/installer_discovery.h"
#include "identify/installer_device_reads.h"
#include "identify/installer_report.h"
#include "discovery/scoped_home.h"
#include "discovery/scripted_snmp.h"
#include "platform/config_folder.h"
#include "platform/message_box.h"
#include "platform/named_event.h"

namespace ps {
namespace {

using test::ScriptedDevice;
using test::ScriptedObject;
using test::ScriptedSnmp;

// Runs the whole installer search against a ScriptedSnmp, where responders say who answers the
// broadcast of a pass and when, and devices say what an address answers to the reads that follow.
// Waiting is counted in the script's own nowMs, so timing checks compare exact numbers and cost
// little real time. Most tests go through RunInFreshStore and compare two outcomes of one run: the
// InstallerRunResult and the values left under the installer key. Tests about several runs on one
// store hold their own ScopedHome instead. Printer and P serve both fixtures.
const std::string P = "1.3.6.1.4.1.271828.2.3";
const std::string kName = "1.3.6.1.4.1.271828.2.3.50.1.2.3.1.2.1.1";
const std::string kLocation = "1.3.6.1.4.1.271828.2.3.50.1.2.4.1.4.1.1";
// The model read is a get-next on the column 1.3.6.1.2.1.25.3.2.1.3, so the scripted object is its
// first row, index 1.
const std::string kDescr1 = "1.3.6.1.2.1.25.3.2.1.3.1";
const std::string kSysObjectId = "1.3.6.1.2.1.1.2.0";

// The tag goes into each text, so a stored value shows which device it came from and a mix-up
// between devices cannot pass. answerMs is the time for each request, not for the device as a
// whole.
ScriptedDevice Printer(const std::string& sysObjectId, const std::string& tag, int answerMs) {
  ScriptedDevice device;
  device.answerMs = answerMs;
  device.objects[kSysObjectId] = ScriptedObject{0x06, sysObjectId};
  device.objects[kName] = ScriptedObject{0x04, "Name " + tag};
  device.objects[kLocation] = ScriptedObject{0x04, "Location " + tag};
  device.objects[kDescr1] = ScriptedObject{0x04, "Model " + tag};
  return device;
}

// The bare text is the key of the device, while the responder gives it in brackets with a port, so
// the reads reach the device only if the run strips both.
std::string V6(int host) { return test::ScriptedIPv6(host); }

// A mixed network: printers of caller 127's families and of others, with answer times that
// make a concurrent run finish reads out of report order.
ScriptedSnmp MixedNetwork() {
  ScriptedSnmp snmp;
  struct Host {
    int n;
    std::string sysObjectId;
    int answerMs;
  };
  // Four of the six belong to caller 127: hosts 11, 13, 14 and 16. The other two answer as well
  // and must appear among the entries without a number.
  const std::vector<Host> hosts = {
      {11, P + ".19.1", 400},  // Hazel, slow
      {12, P + ".15.1", 5},    // Elm: not caller 127's
      {13, P + ".17.2", 50},   // Cedar
      {14, P + ".25", 1},      // Oak, fast
      {15, P + ".30", 20},     // P.30: Spruce only in the device identification
      {16, P + ".22.9", 90},   // Maple
  };
  int at = 100;
  // Hosts answer the broadcast 13 ms apart, and IPv6 7 ms after IPv4. Host 11 is heard at 100 ms
  // but its first read ends at 500, while host 14, heard at 139, is done with its first at 140. A
  // run that numbered devices as their reads finish would therefore get another order.
  for (const Host& h : hosts) {
    std::string v4 = "198.51.100." + std::to_string(h.n);
    snmp.devices[v4] = Printer(h.sysObjectId, "v4-" + std::to_string(h.n), h.answerMs);
    snmp.devices[V6(h.n)] = Printer(h.sysObjectId, "v6-" + std::to_string(h.n), h.answerMs / 2);
    snmp.responders[InstallerPass::IPv4].push_back({v4 + "/161", at});
    snmp.responders[InstallerPass::IPv6].push_back({"[" + V6(h.n) + "]/161", at + 7});
    at += 13;
  }
  return snmp;
}

class InstallerRun : public ::testing::Test {
 protected:
  // A value left in the environment, such as 5, would take away the IPv6 pass that most of these
  // tests count on.
  void SetUp() override { unsetenv("PRINTSCOUT_OS_MAJOR"); }

  // The installer key's values after a run in a fresh store.
  std::map<std::string, test::StoredValue> RunInFreshStore(ScriptedSnmp& snmp, int callerCode,
                                                           const InstallerRunOptions& options,
                                                           InstallerRunResult* result = nullptr) {
    // The store lives only as long as this function, so its values are read in the return
    // statement, before home is destroyed.
    test::ScopedHome home;
    InstallerRunResult r = RunInstallerSearchWith(snmp, callerCode, options);
    if (result) *result = r;
    return test::ValuesOf(test::InstallerKeyPath());
  }

  // Keeps a NetWare client on the test machine from adding an IPX pass. Tests that want one set
  // the variable again in an inner scope.
  test::ScopedEnv noNetware_{"PRINTSCOUT_MODULE_PATH", test::ModulePathWithoutNetware()};
};

// Checks the stored form on the way, type and counted NUL, and returns the text without that NUL:
// the two bytes of "7" come back as one character.
std::string Text(const test::StoredValue& value) {
  EXPECT_EQ(value.type, platform::REG_SZ);
  EXPECT_FALSE(value.bytes.empty());
  EXPECT_EQ(value.bytes.back(), '\0') << "sizes include the terminating NUL";
  return value.bytes.substr(0, value.bytes.size() - 1);
}

TEST_F(InstallerRun, ConcurrentRunStoresExactlyWhatTheSequentialRunStores) {
  ScriptedSnmp sequentialNet = MixedNetwork();
  InstallerRunOptions sequential;
  sequential.sequential = true;
  InstallerRunResult seqResult;
  auto seqValues = RunInFreshStore(sequentialNet, 127, sequential, &seqResult);

  // A second network is built because a ScriptedSnmp keeps its clock and counters from the run it
  // served.
  ScriptedSnmp concurrentNet = MixedNetwork();
  InstallerRunResult conResult;
  auto conValues = RunInFreshStore(concurrentNet, 127, {}, &conResult);

  ASSERT_EQ(seqResult.reportCount, 8);  // 4 families' printers, each on IPv4 and IPv6
  EXPECT_EQ(conResult.reportCount, seqResult.reportCount);
  ASSERT_EQ(conValues.size(), seqValues.size());
  // With the sizes equal, finding each sequential name among the concurrent values proves that
  // both sets are the same.
  for (const auto& [name, value] : seqValues) {
    ASSERT_TRUE(conValues.count(name)) << name;
    EXPECT_EQ(conValues[name].bytes, value.bytes) << name;
    EXPECT_EQ(conValues[name].type, value.type) << name;
  }
  ASSERT_EQ(conResult.entries.size(), seqResult.entries.size());
  for (std::size_t i = 0; i < seqResult.entries.size(); ++i) {
    EXPECT_EQ(conResult.entries[i].address, seqResult.entries[i].address) << i;
    EXPECT_EQ(conResult.entries[i].number, seqResult.entries[i].number) << i;
    EXPECT_EQ(conResult.entries[i].pass, seqResult.entries[i].pass) << i;
  }
  // About one broadcast wait instead of two plus every read after another.
  EXPECT_LT(concurrentNet.nowMs, 3100);
  // One after the other means two waits of 3000 ms plus, for host 11 on IPv4 alone, four reads of
  // 400 ms: 7600 ms at least. In the concurrent run the reads of host 11 are over long before the
  // wait of 3000 ms ends, so they add nothing.
  EXPECT_GT(sequentialNet.nowMs, 6000 + 4 * 400);
  EXPECT_EQ(sequentialNet.maxInFlight, 1);
}

TEST_F(InstallerRun, ReportsInOrderIPv4ThenIPv6WithTheirAddressTexts) {
  ScriptedSnmp snmp = MixedNetwork();
  InstallerRunResult result;
  auto values = RunInFreshStore(snmp, 127, {}, &result);
  std::vector<std::string> addresses;
  for (int n = 1; n <= result.reportCount; ++n) {
    addresses.push_back(Text(values["Address" + std::to_string(n)]));
  }
  // Within a pass the order is that of the broadcast answers. Host 11 answers on IPv6 at 107 ms,
  // before host 13 does on IPv4 at 126, yet all of IPv4 is numbered first. Hosts 12 and 15 leave
  // no gap in the numbers.
  EXPECT_EQ(addresses, (std::vector<std::string>{"198.51.100.11", "198.51.100.13", "198.51.100.14",
                                                 "198.51.100.16", V6(11), V6(13), V6(14), V6(16)}));
  EXPECT_EQ(Text(values["Name1"]), "Name v4-11");
  EXPECT_EQ(Text(values["Location2"]), "Location v4-13");
  EXPECT_EQ(Text(values["Model3"]), "Model v4-14");
  EXPECT_EQ(Text(values["Name5"]), "Name v6-11");
  for (int n = 1; n <= 8; ++n) {
    // The SNMP version is written although it is empty, as a single NUL, so that each device has
    // its five values.
    EXPECT_EQ(values["SNMP Version" + std::to_string(n)].bytes, std::string(1, '\0'));
  }
  EXPECT_EQ(values.size(), 8u * 5u);
  // Every answer went to the report, reported or not.
  EXPECT_EQ(result.entries.size(), 12u);
  EXPECT_EQ(snmp.broadcastsStarted,
            (std::vector<InstallerPass>{InstallerPass::IPv4, InstallerPass::IPv6}));
}

TEST_F(InstallerRun, OldSystemRunsNoIPv6AndNetwareClientAddsIpxFirst) {
  {
    // Each block has its own scope so that its environment settings end before the next block
    // starts.
    test::ScopedEnv oldSystem("PRINTSCOUT_OS_MAJOR", "5");
    ScriptedSnmp snmp = MixedNetwork();
    RunInFreshStore(snmp, 127, {});
    EXPECT_EQ(snmp.broadcastsStarted, (std::vector<InstallerPass>{InstallerPass::IPv4}));
  }
  {
    test::ScopedEnv modules("PRINTSCOUT_MODULE_PATH", test::ModulePathWithNetware("netware"));
    // 4.60 is the lowest version tried here that brings the IPX pass. The last block has the same
    // module with 4.59 and gets none, so finding the module is not enough.
    test::ScopedEnv version("PRINTSCOUT_TEST_NETWARE_VERSION", "4.60");
    ScriptedSnmp snmp = MixedNetwork();
    // The first answer is written with a dash, but its device is scripted under the colon form, so
    // it is found only if the text is changed before the reads. The second has the colon already
    // and no device behind it.
    snmp.responders[InstallerPass::Ipx].push_back({"00000001-000000000001/36879", 50});
    snmp.responders[InstallerPass::Ipx].push_back({"00000002:00000000000a/36879", 60});
    snmp.devices["00000001:000000000001"] = Printer(P + ".18", "ipx-1", 30);
    InstallerRunResult result;
    auto values = RunInFreshStore(snmp, 127, {}, &result);
    EXPECT_EQ(
        snmp.broadcastsStarted,
        (std::vector<InstallerPass>{InstallerPass::Ipx, InstallerPass::IPv4, InstallerPass::IPv6}));
    EXPECT_EQ(Text(values["Address1"]), "00000001:000000000001");
    EXPECT_EQ(Text(values["Name1"]), "Name ipx-1");
    EXPECT_EQ(Text(values["Address2"]), "198.51.100.11");
    // One IPX printer and the eight of the other two passes; the silent IPX address takes no
    // number.
    EXPECT_EQ(result.reportCount, 9);
    EXPECT_EQ(result.entries.at(1).address, "00000002:00000000000a");
    EXPECT_EQ(result.entries.at(1).number, 0);  // no such device: skipped
  }
  {
    test::ScopedEnv modules("PRINTSCOUT_MODULE_PATH", test::ModulePathWithNetware("netware"));
    test::ScopedEnv version("PRINTSCOUT_TEST_NETWARE_VERSION", "4.59");
    ScriptedSnmp snmp = MixedNetwork();
    RunInFreshStore(snmp, 127, {});
    EXPECT_EQ(snmp.broadcastsStarted,
              (std::vector<InstallerPass>{InstallerPass::IPv4, InstallerPass::IPv6}));
  }
}

TEST_F(InstallerRun, PassesAreVersion1WithCommunityPublicAndAThreeSecondWait) {
  // Both ways of running start their passes separately, so the settings are checked for each.
  for (bool sequential : {true, false}) {
    ScriptedSnmp snmp = MixedNetwork();
    InstallerRunOptions options;
    options.sequential = sequential;
    RunInFreshStore(snmp, 127, options);
    ASSERT_EQ(snmp.passesStarted.size(), 2u) << sequential;
    for (const SearchPass& pass : snmp.passesStarted) {
      EXPECT_EQ(pass.versionSelector, 1);
      EXPECT_EQ(pass.community, "public");
      EXPECT_EQ(pass.waitSeconds, 3);
    }
  }
}

TEST_F(InstallerRun, CallerCodesChooseTheFamilies) {
  struct Case {
    int callerCode;
    int reported;
  };
  // The counts cover both passes: 2 is one printer heard on IPv4 and IPv6. Caller 137 gets 0
  // although the P.30 printer answers, since its families do not take in P.30.
  for (const Case& c : {Case{21, 0}, Case{4, 2}, Case{137, 0}, Case{126, 4}, Case{96, 2}}) {
    ScriptedSnmp snmp = MixedNetwork();
    InstallerRunResult result;
    auto values = RunInFreshStore(snmp, c.callerCode, {}, &result);
    EXPECT_EQ(result.reportCount, c.reported) << c.callerCode;
    EXPECT_EQ(values.size(), 5u * c.reported) << c.callerCode;
  }
}

TEST_F(InstallerRun, BadAnswersAreSkippedOrReportedWithEmptyValues) {
  ScriptedSnmp snmp;
  // The answer time grows with the host number, so devices are numbered in the order they are
  // added here: 13, 15, 16 and 17 become 1 to 4, while 11, 12 and 14 get none.
  auto add = [&snmp](int n, ScriptedDevice device) {
    std::string address = "198.51.100." + std::to_string(n);
    snmp.devices[address] = std::move(device);
    snmp.responders[InstallerPass::IPv4].push_back({address + "/161", 100 + n});
  };
  ScriptedDevice silent = Printer(P + ".19", "silent", 10);
  silent.silent = true;
  add(11, silent);  // answers the broadcast only: skipped
  ScriptedDevice error = Printer(P + ".19", "error", 10);
  error.errorStatus = 5;
  add(12, error);  // genErr: skipped
  ScriptedDevice text = Printer(P + ".19", "string", 10);
  text.objects[kSysObjectId] = ScriptedObject{0x04, P + ".19"};  // a text: classified all the same
  add(13, text);
  ScriptedDevice integer = Printer(P + ".19", "integer", 10);
  integer.objects[kSysObjectId] = ScriptedObject{0x02, "19"};  // "19" is no family of 127's
  add(14, integer);
  ScriptedDevice bare = Printer(P + ".19", "bare", 10);  // answers sysObjectID only
  // Replaces all the objects, so that name, location and model are truly absent and not just
  // empty.
  bare.objects = {{kSysObjectId, ScriptedObject{0x06, P + ".19"}}};
  add(15, bare);
  ScriptedDevice big = Printer(P + ".19", "big", 10);
  big.objects[kName] = ScriptedObject{0x04, std::string(65536, 'N')};
  // Bytes that are no valid UTF-8 are stored as they came; only the NUL and the length limit
  // shorten a text.
  big.objects[kLocation] = ScriptedObject{0x04, std::string("\x01\xff\xfe\x7f", 4) + "rest"};
  big.objects[kDescr1] = ScriptedObject{0x04, std::string("ab\0cd", 5)};
  add(16, big);
  ScriptedDevice wrongTypes = Printer(P + ".19", "types", 10);
  // A name that is an integer or a model that is an object identifier is stored as empty text.
  // That is stricter than for the sysObjectID, whose text counts whatever its type, as host 13
  // shows.
  wrongTypes.objects[kName] = ScriptedObject{0x02, "42"};
  wrongTypes.objects[kDescr1] = ScriptedObject{0x06, "1.3.6.1"};
  add(17, wrongTypes);

  for (bool sequential : {true, false}) {
    // Each run works on a copy, so the second one does not start with the clock and counters of
    // the first.
    ScriptedSnmp net = snmp;
    InstallerRunOptions options;
    options.sequential = sequential;
    InstallerRunResult result;
    auto values = RunInFreshStore(net, 127, options, &result);
    ASSERT_EQ(result.reportCount, 4) << sequential;
    EXPECT_EQ(Text(values["Address1"]), "198.51.100.13");
    EXPECT_EQ(Text(values["Location1"]), "Location string");
    EXPECT_EQ(Text(values["Address2"]), "198.51.100.15");
    EXPECT_EQ(Text(values["Name2"]), "");
    EXPECT_EQ(Text(values["Location2"]), "");
    EXPECT_EQ(Text(values["Model2"]), "");
    EXPECT_EQ(Text(values["Address3"]), "198.51.100.16");
    EXPECT_EQ(Text(values["Name3"]), std::string(259, 'N'));
    EXPECT_EQ(Text(values["Location3"]), std::string("\x01\xff\xfe\x7f", 4) + "rest");
    EXPECT_EQ(Text(values["Model3"]), "ab");  // a text ends at its first NUL
    EXPECT_EQ(Text(values["Name4"]), "");
    EXPECT_EQ(Text(values["Model4"]), "");
    EXPECT_EQ(Text(values["Location4"]), "Location types");
    EXPECT_EQ(values.size(), 20u);
  }
}

// Writes a value in the form the report uses, text type with the NUL counted, so that Text can
// read it back. A failed ASSERT leaves only this helper; the calling test goes on.
void SetText(const std::string& keyPath, const char* name, const std::string& text) {
  const std::string bytes = text + '\0';
  ASSERT_EQ(platform::RegSetKeyValuesA(
                HKEY_CURRENT_USER, keyPath.c_str(),
                std::vector<platform::RegValueEntry>{{name, platform::REG_SZ, bytes}}),
            platform::ERROR_SUCCESS);
}

// A run leaves its own devices only: the higher numbers of an earlier run (of any caller)
// go in the transaction of its last report, and a run that reports nothing removes them all;
// other values of the key stay.
TEST_F(InstallerRun, ARunRemovesTheHigherNumbersOfEarlierRuns) {
  // The three runs below share this one store, which is why RunInFreshStore is not used.
  test::ScopedHome home;
  ScriptedSnmp first = MixedNetwork();
  EXPECT_EQ(RunInstallerSearchWith(first, 127).reportCount, 8);
  // Four values to tell apart: Address16 lies beyond a gap after the eight devices, so removal may
  // not stop at the first missing number; model12 differs in case and still counts as a device
  // value; the last two only look like one and have to stay.
  SetText(test::InstallerKeyPath(), "Address16", "192.0.2.16");
  SetText(test::InstallerKeyPath(), "model12", "x");
  SetText(test::InstallerKeyPath(), "Installer Version", "7");
  SetText(test::InstallerKeyPath(), "Address010", "y");

  ScriptedSnmp second;
  second.devices["198.51.100.99"] = Printer(P + ".20", "second", 5);
  second.devices["198.51.100.98"] = Printer(P + ".17", "third", 5);
  // Host 99 answers before host 98 and so becomes number 1: the time of the answer decides, not
  // the address.
  second.responders[InstallerPass::IPv4].push_back({"198.51.100.99/161", 10});
  second.responders[InstallerPass::IPv4].push_back({"198.51.100.98/161", 20});
  const InstallerRunResult result = RunInstallerSearchWith(second, 127);
  EXPECT_EQ(result.reportCount, 2);
  EXPECT_EQ(result.failure, InstallerRunFailure::kNone);
  for (const InstallerReportEntry& entry : result.entries) EXPECT_TRUE(entry.stored);
  auto values = test::ValuesOf(test::InstallerKeyPath());
  EXPECT_EQ(Text(values["Address1"]), "198.51.100.99");
  EXPECT_EQ(Text(values["Name1"]), "Name second");
  EXPECT_EQ(Text(values["Address2"]), "198.51.100.98");
  EXPECT_EQ(Text(values["Model2"]), "Model third");
  EXPECT_EQ(values.count("Address3"), 0u);
  EXPECT_EQ(values.count("Address16"), 0u);
  EXPECT_EQ(values.count("model12"), 0u);
  EXPECT_EQ(Text(values["Installer Version"]), "7");  // not a device value
  EXPECT_EQ(Text(values["Address010"]), "y");         // not a number as the report writes it
  // Two devices of five values each and the two values that are not the report's make 12.
  EXPECT_EQ(values.size(), 2u * 5u + 2u);

  ScriptedSnmp nothing;
  // With no device to report there is no last report to carry the removal, so the run has to clear
  // devices 1 and 2 by itself.
  EXPECT_EQ(RunInstallerSearchWith(nothing, 127).reportCount, 0);
  values = test::ValuesOf(test::InstallerKeyPath());
  EXPECT_EQ(values.size(), 2u);
  EXPECT_EQ(values.count("Installer Version"), 1u);
}

TEST_F(InstallerRun, ARunThatReportsNothingCreatesNoKey) {
  test::ScopedHome home;
  ScriptedSnmp nothing;
  EXPECT_EQ(RunInstallerSearchWith(nothing, 127).reportCount, 0);
  platform::HKEY key = nullptr;
  // Clearing old devices must not create the key it looks in: after a first run without devices
  // the key still cannot be opened.
  EXPECT_EQ(platform::RegOpenKeyExA(HKEY_CURRENT_USER, test::InstallerKeyPath().c_str(), 0,
                                    platform::KEY_READ, &key),
            platform::ERROR_FILE_NOT_FOUND);
}

TEST(InstallerDeviceValues, OnlyNumberedDeviceValuesAboveTheLastCount) {
  // Names match in any case, but the number has to be written as the report writes it: no leading
  // zero, sign, space or trailing letter. The long number 99999999999 does not fit 32 bits and
  // must still count as above 2, not wrap round to something small.
  const std::pair<const char*, bool> cases[] = {
      {"Address3", true},   {"Name3", true},          {"SNMP Version3", true},
      {"Location10", true}, {"MODEL3", true},         {"snmp version99999999999", true},
      {"Address2", false},  {"Address1", false},      {"Address", false},
      {"Address03", false}, {"Address3x", false},     {"Address-3", false},
      {"Addresses3", false}, {"Installer Version3", false}, {"SNMP Version 3", false},
  };
  for (const auto& [name, above] : cases) {
    EXPECT_EQ(IsInstallerDeviceValueAbove(name, 2), above) << name;
  }
  // A last count of 0 takes in each numbered device value, which is what a run without reports
  // needs.
  EXPECT_TRUE(IsInstallerDeviceValueAbove("Address1", 0));
  EXPECT_FALSE(IsInstallerDeviceValueAbove("Address10", 10));
  EXPECT_TRUE(IsInstallerDeviceValueAbove("Address11", 10));
  // Numbers are compared by value: as text, "9" would sort after "10" and device 9 would be
  // removed.
  EXPECT_FALSE(IsInstallerDeviceValueAbove("Address9", 10));
}

TEST_F(InstallerRun, RequestsInFlightStayWithinTheBound) {
  ScriptedSnmp snmp;
  for (int n = 1; n <= 40; ++n) {
    std::string address = "198.51.100." + std::to_string(n + 10);
    snmp.devices[address] = Printer(P + ".17", std::to_string(n), 50);
    // All 40 answer at the same moment, so far more reads are due than may run. The peak has to be
    // exactly 7: more breaks the bound, fewer leaves it unused. The 160 requests are four for each
    // printer, none dropped or repeated.
    snmp.responders[InstallerPass::IPv4].push_back({address + "/161", 100});
  }
  InstallerRunOptions options;
  options.maxInFlight = 7;
  InstallerRunResult result;
  RunInFreshStore(snmp, 127, options, &result);
  EXPECT_EQ(result.reportCount, 40);
  EXPECT_EQ(snmp.maxInFlight, 7);
  EXPECT_EQ(snmp.requestsStarted, 160);
}

// Thousands of responders that answer the broadcast and none of the reads: the run still
// ends within one broadcast wait and one read timeout (without the bound, 16 rounds of 256
// reads of 3 s each). A slow printer that answers late is read in the time left: one whose
// reads end in time is reported whole, one whose last reads would end past the bound keeps
// the values it had by then.
TEST_F(InstallerRun, RespondersCannotHoldTheRunPastItsBound) {
  // Turns the script's nowMs into the clock the run measures its bound with, since real time
  // hardly moves here. The clock holds a reference to the network, so that network has to outlive
  // the run, and options.clock is set again before the second one.
  auto virtualClock = [](const ScriptedSnmp& snmp) {
    return [&snmp] {
      return std::chrono::steady_clock::time_point(std::chrono::milliseconds(snmp.nowMs));
    };
  };
  ScriptedSnmp silent;
  for (int n = 0; n < 4096; ++n) {
    silent.responders[InstallerPass::IPv4].push_back(
        {"10.0." + std::to_string(n / 256) + "." + std::to_string(n % 256) + "/161", 50});
  }
  InstallerRunOptions options;
  options.clock = virtualClock(silent);
  InstallerRunResult result;
  RunInFreshStore(silent, 127, options, &result);
  EXPECT_LE(silent.nowMs, kInstallerNetworkBound.count());
  // Each responder still has its entry, so cutting the run short loses no answer from the result,
  // only the numbers.
  EXPECT_EQ(result.entries.size(), 4096u);
  EXPECT_EQ(result.reportCount, 0);

  ScriptedSnmp late;
  // Two rounds of reads follow the answer at 2900 ms: 2900 + 2 * 1400 = 5700 lies within the
  // bound, 2900 + 2 * 1600 = 6100 does not.
  late.devices["198.51.100.11"] = Printer(P + ".17", "in time", 1400);   // reads end at 5.7 s
  late.devices["198.51.100.12"] = Printer(P + ".17", "too late", 1600);  // would end at 6.1 s
  late.responders[InstallerPass::IPv4] = {{"198.51.100.11/161", 2900}, {"198.51.100.12/161", 2900}};
  options.clock = virtualClock(late);
  auto values = RunInFreshStore(late, 127, options, &result);
  EXPECT_LE(late.nowMs, kInstallerNetworkBound.count());
  ASSERT_EQ(result.reportCount, 2);
  EXPECT_EQ(Text(values["Model1"]), "Model in time");
  // The first read of this printer ends at 4500 ms, in time to find its family, so it keeps its
  // number and address. Only what came too late is empty.
  EXPECT_EQ(Text(values["Address2"]), "198.51.100.12");
  EXPECT_EQ(Text(values["Model2"]), "");
}

// The run's result carries what it wrote, so a caller prints its own run's devices.
TEST_F(InstallerRun, EntriesCarryTheValuesTheRunStored) {
  ScriptedSnmp snmp = MixedNetwork();
  InstallerRunResult result;
  auto values = RunInFreshStore(snmp, 127, {}, &result);
  EXPECT_EQ(result.failure, InstallerRunFailure::kNone);
  int reported = 0;
  for (const InstallerReportEntry& entry : result.entries) {
    // Number 0 marks an answer that was not reported; nothing was written for it, so there are no
    // values to compare.
    if (entry.number == 0) {
      EXPECT_FALSE(entry.stored);
      continue;
    }
    ++reported;
    const std::string n = std::to_string(entry.number);
    EXPECT_TRUE(entry.stored);
    EXPECT_EQ(Text(values["Address" + n]), entry.address);
    EXPECT_EQ(Text(values["Name" + n]), entry.name);
    EXPECT_EQ(Text(values["Location" + n]), entry.location);
    EXPECT_EQ(Text(values["Model" + n]), entry.model);
  }
  // Makes sure that the comparisons in the loop ran for all eight devices.
  EXPECT_EQ(reported, 8);
}

// A store that is not ours: the first write fails, the rest are not tried, the numbers are
// still given and the result says why.
TEST_F(InstallerRun, AFailedStoreIsReportedOnceAndHoldsTheRestBack) {
  test::ScopedHome home;
  { std::ofstream(home.path() / "registry.sqlite3") << "not a store"; }
  ScriptedSnmp snmp = MixedNetwork();
  InstallerRunResult result = RunInstallerSearchWith(snmp, 127);
  // The cause stays in the result to the end of the run, together with the store's own error code.
  EXPECT_EQ(result.failure, InstallerRunFailure::kStoreNotOurs);
  EXPECT_EQ(result.storeResult, platform::ERROR_BADDB);
  EXPECT_EQ(result.reportCount, 8);
  for (const InstallerReportEntry& entry : result.entries) EXPECT_FALSE(entry.stored);
}

// Runs of one store take turns: while one holds its turn, another waits and then gives up;
// a run of another configuration folder is not held.
TEST_F(InstallerRun, RunsOfOneStoreTakeTurns) {
  test::ScopedHome home;
  // This has to be the very name the run builds from its configuration folder. If one of the two
  // changes alone, the event below holds nobody back and the run goes through.
  const std::string name = "installer-search:" + platform::ConfigFolderPath().string();
  platform::NamedEvent running;
  ASSERT_EQ(running.Create(name), platform::NamedEvent::CreateResult::Created);
  InstallerRunOptions options;
  // The wait for a turn passes in real time, not in the script's, so it is kept short and measured
  // with steady_clock.
  options.lockWait = std::chrono::milliseconds(300);
  ScriptedSnmp held = MixedNetwork();
  const auto start = std::chrono::steady_clock::now();
  InstallerRunResult result = RunInstallerSearchWith(held, 127, options);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_EQ(result.failure, InstallerRunFailure::kAnotherRun);
  // The turn is taken before the network is touched: a run that gives up has sent no broadcast.
  EXPECT_TRUE(held.broadcastsStarted.empty());
  {
    // Another configuration folder gives another event name, so this run gets its turn although
    // the first event is still held.
    test::ScopedHome other;
    ScriptedSnmp elsewhere = MixedNetwork();
    EXPECT_EQ(RunInstallerSearchWith(elsewhere, 127, options).reportCount, 8);
  }
  // Closing the event gives the turn back. The next run uses the same folder as the one that gave
  // up and now reports as usual.
  running.Close();
  ScriptedSnmp free = MixedNetwork();
  EXPECT_EQ(RunInstallerSearchWith(free, 127, options).reportCount, 8);
}

TEST_F(InstallerRun, WithoutLanguageLibraryTheReportStoresNothingAndShowsNothing) {
  test::ScopedHome home;
  std::vector<std::string> messages;
  // Catches any message box the report might open, so that the test can show that there was none.
  platform::SetMessageBoxHandler([&messages](const platform::MessageBoxRequest& request) {
    messages.push_back(request.text + "|" + request.caption);
    return platform::IDOK;
  });
  CDseDiscoveryDlg dlg(nullptr, 127);
  dlg.State().UnloadLanguageLibrary();  // as when QXDSCVLG.so cannot be loaded
  InstallerDeviceReads reads;
  reads.sysObjectId = P + ".19";
  // P.19 is one of caller 127's families, so the 0 comes from the missing library. No number is
  // used, unlike with a store that cannot be written.
  EXPECT_EQ(dlg.State().ApplyInstallerDeviceReads("198.51.100.11", 127, reads), 0);
  // 192.0.2.1 (TEST-NET-1) is never asked: the report stops before any request.
  dlg.State().ReportInstallerDevice("192.0.2.1", 127);
  EXPECT_EQ(dlg.State().ReportCount(), 0);
  EXPECT_TRUE(test::ValuesOf(test::InstallerKeyPath()).empty());

  // The handler refers to the local messages, so it is taken out before that vector goes away.
  platform::SetMessageBoxHandler({});
  EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace ps

namespace ps {
namespace {

// The caller type's stored list of ranges and directed broadcasts: its passes follow the
// local pass of their transport, their answers are reported after the local ones; a list
// that does not parse is ignored whole; a run's own list replaces it.
class InstallerRanges : public ::testing::Test {
 protected:
  void SetUp() override { setenv("PRINTSCOUT_OS_MAJOR", "5", 1); }  // IPv4 only
  // The variable belongs to the whole process; left set, it would turn later tests into runs on an
  // old system.
  void TearDown() override { unsetenv("PRINTSCOUT_OS_MAJOR"); }

  // Lists the address of each entry in report order, with or without a number, so a printer heard
  // by two passes appears twice.
  std::vector<std::string> Reported(const InstallerRunResult& result) {
    std::vector<std::string> addresses;
    for (const InstallerReportEntry& entry : result.entries) addresses.push_back(entry.address);
    return addresses;
  }

  ScriptedSnmp Network() {
    ScriptedSnmp snmp;
    snmp.devices["198.51.100.11"] = Printer(P + ".19.1", "local", 5);
    snmp.devices["203.0.113.20"] = Printer(P + ".19.1", "remote", 5);
    snmp.responders[InstallerPass::IPv4].push_back({"198.51.100.11/161", 50});
    // The remote printer is heard only by the passes a list adds, never by the local broadcast, so
    // its address in the result shows that such a pass ran.
    snmp.remoteResponders[InstallerPass::IPv4].push_back({"203.0.113.20/161", 10});
    return snmp;
  }

  test::ScopedEnv noNetware_{"PRINTSCOUT_MODULE_PATH", test::ModulePathWithoutNetware()};
};

TEST_F(InstallerRanges, AStoredListAddsItsPasses) {
  test::ScopedHome home;
  // The list names the range first and the broadcast second, but the passes start the other way
  // round: the order comes from the kind of pass, not from the text.
  test::WriteSettingsText(kSearchRangesValueName, "203.0.113.0/24, broadcast=203.0.112.255");
  ScriptedSnmp snmp = Network();
  const InstallerRunResult result = RunInstallerSearchWith(snmp, 127);
  ASSERT_EQ(snmp.passesStarted.size(), 3U);
  EXPECT_EQ(snmp.passesStarted[1].kind, PassKind::kDirectedBroadcast);
  EXPECT_EQ(snmp.passesStarted[2].kind, PassKind::kRemoteRange);
  // The directed broadcast and the range hear the same scripted printer.
  EXPECT_EQ(Reported(result),
            (std::vector<std::string>{"198.51.100.11", "203.0.113.20", "203.0.113.20"}));
}

TEST_F(InstallerRanges, AListThatDoesNotParseIsIgnoredWhole) {
  test::ScopedHome home;
  // The first part is a range the other tests accept, so the missing pass shows that one bad part,
  // here the /8, discards the good one too.
  test::WriteSettingsText(kSearchRangesValueName, "203.0.113.0/24, 10.0.0.0/8");
  ScriptedSnmp snmp = Network();
  const InstallerRunResult result = RunInstallerSearchWith(snmp, 127);
  ASSERT_EQ(snmp.passesStarted.size(), 1U);
  EXPECT_EQ(Reported(result), std::vector<std::string>{"198.51.100.11"});
}

TEST_F(InstallerRanges, ARunsOwnListReplacesTheStoredOne) {
  test::ScopedHome home;
  test::WriteSettingsText(kSearchRangesValueName, "broadcast=203.0.112.255");
  ScriptedSnmp snmp = Network();
  InstallerRunOptions options;
  options.remoteSearch = ParseRemoteSearchList("203.0.113.16/28").search;
  const InstallerRunResult result = RunInstallerSearchWith(snmp, 127, options);
  // One local pass and one range. Had the stored broadcast been added to the run's own list, there
  // would be three passes and the remote printer would be listed twice.
  ASSERT_EQ(snmp.passesStarted.size(), 2U);
  EXPECT_EQ(snmp.passesStarted[1].kind, PassKind::kRemoteRange);
  EXPECT_EQ(Reported(result), (std::vector<std::string>{"198.51.100.11", "203.0.113.20"}));
}

}  // namespace
}  // namespace ps
