// The discovery dialog's local network inspection over a scripted set of network facts, and
// its NetWare client check against the test module whose version each case chooses.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dialogs/discovery_dlg.h"
#include "discovery/fake_network.h"
#include "discovery/scoped_home.h"

namespace ps {
namespace {

using test::FakeNetwork;
using test::Interface;
using platform::InterfaceRecord;
using platform::IPv4Bytes;

// Each test builds its own dialog and hands it a pointer to network_. The dialog is a local of the
// test body, so it is destroyed before the fixture member it points to.
class LocalNetworkInspection : public ::testing::Test {
 protected:
  test::ScopedHome home_;
  // Keeps the NetWare module out of reach, so the client check made inside CheckInstalledProtocols
  // fails and IPX stays unavailable whatever addresses a test scripts.
  test::ScopedEnv noNetware_{"PRINTSCOUT_MODULE_PATH", test::ModulePathWithoutNetware()};
  FakeNetwork network_;
};

TEST_F(LocalNetworkInspection, HostNameOnLoopbackOnlyLeavesIPv4Unavailable) {
  // The second address would be usable, yet it must not rescue the result: the first one alone
  // decides. It is still stored as LocalAddress even though it is rejected.
  network_.hostAddresses = {{127, 0, 0, 1}, {198, 51, 100, 2}};
  CDseDiscoveryDlg dlg(nullptr, 127);
  dlg.State().SetNetworkInfo(&network_);
  dlg.State().CheckInstalledProtocols();
  EXPECT_EQ(dlg.State().Transports().IPv4Available, 0);
  EXPECT_EQ(dlg.State().Transports().LocalAddress, "127.0.0.1");  // the first address, whatever it is
  EXPECT_EQ(dlg.State().Transports().TcpIpAvailable, 0);
  EXPECT_EQ(dlg.State().Transports().IPv6Available, 0);
  EXPECT_EQ(dlg.State().Transports().IpxAvailable, 0);
}

TEST_F(LocalNetworkInspection, FirstHostAddressDecides) {
  struct Case {
    IPv4Bytes first;
    int available;
    const char* text;
  };
  for (const Case& c :
       {Case{{198, 51, 100, 7}, 1, "198.51.100.7"}, Case{{0, 0, 0, 0}, 0, "0.0.0.0"},
        // Only the exact texts count as no address.
        Case{{127, 0, 1, 1}, 1, "127.0.1.1"}, Case{{10, 200, 255, 254}, 1, "10.200.255.254"}}) {
    // Loopback in second place shows that a later address cannot take availability away from a
    // good first one.
    network_.hostAddresses = {c.first, {127, 0, 0, 1}};
    CDseDiscoveryDlg dlg(nullptr, 127);
    dlg.State().SetNetworkInfo(&network_);
    dlg.State().CheckInstalledProtocols();
    EXPECT_EQ(dlg.State().Transports().IPv4Available, c.available) << c.text;
    EXPECT_EQ(dlg.State().Transports().TcpIpAvailable, c.available) << c.text;
    EXPECT_EQ(dlg.State().Transports().LocalAddress, c.text);
  }
}

TEST_F(LocalNetworkInspection, NoProbeSocketOrNoHostNameMeansNoIPv4ButIPv6StillCounts) {
  network_.hostAddresses = {{198, 51, 100, 7}};
  network_.AddIPv6("2001:db8::5");
  // Variant 0 has a name and an address but no socket, variant 1 has a socket but no host name,
  // and variant 2 has both but an empty address list. Each must leave LocalAddress empty, unlike a
  // rejected address, which is recorded.
  for (int variant = 0; variant < 3; ++variant) {
    network_.socketOk = variant != 0;
    network_.hostName = variant == 1 ? std::nullopt : std::optional<std::string>("printhost");
    // Nothing refills the list afterwards, so this has to stay the last variant.
    if (variant == 2) network_.hostAddresses.clear();
    CDseDiscoveryDlg dlg(nullptr, 127);
    dlg.State().SetNetworkInfo(&network_);
    dlg.State().CheckInstalledProtocols();
    EXPECT_EQ(dlg.State().Transports().IPv4Available, 0) << variant;
    EXPECT_EQ(dlg.State().Transports().LocalAddress, "") << variant;
    EXPECT_EQ(dlg.State().Transports().IPv6Available, 1) << variant;
    // Either family is enough for TCP/IP: here IPv4 is 0 and IPv6 is 1.
    EXPECT_EQ(dlg.State().Transports().TcpIpAvailable, 1) << variant;
  }
}

TEST_F(LocalNetworkInspection, IPv6FiltersLoopbackFe80One4AndDottedForms) {
  struct Case {
    std::vector<std::pair<const char*, unsigned>> addresses;
    int available;
  };
  // One address that survives the filters is enough, wherever it stands in the list: "::1"
  // followed by "2001:db8::5" gives 1. "fe80::10" begins with the same characters as "fe80::1" but
  // has a "0" where the filter wants "%", so it counts.
  for (const Case& c : {
           Case{{{"::1", 0}, {"fe80::1", 1}}, 0},
           Case{{{"::ffff:198.51.100.9", 0}, {"::1.2.3.4", 0}}, 0},
           Case{{{"::1", 0}, {"2001:db8::5", 0}}, 1},
           Case{{{"fe80::1", 1}, {"fd00::2", 0}}, 1},
           // Only "fe80::1%" is the loopback pseudo-interface; another link-local counts.
           Case{{{"fe80::10", 1}}, 1},
           Case{{{"fe80::fc:ff:fe00:1", 1}}, 1},
           Case{{}, 0},
       }) {
    // The fake network is shared by all cases, so addresses left from the previous case would
    // otherwise add to this one.
    network_.ipv6.clear();
    for (auto [text, scope] : c.addresses) network_.AddIPv6(text, scope);
    CDseDiscoveryDlg dlg(nullptr, 127);
    dlg.State().SetNetworkInfo(&network_);
    dlg.State().CheckInstalledProtocols();
    EXPECT_EQ(dlg.State().Transports().IPv6Available, c.available) << c.addresses.size() << " addresses";
    EXPECT_EQ(dlg.State().Transports().TcpIpAvailable, c.available);
  }
}

TEST_F(LocalNetworkInspection, SubnetMaskIsFirstNonLoopbackNonZeroMask) {
  // The first record is skipped as loopback and the second for its zero mask, so the third
  // supplies 255.255.255.0. The fourth is also usable and shows that the search keeps the first
  // match, not the last.
  network_.interfaces = std::vector<InterfaceRecord>{
      Interface({127, 0, 0, 1}, {255, 0, 0, 0}, true),
      Interface({198, 51, 100, 2}, {0, 0, 0, 0}),
      Interface({198, 51, 101, 2}, {255, 255, 255, 0}),
      Interface({10, 0, 0, 2}, {255, 0, 0, 0}),
  };
  CDseDiscoveryDlg dlg(nullptr, 127);
  dlg.State().SetNetworkInfo(&network_);
  // The mask a new dialog holds before GetSubnetMask has run.
  EXPECT_EQ(dlg.State().Transports().SubnetMask, "0.0.0.0");
  dlg.State().GetSubnetMask();
  EXPECT_EQ(dlg.State().Transports().SubnetMask, "255.255.255.0");
}

TEST_F(LocalNetworkInspection, SubnetMaskLooksAtTwentyRecordsOnly) {
  // Twenty zero masks fill the whole window, which puts the only usable mask in 21st place.
  std::vector<InterfaceRecord> records(20, Interface({198, 51, 100, 2}, {0, 0, 0, 0}));
  records.push_back(Interface({10, 0, 0, 2}, {255, 255, 0, 0}));
  network_.interfaces = records;
  CDseDiscoveryDlg dlg(nullptr, 127);
  dlg.State().SetNetworkInfo(&network_);
  dlg.State().GetSubnetMask();
  EXPECT_EQ(network_.askedRecords, 20u);
  EXPECT_EQ(dlg.State().Transports().SubnetMask, "0.0.0.0");

  records.erase(records.begin());  // now the 20th record has the mask
  network_.interfaces = records;
  // The same dialog asks for the list again on each call, so it sees the shortened one: 19 zero
  // masks, then 255.255.0.0.
  dlg.State().GetSubnetMask();
  EXPECT_EQ(dlg.State().Transports().SubnetMask, "255.255.0.0");
}

TEST_F(LocalNetworkInspection, SubnetMaskUnchangedWithoutListOrUsableMask) {
  CDseDiscoveryDlg dlg(nullptr, 127);
  dlg.State().SetNetworkInfo(&network_);
  dlg.State().SetTransports({.SubnetMask = "255.255.255.128"});
  network_.interfaces = std::nullopt;
  dlg.State().GetSubnetMask();
  EXPECT_EQ(dlg.State().Transports().SubnetMask, "255.255.255.128");
  network_.interfaces = std::vector<InterfaceRecord>{
      Interface({127, 0, 0, 1}, {255, 0, 0, 0}, true), Interface({198, 51, 100, 2}, {0, 0, 0, 0})};
  dlg.State().GetSubnetMask();
  EXPECT_EQ(dlg.State().Transports().SubnetMask, "255.255.255.128");
  // A usable list, but no IPv4 datagram socket to ask it of.
  network_.interfaces =
      std::vector<InterfaceRecord>{Interface({198, 51, 100, 2}, {255, 255, 0, 0})};
  network_.socketOk = false;
  dlg.State().GetSubnetMask();
  EXPECT_EQ(dlg.State().Transports().SubnetMask, "255.255.255.128");
  // Only the socket changes here, which proves that it alone held back the mask in the call
  // before.
  network_.socketOk = true;
  dlg.State().GetSubnetMask();
  EXPECT_EQ(dlg.State().Transports().SubnetMask, "255.255.0.0");
}

// --- NetWare client ---

class NetwareClientCheck : public ::testing::Test {
 protected:
  test::ScopedHome home_;
  // Makes the test module loadable; the version it reports is set by each test through
  // PRINTSCOUT_TEST_NETWARE_VERSION.
  test::ScopedEnv modules_{"PRINTSCOUT_MODULE_PATH", test::ModulePathWithNetware("netware")};
  FakeNetwork network_;
};

TEST_F(NetwareClientCheck, VersionAgainstDefaultNTThresholds) {
  struct Case {
    const char* version;
    int passes;
  };
  // The minor number matters only when the majors are equal: 5.0 passes although 0 is below 60,
  // and 3.99 fails although 99 is above it. Parts compare as numbers, and a third part is ignored,
  // so 4.59.255 still fails.
  for (const Case& c :
       {Case{"4.60", 1}, Case{"4.59", 0}, Case{"5.0", 1}, Case{"3.99", 0}, Case{"4.255", 1},
        Case{"255.0", 1}, Case{"0.0", 0}, Case{"4.60.9", 1}, Case{"4.59.255", 0}}) {
    test::ScopedEnv version("PRINTSCOUT_TEST_NETWARE_VERSION", c.version);
    CDseDiscoveryDlg dlg(nullptr, 127);
    EXPECT_EQ(dlg.State().NetwareCheck().isWindowsNT, 1);
    EXPECT_EQ(dlg.State().NetwareCheck().requiredMajor, 4);
    EXPECT_EQ(dlg.State().NetwareCheck().requiredMinor, 60);
    EXPECT_EQ(dlg.State().CheckNetwareClient(), c.passes) << c.version;
    // A version that is too old is an ordinary negative answer, not a failed call.
    EXPECT_EQ(dlg.State().NetwareCheck().callFailed, 0);
  }
}

TEST_F(NetwareClientCheck, FailingVersionCallSetsNetwareCallFailed) {
  test::ScopedEnv version("PRINTSCOUT_TEST_NETWARE_VERSION", "fail");
  CDseDiscoveryDlg dlg(nullptr, 127);
  EXPECT_EQ(dlg.State().CheckNetwareClient(), 0);
  EXPECT_EQ(dlg.State().NetwareCheck().callFailed, 1);
}

TEST_F(NetwareClientCheck, ThresholdsComeFromTheCallersSettings) {
  // The thresholds must be written before the dialog is built, since they are already in its state
  // right after construction.
  test::WriteSettingsDword("MajorNetwareClientRequiredNT", 5);
  test::WriteSettingsDword("MinorNetwareClientRequiredNT", 2);
  // The majors match at 5, so the minor decides: 1 is below the required 2.
  test::ScopedEnv version("PRINTSCOUT_TEST_NETWARE_VERSION", "5.1");
  CDseDiscoveryDlg dlg(nullptr, 127);
  EXPECT_EQ(dlg.State().NetwareCheck().requiredMajor, 5);
  EXPECT_EQ(dlg.State().NetwareCheck().requiredMinor, 2);
  EXPECT_EQ(dlg.State().CheckNetwareClient(), 0);
  // Overrides the variable while the first guard is still alive. The same dialog now passes, so
  // the version is read anew on each check and not cached.
  test::ScopedEnv newer("PRINTSCOUT_TEST_NETWARE_VERSION", "5.2");
  EXPECT_EQ(dlg.State().CheckNetwareClient(), 1);

  // Caller 5 (caller type 1) reads its own settings key, which holds no thresholds.
  CDseDiscoveryDlg other(nullptr, 5);
  // With no thresholds under its key, this caller falls back to the defaults, 4 and 60.
  EXPECT_EQ(other.State().NetwareCheck().requiredMajor, 4);
  EXPECT_EQ(other.State().NetwareCheck().requiredMinor, 60);
}

TEST_F(NetwareClientCheck, IpxNeedsTheClientAndIPv4) {
  test::ScopedEnv version("PRINTSCOUT_TEST_NETWARE_VERSION", "4.60");
  network_.hostAddresses = {{198, 51, 100, 7}};
  {
    CDseDiscoveryDlg dlg(nullptr, 127);
    dlg.State().SetNetworkInfo(&network_);
    // The return value is the NetWare client check, not a count or a summary of the protocols
    // found.
    EXPECT_EQ(dlg.State().CheckInstalledProtocols(), 1);
    EXPECT_EQ(dlg.State().Transports().IpxAvailable, 1);
  }
  network_.hostAddresses = {{127, 0, 0, 1}};
  {
    CDseDiscoveryDlg dlg(nullptr, 127);
    dlg.State().SetNetworkInfo(&network_);
    EXPECT_EQ(dlg.State().CheckInstalledProtocols(), 1);  // the raw check result
    // The client still passes at 4.60, but the loopback address makes IPv4 unavailable, and that
    // alone turns IPX off.
    EXPECT_EQ(dlg.State().Transports().IpxAvailable, 0);
  }
}

TEST(NetwareClientModule, MissingModuleOrVersionEntryFailsWithoutCallFailure) {
  test::ScopedHome home;
  // One pass has no module to load, the other uses the one in the netware-no-version folder. In
  // both, no version call takes place, so callFailed stays 0; it is set only when the call is made
  // and fails.
  for (const char* folder : {"", "netware-no-version"}) {
    test::ScopedEnv modules("PRINTSCOUT_MODULE_PATH", *folder ? test::ModulePathWithNetware(folder)
                                                              : test::ModulePathWithoutNetware());
    CDseDiscoveryDlg dlg(nullptr, 127);
    EXPECT_EQ(dlg.State().CheckNetwareClient(), 0) << folder;
    EXPECT_EQ(dlg.State().NetwareCheck().callFailed, 0) << folder;
  }
}

}  // namespace
}  // namespace ps
