// The Manual Selection dialog on the scripted host: which address kinds start enabled for
// each set of transports and system version, the radio buttons, Cancel's ID-file rollback,
// and OK's checks in their order (name, IPX, IPv4, IPv6) with the message, the edit left
// cleared or selected, and the address handed back. Includes the two entries that would
// otherwise end the dialog without an address.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "caller/module_state.h"
#include "dialogs/manual_selection_dlg.h"
#include "discovery/handover_test_support.h"
#include "discovery/fake_network.h"
#include "modules/string_ids.h"
#include "platform/platform_test_support.h"
#include "snmpsettings/snmp_settings_store.h"
#include "ui/dialog_ids/dlg102.h"
#include "ui/dialog_ids/dlg3002.h"
#include "ui_support/scripted_host_gtest.h"

namespace ps {
namespace {

namespace pf = ps::platform;
using pf::UINT;
using namespace ps::ids::dlg102;
using pf::testing::ScopedEnv;

// The Cancel test builds its settings store with this same code, so that it looks at the ID files
// the dialog itself works on.
constexpr int kCaller = 129;

// The values copied into the dialog's Available fields before it opens. A field left out of an
// initializer is 0, so each constant below names only what is present.
struct Transports {
  int ipx = 0;
  int tcpIp = 0;
  int ipv4 = 0;
  int ipv6 = 0;
};
constexpr Transports kIpxOnly{.ipx = 1};
constexpr Transports kIPv4AndIPv6{.tcpIp = 1, .ipv4 = 1, .ipv6 = 1};
constexpr Transports kIPv6Only{.tcpIp = 1, .ipv6 = 1};
constexpr Transports kAll{.ipx = 1, .tcpIp = 1, .ipv4 = 1, .ipv6 = 1};

// Members are built in the order they are declared and destroyed in reverse. The scratch home and
// the version override are thus in place before the host and dlg_ exist, and they outlast both.
class ManualSelectionDialog : public ::testing::Test {
 protected:
  // The caller code is a global, set here so that it holds before any test opens a dialog.
  ManualSelectionDialog() { CurrentCallerCode = kCaller; }

  // Opens dlg_ with the given transports and returns DoModal's result. Available must be filled
  // first, because the controls that start enabled depend on it. The script runs inside DoModal
  // and has to close the dialog itself.
  int Run(const Transports& transports, std::function<void()> script) {
    dlg_.Available.IpxAvailable = transports.ipx;
    dlg_.Available.TcpIpAvailable = transports.tcpIp;
    dlg_.Available.IPv4Available = transports.ipv4;
    dlg_.Available.IPv6Available = transports.ipv6;
    host_.ExpectDialog(CManualSelectionDlg::kTemplateId, std::move(script));
    return dlg_.DoModal();
  }

  // Call this before the click that brings up the message, since the box is answered with IDOK
  // while that click is still being handled.
  void ExpectError(UINT nStringId) {
    host_.ExpectMessageBox(test::Text(nStringId), pf::IDOK, test::Text(ids::kErrorCaption),
                           pf::MB_ICONSTOP);
  }

  // The interfaces a zone may name: lo (1) and eth0 (2).
  static test::FakeNetwork TwoInterfaces() {
    test::FakeNetwork network;
    // The index matters as well as the name: a zone of "%2" is handed back as "%eth0", while "%3"
    // matches nothing and is refused.
    network.names = {{1, "lo"}, {2, "eth0"}};
    return network;
  }

  test::ScratchHome home_;
  // Held in an optional so that a test can replace the system version partway through. Most tests
  // run with version 10, where IPv6 is offered.
  std::optional<ScopedEnv> osMajor_{std::in_place, "PRINTSCOUT_OS_MAJOR", "10"};
  ui::GTestScriptedHost host_;
  // Dialogs are given a pointer to this object. As a fixture member it outlives the dialogs that
  // the tests create locally.
  test::FakeNetwork network_ = TwoInterfaces();
  CManualSelectionDlg dlg_;
};

// The controls OnInitDialog leaves enabled, and the radio button it checks.
struct StartCase {
  const char* what;
  Transports transports;
  const char* osMajor;
  // The two lists name the controls worth checking and need not cover the whole template. The
  // "IPv6 only" case, for example, checks just the network edit among the IPX controls.
  std::vector<int> enabled;
  std::vector<int> disabled;
  int checked;  // 0: neither radio button
  // The expected mode fields, which go with the radio button: 1 for the chosen kind and 0 for the
  // other. Both are 0 when neither button is checked.
  int ipv4Mode;
  int ipv6Mode;
};

TEST_F(ManualSelectionDialog, StartsWithTheAddressKindsItsTransportsAllow) {
  // With IPv4 and IPv6 both present, IPv4 is chosen first: the IPv6 radio button is enabled, but
  // its edit and label stay disabled until it is clicked. Version 5 takes IPv6 away, so "IPv6
  // only" there leaves every listed control disabled and no button checked, while "IPv4 and IPv6"
  // keeps just its IPv4 half.
  const StartCase cases[] = {
      {"IPX only",
       kIpxOnly,
       "10",
       {IDC_IPX_NETWORK, IDC_IPX_NODE, IDC_IPX_LABEL},
       {IDC_USE_IPV4, IDC_IPV4_ADDRESS, IDC_IPV4_LABEL, IDC_USE_IPV6, IDC_IPV6_ADDRESS,
        IDC_IPV6_LABEL},
       0,
       0,
       0},
      {"IPv4 and IPv6",
       kIPv4AndIPv6,
       "10",
       {IDC_USE_IPV4, IDC_IPV4_ADDRESS, IDC_IPV4_LABEL, IDC_USE_IPV6},
       {IDC_IPV6_ADDRESS, IDC_IPV6_LABEL, IDC_IPX_NETWORK, IDC_IPX_NODE, IDC_IPX_LABEL,
        IDC_IPX_SEPARATOR},
       IDC_USE_IPV4,
       1,
       0},
      {"IPv6 only",
       kIPv6Only,
       "10",
       {IDC_USE_IPV6, IDC_IPV6_ADDRESS, IDC_IPV6_LABEL},
       {IDC_USE_IPV4, IDC_IPV4_ADDRESS, IDC_IPV4_LABEL, IDC_IPX_NETWORK},
       IDC_USE_IPV6,
       0,
       1},
      {"IPv6 only on a system of version 5",
       kIPv6Only,
       "5",
       {},
       {IDC_USE_IPV4, IDC_IPV4_ADDRESS, IDC_USE_IPV6, IDC_IPV6_ADDRESS, IDC_IPX_NETWORK},
       0,
       0,
       0},
      {"IPv4 and IPv6 on a system of version 5",
       kIPv4AndIPv6,
       "5",
       {IDC_USE_IPV4, IDC_IPV4_ADDRESS},
       {IDC_USE_IPV6, IDC_IPV6_ADDRESS},
       IDC_USE_IPV4,
       1,
       0},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The old override ends before the next one begins, so two of them never hold the same
    // variable at once. The version must be set before the dialog opens, as it decides whether
    // IPv6 is offered.
    osMajor_.reset();
    osMajor_.emplace("PRINTSCOUT_OS_MAJOR", c.osMajor);
    CManualSelectionDlg dlg;
    dlg.Available.IpxAvailable = c.transports.ipx;
    dlg.Available.TcpIpAvailable = c.transports.tcpIp;
    dlg.Available.IPv4Available = c.transports.ipv4;
    dlg.Available.IPv6Available = c.transports.ipv6;
    host_.ExpectDialog(CManualSelectionDlg::kTemplateId, [&] {
      for (int id : c.enabled) EXPECT_TRUE(host_.IsEnabled(id)) << id;
      for (int id : c.disabled) EXPECT_FALSE(host_.IsEnabled(id)) << id;
      // Comparing both buttons with the one expected value also covers 0, where both comparisons
      // are false and neither button may be checked.
      EXPECT_EQ(host_.IsChecked(IDC_USE_IPV4), c.checked == IDC_USE_IPV4);
      EXPECT_EQ(host_.IsChecked(IDC_USE_IPV6), c.checked == IDC_USE_IPV6);
      EXPECT_EQ(dlg.IPv4Mode, c.ipv4Mode);
      EXPECT_EQ(dlg.IPv6Mode, c.ipv6Mode);
      // The control shows this value in every case, even when it is disabled. OK refuses it with
      // kBroadcastIPv4Address if it is left unchanged while IPv4 is chosen.
      EXPECT_EQ(host_.Text(IDC_IPV4_ADDRESS), "255.255.255.255");
      host_.Click(pf::IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), pf::IDCANCEL);
  }
}

TEST_F(ManualSelectionDialog, ShowsTheLanguageTextsAndTheSnmpSettingsButtonOnlyWhenAsked) {
  for (unsigned char show : {0, 1}) {
    // The flag is a global read when the dialog opens, so it is set first and a new dialog is made
    // for each value.
    ShowSnmpSettingsButton = show;
    CManualSelectionDlg dlg;
    host_.ExpectDialog(CManualSelectionDlg::kTemplateId, [&] {
      EXPECT_EQ(host_.IsVisible(IDC_SNMP_SETTINGS), show != 0);
      EXPECT_EQ(dlg.GetWindowText(), test::Text(ids::kManualSelectionCaption));
      EXPECT_EQ(host_.Text(IDC_IPX_LABEL), test::Text(ids::kIpxAddressLabel));
      EXPECT_EQ(host_.Text(IDC_USE_IPV6), test::Text(ids::kIPv6Label));
      host_.Click(pf::IDCANCEL);
    });
    dlg.DoModal();
  }
  // The flag outlives the fixture, so it is put back to 0 to keep the button hidden in later
  // tests.
  ShowSnmpSettingsButton = 0;
}

TEST_F(ManualSelectionDialog, SnmpSettingsOpensTheSettingsDialogWithoutTheCombinedVersion) {
  ShowSnmpSettingsButton = 1;
  Run(kIPv4AndIPv6, [&] {
    // The inner dialog is expected from within the outer dialog's script, before the click that
    // opens it. Its own script runs and closes it while that click is being handled.
    host_.ExpectDialog(ids::dlg3002::kTemplateId, [&] {
      EXPECT_FALSE(host_.IsEnabled(ids::dlg3002::IDC_VERSION_BOTH));
      host_.Click(pf::IDCANCEL);
    });
    // A failed ASSERT inside the lambda leaves only the lambda, so the reset of
    // ShowSnmpSettingsButton after Run is still reached.
    ASSERT_TRUE(host_.Click(IDC_SNMP_SETTINGS));
    // Once the settings dialog has been cancelled, the Manual Selection dialog is the active one
    // again and still open.
    EXPECT_EQ(host_.ActiveDialog(), &dlg_);  // the result changes nothing here
    host_.Click(pf::IDCANCEL);
  });
  ShowSnmpSettingsButton = 0;
}

TEST_F(ManualSelectionDialog, TheRadioButtonsSwitchBetweenTheAddressKinds) {
  Run(kIPv4AndIPv6, [&] {
    // IPv4 is the starting choice for these transports, so IPv6 is clicked first to make a real
    // change. The second click then shows that the switch also works in the other direction.
    ASSERT_TRUE(host_.Click(IDC_USE_IPV6));
    EXPECT_EQ(dlg_.IPv6Mode, 1);
    EXPECT_EQ(dlg_.IPv4Mode, 0);
    EXPECT_FALSE(host_.IsEnabled(IDC_IPV4_ADDRESS));
    EXPECT_FALSE(host_.IsEnabled(IDC_IPV4_LABEL));
    EXPECT_TRUE(host_.IsEnabled(IDC_IPV6_ADDRESS));
    EXPECT_TRUE(host_.IsEnabled(IDC_IPV6_LABEL));
    ASSERT_TRUE(host_.Click(IDC_USE_IPV4));
    EXPECT_EQ(dlg_.IPv4Mode, 1);
    EXPECT_EQ(dlg_.IPv6Mode, 0);
    EXPECT_TRUE(host_.IsEnabled(IDC_IPV4_ADDRESS));
    EXPECT_FALSE(host_.IsEnabled(IDC_IPV6_ADDRESS));
    host_.Click(pf::IDCANCEL);
  });
}

TEST_F(ManualSelectionDialog, TheEditsTakeNoMoreThanTheirLimits) {
  Run(kAll, [&] {
    // At 80 characters the text is longer than the largest limit checked, 64, so each edit has to
    // cut it.
    const std::string longText(80, 'a');
    host_.Type(IDC_NAME, longText);
    host_.Type(IDC_LOCATION, longText);
    host_.Type(IDC_IPX_NETWORK, longText);
    host_.Type(IDC_IPX_NODE, longText);
    // IPv4 is chosen at the start and the IPv6 edit is disabled, so the radio button has to be
    // clicked before typing there.
    host_.Click(IDC_USE_IPV6);
    host_.Type(IDC_IPV6_ADDRESS, longText);
    EXPECT_EQ(host_.Text(IDC_NAME).size(), 32u);
    EXPECT_EQ(host_.Text(IDC_LOCATION).size(), 64u);
    // These limits are the exact lengths OK asks for: 8 hex digits for a 4-byte IPX network and 12
    // for a 6-byte node. An IPX entry typed by hand can therefore be too short but not too long.
    EXPECT_EQ(host_.Text(IDC_IPX_NETWORK).size(), 8u);
    EXPECT_EQ(host_.Text(IDC_IPX_NODE).size(), 12u);
    // The longest address: the full form with a dotted tail (45) and "%" with an interface
    // name of up to 15 characters.
    EXPECT_EQ(host_.Text(IDC_IPV6_ADDRESS).size(), 61u);
    host_.Click(pf::IDCANCEL);
  });
}

// The two files are given different contents before the dialog opens, so the last comparison can
// hold only if Cancel put the last selected file's text into the working file. Address must stay
// empty, because nothing was accepted.
TEST_F(ManualSelectionDialog, CancelRollsTheWorkingIdFileBack) {
  const CSnmpSettingsStore store(kCaller);
  test::WriteFile(store.WorkingIdFile(), "changed in the SNMP settings");
  test::WriteFile(store.LastSelectedIdFile(), "last selected");
  EXPECT_EQ(Run(kAll, [&] { host_.Click(pf::IDCANCEL); }), pf::IDCANCEL);
  EXPECT_EQ(test::ReadFile(store.WorkingIdFile()), "last selected");
  EXPECT_EQ(dlg_.Address, "");
}

// One OK: what is typed, and either the message with the edit it leaves cleared or selected
// (the dialog stays open), or the address handed back.
struct OkCase {
  const char* what;
  Transports transports;
  // A usable name by default, because the name is checked first and a missing one would hide the
  // address check a case is about.
  std::string name = "Front desk";
  // When unset, nothing is typed and the control keeps its starting value of 255.255.255.255.
  std::optional<std::string> ipv4;  // typed into the IPv4 control
  // Unset and empty differ: an empty string still chooses IPv6 and types nothing into its edit,
  // which is the "empty IPv6" case.
  std::optional<std::string> ipv6;  // typed after choosing IPv6 (when it is not chosen)
  // For the two IPX parts an empty string means that the edit is not touched.
  std::string ipxNetwork;
  std::string ipxNode;
  UINT message = 0;       // 0: accepted
  int focusId = 0;        // the control given the focus after the message
  // Empty by default, which is what a cleared name or IPX edit must show. The IPv6 cases with text
  // repeat what was typed, since that edit keeps it. It is not compared for the IPv4 control.
  std::string editAfter;  // the text left in focusId when it is an edit
  std::string address;    // when accepted
};

// Runs each entry through a dialog of its own. The blank-name cases offer all transports and leave
// the IPv4 control at its refused starting value, so getting the name message proves that the name
// is checked before the address. A name of three spaces counts as missing, like an empty one.
TEST_F(ManualSelectionDialog, OkChecksTheEntryInOrder) {
  const OkCase cases[] = {
      // The name.
      {.what = "blank name",
       .transports = kAll,
       .name = "   ",
       .message = ids::kNameMissing,
       .focusId = IDC_NAME},
      {.what = "empty name",
       .transports = kAll,
       .name = "",
       .message = ids::kNameMissing,
       .focusId = IDC_NAME},
      // IPX: every check, in order; the failing edit is emptied.
      {.what = "IPX only, edits empty",
       .transports = kIpxOnly,
       .message = ids::kIpxNetworkLength,
       .focusId = IDC_IPX_NETWORK},
      {.what = "IPX address",
       .transports = kIpxOnly,
       .ipxNetwork = "0000000A",
       .ipxNode = "00001b2c3d4e",
       .address = "0000000A:00001b2c3d4e"},
      {.what = "network with a bad character",
       .transports = kIpxOnly,
       .ipxNetwork = "0000000G",
       .ipxNode = "00001b2c3d4e",
       .message = ids::kIpxNetworkInvalid,
       .focusId = IDC_IPX_NETWORK},
      {.what = "network with a tab",
       .transports = kIpxOnly,
       .ipxNetwork = "0000000\t",
       .ipxNode = "00001b2c3d4e",
       .message = ids::kIpxNetworkInvalid,
       .focusId = IDC_IPX_NETWORK},
      {.what = "7-digit network",
       .transports = kIpxOnly,
       .ipxNetwork = "000000A",
       .ipxNode = "00001b2c3d4e",
       .message = ids::kIpxNetworkLength,
       .focusId = IDC_IPX_NETWORK},
      {.what = "network with a space",
       .transports = kIpxOnly,
       .ipxNetwork = "0000 00A",
       .ipxNode = "00001b2c3d4e",
       .message = ids::kIpxNetworkSpace,
       .focusId = IDC_IPX_NETWORK},
      {.what = "zero network",
       .transports = kIpxOnly,
       .ipxNetwork = "00000000",
       .ipxNode = "00001b2c3d4e",
       .message = ids::kIpxNetworkInvalid,
       .focusId = IDC_IPX_NETWORK},
      {.what = "node with a bad character",
       .transports = kIpxOnly,
       .ipxNetwork = "0000000A",
       .ipxNode = "00001b2c3d4x",
       .message = ids::kIpxNodeInvalid,
       .focusId = IDC_IPX_NODE},
      {.what = "short node",
       .transports = kIpxOnly,
       .ipxNetwork = "0000000A",
       .ipxNode = "1b2c3d4e",
       .message = ids::kIpxNodeLength,
       .focusId = IDC_IPX_NODE},
      {.what = "node with a space",
       .transports = kIpxOnly,
       .ipxNetwork = "0000000A",
       .ipxNode = "00001b2c d4e",
       .message = ids::kIpxNodeSpace,
       .focusId = IDC_IPX_NODE},
      {.what = "zero node",
       .transports = kIpxOnly,
       .ipxNetwork = "0000000A",
       .ipxNode = "000000000000",
       .message = ids::kIpxNodeInvalid,
       .focusId = IDC_IPX_NODE},
      {.what = "IPX typed while IPv4 is chosen",
       .transports = kAll,
       .ipv4 = "10.1.2.3",
       .ipxNetwork = "0000000A",
       .ipxNode = "00001b2c3d4e",
       .address = "0000000A:00001b2c3d4e"},
      // IPv4: the control keeps its value, and has the focus.
      {.what = "IPv4 left at 255.255.255.255",
       .transports = kIPv4AndIPv6,
       .message = ids::kBroadcastIPv4Address,
       .focusId = IDC_IPV4_ADDRESS},
      {.what = "IPv4 0.0.0.0",
       .transports = kIPv4AndIPv6,
       .ipv4 = "0.0.0.0",
       .message = ids::kZeroIPv4Address,
       .focusId = IDC_IPV4_ADDRESS},
      {.what = "IPv4 address",
       .transports = kIPv4AndIPv6,
       .ipv4 = "192.168.1.20",
       .address = "192.168.1.20"},
      {.what = "IPv4 beginning with 0",
       .transports = kIPv4AndIPv6,
       .ipv4 = "0.0.0.1",
       .address = "0.0.0.1"},
      {.what = "IPv4 beginning with 255",
       .transports = kIPv4AndIPv6,
       .ipv4 = "255.255.255.254",
       .address = "255.255.255.254"},
      // IPv6: the edit keeps its text, selected.
      {.what = "full IPv6",
       .transports = kIPv4AndIPv6,
       .ipv6 = "2001:0DB8:0000:0000:0000:0000:0000:0001",
       .address = "2001:db8::1"},
      {.what = "IPv6 loopback", .transports = kIPv6Only, .ipv6 = "::1", .address = "::1"},
      {.what = "unspecified IPv6",
       .transports = kIPv6Only,
       .ipv6 = "::",
       .message = ids::kIPv6RangeMissing,
       .focusId = IDC_IPV6_ADDRESS,
       .editAfter = "::"},
      {.what = "IPv6 with a space",
       .transports = kIPv6Only,
       .ipv6 = "2001:db8::1 2",
       .message = ids::kInvalidIPv6Address,
       .focusId = IDC_IPV6_ADDRESS,
       .editAfter = "2001:db8::1 2"},
      {.what = "IPv6 with a leading space",
       .transports = kIPv6Only,
       .ipv6 = " 2001:db8::1",
       .message = ids::kInvalidIPv6Address,
       .focusId = IDC_IPV6_ADDRESS,
       .editAfter = " 2001:db8::1"},
      {.what = "all-ones IPv6",
       .transports = kIPv6Only,
       .ipv6 = "ffff:FFFF:ffff:ffff:ffff:ffff:ffff:ffff",
       .message = ids::kInvalidIPv6Address,
       .focusId = IDC_IPV6_ADDRESS,
       .editAfter = "ffff:FFFF:ffff:ffff:ffff:ffff:ffff:ffff"},
      {.what = "empty IPv6",
       .transports = kIPv6Only,
       .ipv6 = "",
       .message = ids::kInvalidIPv6Address,
       .focusId = IDC_IPV6_ADDRESS},
      {.what = "IPv6 group of five digits",
       .transports = kIPv6Only,
       .ipv6 = "12345::1",
       .message = ids::kInvalidIPv6Address,
       .focusId = IDC_IPV6_ADDRESS,
       .editAfter = "12345::1"},
      // An IPv4-mapped address written with its dotted tail.
      {.what = "IPv6 with a dotted tail",
       .transports = kIPv6Only,
       .ipv6 = "::ffff:10.1.2.3",
       .address = "::ffff:a01:203"},
      {.what = "IPv6 with a zero dotted tail",
       .transports = kIPv6Only,
       .ipv6 = "64:ff9b::0.0.0.0",
       .address = "64:ff9b::"},
      {.what = "full form with a dotted tail, 43 characters",
       .transports = kIPv6Only,
       .ipv6 = "0000:0000:0000:0000:0000:ffff:192.168.1.200",
       .address = "::ffff:c0a8:1c8"},
      {.what = "full form with a dotted tail, 45 characters",
       .transports = kIPv6Only,
       .ipv6 = "0000:0000:0000:0000:0000:FFFF:192.168.100.200",
       .address = "::ffff:c0a8:64c8"},
      {.what = "full form with a dotted tail of 18 bytes",
       .transports = kIPv6Only,
       .ipv6 = "0000:0000:0000:0000:0000:0000:ffff:192.168.1.2",
       .message = ids::kInvalidIPv6Address,
       .focusId = IDC_IPV6_ADDRESS,
       .editAfter = "0000:0000:0000:0000:0000:0000:ffff:192.168.1.2"},
      // Link-local addresses and the interface they are reached through.
      {.what = "link-local with an interface",
       .transports = kIPv6Only,
       .ipv6 = "fe80::1%eth0",
       .address = "fe80::1%eth0"},
      {.what = "link-local in full form with an interface",
       .transports = kIPv6Only,
       .ipv6 = "FE80:0000:0000:0000:1808:F7FF:FED8:A3E5%eth0",
       .address = "fe80::1808:f7ff:fed8:a3e5%eth0"},
      {.what = "link-local with an interface index",
       .transports = kIPv6Only,
       .ipv6 = "fe80::1%2",
       .address = "fe80::1%eth0"},
      {.what = "link-local without an interface",
       .transports = kIPv6Only,
       .ipv6 = "fe80::1",
       .message = ids::kLinkLocalNeedsInterface,
       .focusId = IDC_IPV6_ADDRESS,
       .editAfter = "fe80::1"},
      {.what = "link-local at the top of fe80::/10 without an interface",
       .transports = kIPv6Only,
       .ipv6 = "febf::1",
       .message = ids::kLinkLocalNeedsInterface,
       .focusId = IDC_IPV6_ADDRESS,
       .editAfter = "febf::1"},
      {.what = "link-local with an unknown interface",
       .transports = kIPv6Only,
       .ipv6 = "fe80::1%eth9",
       .message = ids::kUnknownInterface,
       .focusId = IDC_IPV6_ADDRESS,
       .editAfter = "fe80::1%eth9"},
      {.what = "interface names differ in case",
       .transports = kIPv6Only,
       .ipv6 = "fe80::1%ETH0",
       .message = ids::kUnknownInterface,
       .focusId = IDC_IPV6_ADDRESS,
       .editAfter = "fe80::1%ETH0"},
      {.what = "link-local with an unknown interface index",
       .transports = kIPv6Only,
       .ipv6 = "fe80::1%3",
       .message = ids::kUnknownInterface,
       .focusId = IDC_IPV6_ADDRESS,
       .editAfter = "fe80::1%3"},
      {.what = "link-local with an empty interface",
       .transports = kIPv6Only,
       .ipv6 = "fe80::1%",
       .message = ids::kUnknownInterface,
       .focusId = IDC_IPV6_ADDRESS,
       .editAfter = "fe80::1%"},
      {.what = "an address that is not one, with an interface",
       .transports = kIPv6Only,
       .ipv6 = "fe80::1::2%eth0",
       .message = ids::kInvalidIPv6Address,
       .focusId = IDC_IPV6_ADDRESS,
       .editAfter = "fe80::1::2%eth0"},
      {.what = "the unspecified address with an interface",
       .transports = kIPv6Only,
       .ipv6 = "::%eth0",
       .message = ids::kIPv6RangeMissing,
       .focusId = IDC_IPV6_ADDRESS,
       .editAfter = "::%eth0"},
      {.what = "a global address may name its interface",
       .transports = kIPv6Only,
       .ipv6 = "2001:db8::5%eth0",
       .address = "2001:db8::5%eth0"},
      {.what = "site-local needs no interface",
       .transports = kIPv6Only,
       .ipv6 = "fec0::1",
       .address = "fec0::1"},
  };
  for (const OkCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new dialog for each case, so no text, mode or address carries over from the one before.
    CManualSelectionDlg dlg;
    dlg.Available.IpxAvailable = c.transports.ipx;
    dlg.Available.TcpIpAvailable = c.transports.tcpIp;
    dlg.Available.IPv4Available = c.transports.ipv4;
    dlg.Available.IPv6Available = c.transports.ipv6;
    // The interfaces must be known before OK is clicked, because a zone is looked up among them.
    // The address is judged before its zone: "fe80::1::2%eth0" gets the invalid-address message
    // and "::%eth0" the range message, although eth0 exists. Only link-local addresses need a
    // zone. Their prefix fe80::/10 runs from fe80 to febf, so "febf::1" is refused without one
    // while "fec0::1" passes.
    dlg.SetNetworkInfo(&network_);
    host_.ExpectDialog(CManualSelectionDlg::kTemplateId, [&] {
      host_.Type(IDC_NAME, c.name);
      host_.Type(IDC_LOCATION, "Hall 2");
      if (c.ipv4) host_.TypeIpAddress(IDC_IPV4_ADDRESS, *c.ipv4);
      if (c.ipv6) {
        // With IPv6 alone the button is already checked when the dialog opens. With IPv4 also
        // present it has to be clicked, or the edit would stay disabled.
        if (!host_.IsChecked(IDC_USE_IPV6)) host_.Click(IDC_USE_IPV6);
        host_.Type(IDC_IPV6_ADDRESS, *c.ipv6);
      }
      // The IPX edits are filled last, whichever radio button is chosen, so a case can hold an IPX
      // entry next to an IPv4 one.
      if (!c.ipxNetwork.empty()) host_.Type(IDC_IPX_NETWORK, c.ipxNetwork);
      if (!c.ipxNode.empty()) host_.Type(IDC_IPX_NODE, c.ipxNode);
      if (c.message != 0) ExpectError(c.message);
      host_.Click(pf::IDOK);
      // An accepted entry has closed the dialog, so its controls can no longer be asked about. The
      // results are read from the dialog's fields after DoModal.
      if (c.message == 0) return;
      EXPECT_EQ(host_.FocusId(), c.focusId);
      // The IPv4 control is compared separately below, against what was typed, because it keeps
      // its value after a message.
      if (c.focusId != IDC_IPV4_ADDRESS) {
        EXPECT_EQ(host_.Text(c.focusId), c.editAfter);
      }
      if (c.ipv4) {
        EXPECT_EQ(host_.Text(IDC_IPV4_ADDRESS), *c.ipv4);
      }
      // A refused OK leaves the dialog open, so the script has to cancel it for DoModal to return.
      // That is why a refused case ends in IDCANCEL.
      host_.Click(pf::IDCANCEL);
    });
    const int result = dlg.DoModal();
    EXPECT_EQ(result, c.message == 0 ? pf::IDOK : pf::IDCANCEL);
    if (c.message != 0) continue;
    // The fields are compared only for accepted entries. Name and Location come back as typed,
    // while Address may be rewritten, as when "fe80::1%2" becomes "fe80::1%eth0".
    EXPECT_EQ(dlg.Address, c.address);
    EXPECT_EQ(dlg.Name, c.name);
    EXPECT_EQ(dlg.Location, "Hall 2");
  }
}

// IPv6 is the only transport but version 5 does not offer it, so no radio button is checked and
// both modes are 0. OK must still refuse the entry, here with the invalid IPv6 message, and keep
// the dialog open until Cancel.
TEST_F(ManualSelectionDialog, OkWithNoAddressKindToChooseIsRefused) {
  osMajor_.reset();
  osMajor_.emplace("PRINTSCOUT_OS_MAJOR", "5");  // IPv6 is not offered, and IPv4 is missing
  const int result = Run(kIPv6Only, [&] {
    host_.Type(IDC_NAME, "Front desk");
    ExpectError(ids::kInvalidIPv6Address);
    host_.Click(pf::IDOK);
    host_.Click(pf::IDCANCEL);
  });
  EXPECT_EQ(result, pf::IDCANCEL);
}

TEST_F(ManualSelectionDialog, ANameOrLocationOverItsLimitIsRefused) {
  // Only text set by a program can pass an edit's limit; the data exchange reports it first.
  const struct {
    int editId;
    UINT message;
    const char* limitMessage;
  } cases[] = {{IDC_NAME, ids::kNameTooLong, "Please enter no more than 32 characters."},
               {IDC_LOCATION, ids::kLocationTooLong, "Please enter no more than 64 characters."}};
  for (const auto& c : cases) {
    CManualSelectionDlg dlg;
    dlg.Available.TcpIpAvailable = dlg.Available.IPv4Available = 1;
    host_.ExpectDialog(CManualSelectionDlg::kTemplateId, [&] {
      // Gives the location case a valid name. In the name case the next line overwrites it.
      host_.Type(IDC_NAME, "Front desk");
      // Typing through the host would be cut to the edit's limit, so the text is set directly. Its
      // 70 characters are over both limits, 32 for the name and 64 for the location.
      dlg.SetDlgItemText(c.editId, std::string(70, 'n'));
      // Two boxes appear for one click, and they are expected in this order: first the limit
      // message from the data exchange, then the dialog's own error.
      host_.ExpectMessageBox(c.limitMessage);
      ExpectError(c.message);
      host_.Click(pf::IDOK);
      host_.Click(pf::IDCANCEL);
    });
    // Cancel can produce this result only if the refused OK left the dialog open.
    EXPECT_EQ(dlg.DoModal(), pf::IDCANCEL) << c.editId;
  }
}

}  // namespace
}  // namespace ps
