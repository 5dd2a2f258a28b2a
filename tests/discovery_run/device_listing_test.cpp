// The device listing over scripted SNMP: which passes it sends, what it reads from each
// identified printer, the answers it drops, and when it says a transport is done.
#include "discovery/device_listing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "installer/scripted_snmp.h"

namespace ps {
namespace {

using test::ScriptedDevice;
using test::ScriptedObject;
using test::ScriptedSnmp;

// Prefix of the printers' system object identifiers and of their name, location and port objects.
// The digits added to it choose the family: P.14.1 is listed as Alder, P.17.1 as Cedar.
const std::string P = "1.3.6.1.4.1.271828.2.3";

// Builds a printer whose texts all carry the tag, so a value read from the wrong device or object
// shows in the comparison. With an empty engineId the engine ID object is left out altogether, not
// stored as an empty text.
ScriptedDevice Printer(const std::string& sysObjectId, const std::string& tag,
                       const std::string& engineId) {
  ScriptedDevice device;
  // The first member is the ASN.1 type of the answer: 0x06 object identifier, 0x04 octet string,
  // 0x02 integer.
  device.objects["1.3.6.1.2.1.1.2.0"] = ScriptedObject{0x06, sysObjectId};
  device.objects["1.3.6.1.2.1.1.5.0"] = ScriptedObject{0x04, "SYS-" + tag};
  device.objects[P + ".50.1.2.3.1.2.1.1"] = ScriptedObject{0x04, "Name " + tag};
  device.objects[P + ".50.1.2.4.1.4.1.1"] = ScriptedObject{0x04, "Location " + tag};
  device.objects[P + ".50.1.6.1.2.1.1.7.1.1"] = ScriptedObject{0x02, "9101"};
  device.objects["1.3.6.1.2.1.25.3.2.1.3.1"] = ScriptedObject{0x04, "Model " + tag};
  if (!engineId.empty()) device.objects[kSnmpEngineIdOid] = ScriptedObject{0x04, engineId};
  return device;
}

// What the two callbacks reported, in the order of the calls.
struct Listed {
  std::vector<ListedDevice> devices;
  std::vector<SearchTransport> done;
};

// Runs one listing to its end. The callbacks are set before Start so that no report is missed, and
// they write into the local result by reference, which is declared first and so outlives the
// listing.
Listed RunListing(ScriptedSnmp& snmp, DeviceListingRequest request) {
  Listed listed;
  DeviceListing listing(snmp, std::move(request));
  listing.onDevice = [&](const ListedDevice& d) { listed.devices.push_back(d); };
  listing.onTransportDone = [&](SearchTransport t) {
    // Holds for the last transport too: its report comes while the listing still counts as
    // unfinished.
    EXPECT_FALSE(listing.Finished());
    listed.done.push_back(t);
  };
  listing.Start();
  snmp.RunUntilIdle();
  // Nothing is left to run here, so a listing still unfinished would wait for ever.
  EXPECT_TRUE(listing.Finished());
  return listed;
}

class DeviceListingTest : public ::testing::Test {
 protected:
  // Each test starts without a value inherited from the shell.
  void SetUp() override { unsetenv("PRINTSCOUT_OS_MAJOR"); }
};

TEST_F(DeviceListingTest, ReadsEachIdentifiedPrinterAndDropsTheOthers) {
  ScriptedSnmp snmp;
  snmp.devices["198.51.100.11"] = Printer(P + ".14.1", "a", "E-A");       // Alder
  snmp.devices["198.51.100.12"] = Printer("1.3.6.1.4.1.9.1.1", "x", "");  // another vendor
  // The same printer again under an IPv6 address, with the same engine ID. Both entries are
  // expected: the listing does not merge them.
  snmp.devices[test::ScriptedIPv6(11)] = Printer(P + ".14.1", "a", "E-A");
  snmp.responders[SearchTransport::IPv4] = {{"198.51.100.11/161", 100}, {"198.51.100.12/161", 120}};
  snmp.responders[SearchTransport::IPv6] = {{"[" + test::ScriptedIPv6(11) + "]/161", 150}};

  const Listed listed = RunListing(snmp, DeviceListingRequest{});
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
  ScriptedDevice bare = Printer(P + ".17.1", "c", "");
  bare.objects.erase("1.3.6.1.2.1.25.3.2.1.3.1");
  bare.objects.erase(P + ".50.1.6.1.2.1.1.7.1.1");
  // The object after the description column is no description.
  bare.objects["1.3.6.1.2.1.25.3.2.1.4.1"] = ScriptedObject{0x04, "not a description"};
  snmp.devices["198.51.100.13"] = bare;
  snmp.responders[SearchTransport::IPv4] = {{"198.51.100.13/161", 10}};

  const Listed listed = RunListing(snmp, DeviceListingRequest{});
  // Missing objects do not drop a printer, since its system object identifier still gives the
  // family.
  ASSERT_EQ(listed.devices.size(), 1U);
  EXPECT_EQ(listed.devices[0].family, ControllerFamily::Cedar);
  // Stays empty although the device holds a text at the next object, ...2.1.4.1: a read that runs
  // past the column must not supply the model.
  EXPECT_EQ(listed.devices[0].model, "");
  EXPECT_EQ(listed.devices[0].port, "");
  EXPECT_EQ(listed.devices[0].engineId, "");
}

TEST_F(DeviceListingTest, FamiliesNotSelectedAreDropped) {
  ScriptedSnmp snmp;
  snmp.devices["198.51.100.11"] = Printer(P + ".14.1", "a", "");
  snmp.devices["198.51.100.13"] = Printer(P + ".17.1", "c", "");
  snmp.responders[SearchTransport::IPv4] = {{"198.51.100.11/161", 10}, {"198.51.100.13/161", 20}};
  DeviceListingRequest request;
  // Both printers answer and are identified; only P.17.1, a Cedar, passes the selection.
  request.families = FamilySelection::Of({ControllerFamily::Cedar});
  const Listed listed = RunListing(snmp, request);
  ASSERT_EQ(listed.devices.size(), 1U);
  EXPECT_EQ(listed.devices[0].address, "198.51.100.13");
}

TEST_F(DeviceListingTest, TheVersionModeAndCredentialsChooseThePasses) {
  struct Case {
    int mode;
    bool credentials;
    std::vector<int> selectors;  // of the passes sent, in order
  };
  // Without credentials, mode 13 keeps only its version 1 passes and mode 3 sends nothing. With
  // them, mode 13 alternates 1, 3, 1, 3, not 1, 1, 3, 3.
  const Case cases[] = {
      {1, false, {1, 1}}, {13, false, {1, 1}},      {3, false, {}},
      {3, true, {3, 3}},  {13, true, {1, 3, 1, 3}},
  };
  for (const Case& c : cases) {
    // A new script for each case, because passesStarted would otherwise still hold the passes of
    // the case before.
    ScriptedSnmp snmp;
    DeviceListingRequest request;
    request.versionMode = c.mode;
    // Only this flag is set, with no user name or password: it alone decides whether version 3
    // passes are sent.
    request.credentials.idFileOk = c.credentials;
    request.waitSeconds = 5;
    // RunListing also checks that the listing finishes, which matters for mode 3 without
    // credentials, where no pass exists to end it.
    RunListing(snmp, request);
    std::vector<int> selectors;
    for (const SearchPass& pass : snmp.passesStarted) {
      selectors.push_back(pass.versionSelector);
      EXPECT_EQ(pass.waitSeconds, 5);
      EXPECT_NE(pass.transport, SearchTransport::Ipx);
    }
    EXPECT_EQ(selectors, c.selectors) << "mode " << c.mode;
  }
}

}  // namespace
}  // namespace ps
