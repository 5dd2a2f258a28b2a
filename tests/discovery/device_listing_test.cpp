// The device listing over scripted SNMP: which passes its plan (PlanSearch for a device
// listing) gives it, what it reads from each identified printer, the answers it drops, and
// when it says a transport is done.
#include "discovery/device_listing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "discovery/caller_defaults.h"
#include "discovery/discovery_state.h"
#include "discovery/scripted_snmp.h"
#include "identify/controller_family.h"
#include "modules/cipher_library.h"
#include "snmpsettings/snmp_settings_test_support.h"  // tests/snmpsettings: ScratchHome

namespace ps {
namespace {

using test::ScriptedDevice;
using test::ScriptedObject;
using test::ScriptedSnmp;

// The prefix has no trailing dot, so each suffix below starts with one. A sysObjectID of P +
// ".14.1" is identified as Alder and P + ".17.1" as Cedar.
const std::string P = "1.3.6.1.4.1.271828.2.3";

// The tag goes into each text object, so a test can tell which object and which device a field was
// read from: tag "a" gives "Name a", "Location a", "Model a" and "SYS-a". The port is 9101 for all
// devices. An empty engineId leaves the engine ID object out instead of adding an empty one.
ScriptedDevice Printer(const std::string& sysObjectId, const std::string& tag,
                       const std::string& engineId) {
  ScriptedDevice device;
  // The first member is the object's BER type tag: 0x06 for an OBJECT IDENTIFIER, 0x04 for an
  // OCTET STRING and 0x02 for an INTEGER.
  device.objects["1.3.6.1.2.1.1.2.0"] = ScriptedObject{0x06, sysObjectId};
  device.objects["1.3.6.1.2.1.1.5.0"] = ScriptedObject{0x04, "SYS-" + tag};
  device.objects[P + ".50.1.2.3.1.2.1.1"] = ScriptedObject{0x04, "Name " + tag};
  device.objects[P + ".50.1.2.4.1.4.1.1"] = ScriptedObject{0x04, "Location " + tag};
  device.objects[P + ".50.1.6.1.2.1.1.7.1.1"] = ScriptedObject{0x02, "9101"};
  device.objects["1.3.6.1.2.1.25.3.2.1.3.1"] = ScriptedObject{0x04, "Model " + tag};
  if (!engineId.empty()) device.objects[kSnmpEngineIdOid] = ScriptedObject{0x04, engineId};
  return device;
}

// What the two callbacks reported, in the order of the calls. The devices are copies, so they stay
// usable after the DeviceListing is gone.
struct Listed {
  std::vector<ListedDevice> devices;
  std::vector<SearchTransport> done;
};

// The plan a device listing gets for the inputs, as the backend asks for it.
SearchPlan ListingPlan(DeviceListingInputs inputs = {}, int callerCode = 127) {
  // The state ends with this function, so the returned plan has to carry whatever the listing
  // needs. The default arguments leave the inputs unset and use caller code 127.
  DiscoveryState state(callerCode);
  state.SetListingInputs(std::move(inputs));
  state.PrepareSearch(SearchPurpose::kDeviceListing);
  return PlanSearch(state);
}

// Runs one listing to its end. The callbacks are set before Start() so that no report can be
// missed, and they write into a local that is declared before the listing and so outlives it.
Listed RunListing(ScriptedSnmp& snmp, SearchPlan plan) {
  Listed listed;
  DeviceListing listing(snmp, std::move(plan), QV7720ModelNames{});
  listing.onDevice = [&](const ListedDevice& d) { listed.devices.push_back(d); };
  listing.onTransportDone = [&](SearchTransport t) {
    // Checked inside the callback: the listing must not yet count as finished when it reports a
    // transport, not even the last one.
    EXPECT_FALSE(listing.Finished());
    listed.done.push_back(t);
  };
  listing.Start();
  snmp.RunUntilIdle();
  // This must hold for a plan without passes too; mode 3 without an ID file comes through here
  // with nothing to send.
  EXPECT_TRUE(listing.Finished());
  return listed;
}

class DeviceListingTest : public ::testing::Test {
 protected:
  // Clears a value that the environment of the test run might have set, so that each test starts
  // without one.
  void SetUp() override { unsetenv("PRINTSCOUT_OS_MAJOR"); }

  // An ID file made with the cipher library and the scratch home's key.
  std::string MakeIdFile() const {
    // The file lies under home_, so its path is good only while the fixture lives. EncryptIDFile
    // reports failure as 0; the expectation then fails, but the path is still returned.
    const std::string path = (home_.Root() / "listing.id").string();
    EXPECT_NE(CipherLibrary().EncryptIDFile(path.c_str(), "PGN", "operator", "auth-secret",
                                            "priv-secret", 1, 1),
              0);
    return path;
  }

  test::ScratchHome home_;
};

TEST_F(DeviceListingTest, ReadsEachIdentifiedPrinterAndDropsTheOthers) {
  ScriptedSnmp snmp;
  // Devices are keyed by the bare address, while the responders below carry the port as well, with
  // brackets around an IPv6 address.
  snmp.devices["198.51.100.11"] = Printer(P + ".14.1", "a", "E-A");       // Alder
  snmp.devices["198.51.100.12"] = Printer("1.3.6.1.4.1.9.1.1", "x", "");  // another vendor
  snmp.devices[test::ScriptedIPv6(11)] = Printer(P + ".14.1", "a", "E-A");
  snmp.responders[SearchTransport::IPv4] = {{"198.51.100.11/161", 100}, {"198.51.100.12/161", 120}};
  snmp.responders[SearchTransport::IPv6] = {{"[" + test::ScriptedIPv6(11) + "]/161", 150}};

  const Listed listed = RunListing(snmp, ListingPlan());
  // Three responders less the one whose sysObjectID is not under P. The IPv4 and IPv6 answers have
  // the same engine ID and are still listed separately: the listing does not merge a printer found
  // on both transports.
  ASSERT_EQ(listed.devices.size(), 2U);
  const ListedDevice& v4 = listed.devices[0];
  EXPECT_EQ(v4.transport, SearchTransport::IPv4);
  EXPECT_EQ(v4.snmpVersion, 1);
  EXPECT_EQ(v4.address, "198.51.100.11");
  EXPECT_EQ(v4.family, ControllerFamily::Alder);
  EXPECT_EQ(v4.identity.name, "Name a");
  EXPECT_EQ(v4.identity.systemName, "SYS-a");
  EXPECT_EQ(v4.identity.location, "Location a");
  EXPECT_EQ(v4.model, "Model a");
  EXPECT_EQ(v4.port, "9101");  // an INTEGER port object as text
  EXPECT_EQ(v4.engineId, "E-A");
  EXPECT_EQ(listed.devices[1].transport, SearchTransport::IPv6);
  EXPECT_EQ(listed.devices[1].engineId, "E-A");
  // Each transport once, both before the listing is finished.
  EXPECT_EQ(listed.done.size(), 2U);
}

TEST_F(DeviceListingTest, MissingObjectsLeaveTheirFieldsEmpty) {
  ScriptedSnmp snmp;
  // Three objects are missing here: the empty engineId keeps the engine ID out, and the two erase
  // calls remove the model and the port. The device must still be listed, as its sysObjectID
  // identifies it.
  ScriptedDevice bare = Printer(P + ".17.1", "c", "");
  bare.objects.erase("1.3.6.1.2.1.25.3.2.1.3.1");
  bare.objects.erase(P + ".50.1.6.1.2.1.1.7.1.1");
  // The object after the description column is no description.
  bare.objects["1.3.6.1.2.1.25.3.2.1.4.1"] = ScriptedObject{0x04, "not a description"};
  snmp.devices["198.51.100.13"] = bare;
  snmp.responders[SearchTransport::IPv4] = {{"198.51.100.13/161", 10}};

  const Listed listed = RunListing(snmp, ListingPlan());
  ASSERT_EQ(listed.devices.size(), 1U);
  EXPECT_EQ(listed.devices[0].family, ControllerFamily::Cedar);
  // A read that steps on to the next object finds "not a description" one column further. The
  // empty model shows that a text from outside the description column is refused.
  EXPECT_EQ(listed.devices[0].model, "");
  EXPECT_EQ(listed.devices[0].port, "");
  EXPECT_EQ(listed.devices[0].engineId, "");
}

TEST_F(DeviceListingTest, FamiliesNotSelectedAreDropped) {
  ScriptedSnmp snmp;
  snmp.devices["198.51.100.11"] = Printer(P + ".14.1", "a", "");
  snmp.devices["198.51.100.13"] = Printer(P + ".17.1", "c", "");
  snmp.responders[SearchTransport::IPv4] = {{"198.51.100.11/161", 10}, {"198.51.100.13/161", 20}};
  SearchPlan plan = ListingPlan();
  // Changed after the plan was made, so the listing itself has to apply plan.families to the
  // answers. Both printers answer, and only the one with P + ".17.1" is Cedar.
  plan.families = FamilySelection::Of({ControllerFamily::Cedar});
  const Listed listed = RunListing(snmp, std::move(plan));
  ASSERT_EQ(listed.devices.size(), 1U);
  EXPECT_EQ(listed.devices[0].address, "198.51.100.13");
}

TEST_F(DeviceListingTest, TheVersionModeAndCredentialsChooseThePasses) {
  struct Case {
    int mode;
    bool idFile;
    std::vector<int> selectors;  // of the passes sent, in order
  };
  // Each selector list covers IPv4 and then IPv6, so {1, 3, 1, 3} is versions 1 and 3 on the first
  // transport, then both on the second. Without an ID file, mode 13 falls back to version 1 and
  // mode 3 has nothing left to send. Mode 1 ignores an ID file.
  const Case cases[] = {
      {1, false, {1, 1}}, {13, false, {1, 1}},      {3, false, {}},
      {3, true, {3, 3}},  {13, true, {1, 3, 1, 3}}, {1, true, {1, 1}},
  };
  const std::string idFile = MakeIdFile();
  for (const Case& c : cases) {
    ScriptedSnmp snmp;
    DeviceListingInputs inputs;
    inputs.versionMode = c.mode;
    if (c.idFile) inputs.idFilePath = idFile;
    inputs.waitSeconds = 5;
    SearchPlan plan = ListingPlan(inputs);
    // Only mode 3 without an ID file expects no search. Its plan is still run below, which checks
    // that no pass is started.
    EXPECT_EQ(plan.searches, !c.selectors.empty()) << "mode " << c.mode;
    // Decrypted only where SNMPv3 runs.
    EXPECT_EQ(plan.Identification().idFileOk, c.idFile && c.mode != 1) << "mode " << c.mode;
    RunListing(snmp, std::move(plan));
    std::vector<int> selectors;
    // Read from what the scripted SNMP was asked to start, not from the plan, so this also covers
    // the way the listing works through its passes.
    for (const SearchPass& pass : snmp.passesStarted) {
      selectors.push_back(pass.versionSelector);
      EXPECT_EQ(pass.waitSeconds, 5);
      EXPECT_NE(pass.transport, SearchTransport::Ipx);
    }
    EXPECT_EQ(selectors, c.selectors) << "mode " << c.mode;
  }
}

TEST_F(DeviceListingTest, AnIdFileThatDoesNotDecryptSearchesWithoutSnmpV3) {
  const std::filesystem::path bad = home_.Root() / "bad.id";
  // The file exists and can be read, so it is the decryption that fails and not the opening.
  std::FILE* file = std::fopen(bad.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("not an ID file", file);
  std::fclose(file);
  DeviceListingInputs inputs;
  inputs.idFilePath = bad.string();
  const SearchPlan plan = ListingPlan(inputs);
  // The plan holds a credentials object even when decryption failed; its DecryptResult of 0 tells
  // the two cases apart.
  EXPECT_EQ(plan.credentials->DecryptResult, 0);
  ASSERT_EQ(plan.passes.size(), 2U);  // mode 13 searches as 1
  for (const SearchPass& pass : plan.passes) EXPECT_EQ(pass.versionSelector, 1);
}

TEST_F(DeviceListingTest, ThePlanListsEveryFamilyOrTheCallersAndEveryAnswer) {
  const SearchPlan all = ListingPlan();
  for (const FamilyTableRow& row : kFamilyTable) {
    EXPECT_TRUE(all.families.IsSelected(row.family)) << FamilyName(row.family);
  }
  // No address range was given, so an arbitrary address has to count as in range.
  EXPECT_TRUE(all.answers.IPv4InRange("203.0.113.9"));
  EXPECT_EQ(all.identifyTimeoutSeconds, 3);
  EXPECT_EQ(all.networkBound, std::chrono::seconds(3 + 3));

  // With the caller key: the caller code's default families, which never hold the agent
  // models.
  DeviceListingInputs inputs;
  inputs.callerFamilies = true;
  const int caller = 127;
  const SearchPlan callers = ListingPlan(inputs, caller);
  const FamilyFlags& defaults = CallerDefaultsOf(caller).Families;
  for (const FamilyTableRow& row : kFamilyTable) {
    // The defaults hold integer flags, and a value other than 0 counts as selected, so the flag is
    // turned into a bool before the comparison.
    EXPECT_EQ(callers.families.IsSelected(row.family), defaults.FlagOf(row.family) != 0)
        << FamilyName(row.family);
  }
  // The loop only compares the plan with the defaults and would pass if both held this family.
  // This line rules that out.
  EXPECT_FALSE(callers.families.IsSelected(ControllerFamily::QV7720));
}

TEST_F(DeviceListingTest, TheStartUpSearchesIPv4AndIPv6WithoutIpx) {
  DiscoveryState state(127);
  // No listing inputs are set here, so the settings checked below are what PrepareSearch gives by
  // itself for caller code 127.
  state.PrepareSearch(SearchPurpose::kDeviceListing);
  EXPECT_EQ(state.Transports().IpxAvailable, 0);
  EXPECT_EQ(state.Settings().IpxSearch, 0);
  EXPECT_EQ(state.Settings().TcpIpSearch, 1);
  EXPECT_EQ(state.Settings().IPv4Search, 1);
  EXPECT_EQ(state.Settings().IPv6Search, 1);
  const SearchPlan plan = PlanSearch(state);
  EXPECT_EQ(plan.purpose, SearchPurpose::kDeviceListing);
  // An ASSERT, because the next lines index the passes and must not run with fewer than two.
  ASSERT_EQ(plan.passes.size(), 2U);
  EXPECT_EQ(plan.passes[0].transport, SearchTransport::IPv4);
  EXPECT_EQ(plan.passes[1].transport, SearchTransport::IPv6);
}

}  // namespace
}  // namespace ps
