// The Discovery Settings dialog on the scripted host: the enable rules after start-up and
// after the handlers, the local subnet's range, the range checks (messages A to E with their
// captions, icons and focus) and OK's own checks, the family list's toggle and keys, Cancel's
// roll-back and the values handed back after OK.
#include "dialogs/discovery_settings_dlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "caller/module_state.h"
#include "modules/language_library.h"
#include "modules/string_ids.h"
#include "snmpsettings/snmp_settings_store.h"
#include "snmpsettings/snmp_settings_test_support.h"  // tests/snmpsettings: ScratchHome
#include "ui/dialog_ids/dlg15011.h"
#include "ui/dialog_ids/dlg3002.h"
#include "ui/ip_address_ctrl.h"
#include "ui_support/scripted_host_gtest.h"

namespace ps {
namespace {

namespace pf = ps::platform;
using namespace ps::ids::dlg15011;

// Expected texts come from the same library the dialog uses, so the tests compare string ids and
// do not depend on the wording.
std::string LanguageText(pf::UINT id) { return LanguageLibrary().Load(id); }

// Joins the four fields of the address control into dotted text, so a failed comparison prints a
// readable address.
std::string AddressShown(CDiscoverySettingsDlg& dlg, int id) {
  ui::BYTE f[4] = {};
  dlg.GetIpAddressCtrl(id)->GetAddress(f[0], f[1], f[2], f[3]);
  return std::to_string(f[0]) + "." + std::to_string(f[1]) + "." + std::to_string(f[2]) + "." +
         std::to_string(f[3]);
}

// The fixture starts from settings that OK accepts: TCP/IP with IPv4, an ascending range and one
// family, Elm. A test then breaks or changes single values in settings_ or available_, and has to
// do so before Run, which builds the dialog from them.
class DiscoverySettingsDialog : public ::testing::Test {
 protected:
  DiscoverySettingsDialog() {
    settings_.TcpIpSearch = 1;
    settings_.IPv4Search = 1;
    settings_.UseSubnet = 0;
    settings_.Elm = 1;
    settings_.RangeFrom = IPv4Address::FromText("10.0.0.1");
    settings_.RangeTo = IPv4Address::FromText("10.0.0.9");
    available_ = {.TcpIpAvailable = 1,
                  .IpxAvailable = 1,
                  .IPv4Available = 1,
                  .IPv6Available = 1,
                  .SubnetMask = "255.255.255.0",
                  .LocalAddress = "192.168.1.57"};
  }

  // Runs the dialog of caller code 4; the script acts once it is initialised.
  int Run(std::optional<CDiscoverySettingsDlg>& dlg, std::function<void()> script,
          int callerCode = 4) {
    // The dialog lives in the caller's optional, so its settings and edit texts can still be read
    // after DoModal returns. The script may capture the optional by reference, because it is
    // filled before the script runs.
    dlg.emplace(settings_, available_, callerCode);
    host_.ExpectDialog(CDiscoverySettingsDlg::kTemplateId, std::move(script));
    return dlg->DoModal();
  }

  // Returns the enabled ids among those given. Comparing whole sets catches a control wrongly
  // enabled as well as one wrongly disabled.
  std::set<int> EnabledOf(std::initializer_list<int> ids) const {
    std::set<int> enabled;
    for (int id : ids) {
      if (host_.IsEnabled(id)) enabled.insert(id);
    }
    return enabled;
  }

  test::ScratchHome home_;
  ui::GTestScriptedHost host_;
  SearchSettings settings_;
  LocalTransports available_;
};

// The controls whose state depends on the choices made or the transports available. Those that
// stay enabled in each case are checked separately in the test below.
constexpr std::initializer_list<int> kRuled = {
    IDC_TCPIP_SEARCH,    IDC_IPX_SEARCH,    IDC_LOCAL_SUBNET,    IDC_RANGE,        IDC_IPV4_SEARCH,
    IDC_IPV6_SEARCH,     IDC_IPV4_FROM,     IDC_IPV4_TO,         IDC_IPV6_FROM,    IDC_IPV6_TO,
    IDC_IPV4_FROM_LABEL, IDC_IPV4_TO_LABEL, IDC_IPV6_FROM_LABEL, IDC_IPV6_TO_LABEL};

TEST_F(DiscoverySettingsDialog, EnableRulesAfterStartUpAndEveryHandler) {
  struct Case {
    const char* what;
    std::function<void(ui::ScriptedHost&)> act;
    std::set<int> enabled;
  };
  // The range labels remain enabled in all of these cases, even with TCP/IP unchecked, so they are
  // merged into each expected set instead of being repeated.
  const std::set<int> labels = {IDC_IPV4_FROM_LABEL, IDC_IPV4_TO_LABEL, IDC_IPV6_FROM_LABEL,
                                IDC_IPV6_TO_LABEL};
  auto with = [&](std::set<int> ids) {
    ids.insert(labels.begin(), labels.end());
    return ids;
  };
  // An address edit needs three things at once: TCP/IP checked, its own IP version checked and
  // range mode. Unchecking IPv4 thus takes away the two IPv4 edits alone, while unchecking TCP/IP
  // leaves just the two transport boxes and the labels.
  const Case cases[] = {
      {"start-up, range", [](ui::ScriptedHost&) {},
       with({IDC_TCPIP_SEARCH, IDC_IPX_SEARCH, IDC_LOCAL_SUBNET, IDC_RANGE, IDC_IPV4_SEARCH,
             IDC_IPV6_SEARCH, IDC_IPV4_FROM, IDC_IPV4_TO})},
      {"IPv6 checked", [](ui::ScriptedHost& h) { h.Click(IDC_IPV6_SEARCH); },
       with({IDC_TCPIP_SEARCH, IDC_IPX_SEARCH, IDC_LOCAL_SUBNET, IDC_RANGE, IDC_IPV4_SEARCH,
             IDC_IPV6_SEARCH, IDC_IPV4_FROM, IDC_IPV4_TO, IDC_IPV6_FROM, IDC_IPV6_TO})},
      {"IPv4 unchecked", [](ui::ScriptedHost& h) { h.Click(IDC_IPV4_SEARCH); },
       with({IDC_TCPIP_SEARCH, IDC_IPX_SEARCH, IDC_LOCAL_SUBNET, IDC_RANGE, IDC_IPV4_SEARCH,
             IDC_IPV6_SEARCH})},
      {"local subnet",
       [](ui::ScriptedHost& h) {
         // IPv6 is checked first, so the local subnet has both pairs of edits to disable and not
         // just the IPv4 pair.
         h.Click(IDC_IPV6_SEARCH);
         h.Click(IDC_LOCAL_SUBNET);
       },
       with({IDC_TCPIP_SEARCH, IDC_IPX_SEARCH, IDC_LOCAL_SUBNET, IDC_RANGE, IDC_IPV4_SEARCH,
             IDC_IPV6_SEARCH})},
      {"subnet, then range again",
       [](ui::ScriptedHost& h) {
         h.Click(IDC_LOCAL_SUBNET);
         h.Click(IDC_RANGE);
       },
       with({IDC_TCPIP_SEARCH, IDC_IPX_SEARCH, IDC_LOCAL_SUBNET, IDC_RANGE, IDC_IPV4_SEARCH,
             IDC_IPV6_SEARCH, IDC_IPV4_FROM, IDC_IPV4_TO})},
      {"TCP/IP unchecked", [](ui::ScriptedHost& h) { h.Click(IDC_TCPIP_SEARCH); },
       with({IDC_TCPIP_SEARCH, IDC_IPX_SEARCH})},
      {"IPX clicked", [](ui::ScriptedHost& h) { h.Click(IDC_IPX_SEARCH); },
       with({IDC_TCPIP_SEARCH, IDC_IPX_SEARCH, IDC_LOCAL_SUBNET, IDC_RANGE, IDC_IPV4_SEARCH,
             IDC_IPV6_SEARCH, IDC_IPV4_FROM, IDC_IPV4_TO})},
  };
  for (const Case& c : cases) {
    // A new dialog for each case, so that no click carries over into the next one.
    std::optional<CDiscoverySettingsDlg> dlg;
    Run(dlg, [&] {
      c.act(host_);
      EXPECT_EQ(EnabledOf(kRuled), c.enabled) << c.what;
      for (int id : {IDC_FAMILY_DROP, IDC_FAMILY_LIST, int{pf::IDOK}, int{pf::IDCANCEL}}) {
        EXPECT_TRUE(host_.IsEnabled(id)) << c.what << " " << id;
      }
      EXPECT_FALSE(host_.IsVisible(IDC_HELP));
      host_.Click(pf::IDCANCEL);
    });
  }
}

TEST_F(DiscoverySettingsDialog, WithoutTransportsTheirBoxesAreOffAndDisabled) {
  // The saved settings below ask for IPv6 and IPX although neither is available; availability has
  // to win over what was saved.
  available_.IPv6Available = 0;
  available_.IpxAvailable = 0;
  settings_.IPv6Search = 1;
  settings_.IPv6RangeFrom = "2001:db8::1";
  settings_.IpxSearch = 1;
  std::optional<CDiscoverySettingsDlg> dlg;
  Run(dlg, [&] {
    EXPECT_FALSE(host_.IsChecked(IDC_IPV6_SEARCH));
    EXPECT_FALSE(host_.IsChecked(IDC_IPX_SEARCH));
    // A missing transport disables the IPv6 label too, unlike an unchecked IPv6 box, which leaves
    // the labels enabled.
    EXPECT_EQ(EnabledOf({IDC_IPV6_SEARCH, IDC_IPV6_FROM_LABEL, IDC_IPX_SEARCH}), std::set<int>{});
    EXPECT_EQ(host_.Text(IDC_IPV6_FROM), "");
    host_.Click(pf::IDCANCEL);
  });
  // The unavailable choices are gone from the settings even though the dialog was cancelled, so
  // dropping them does not depend on OK.
  EXPECT_EQ(dlg->Settings().IPv6Search, 0);
  EXPECT_EQ(dlg->Settings().IPv6RangeFrom, "");
}

TEST_F(DiscoverySettingsDialog, LocalSubnetShowsItsRangeEmptiesTheIPv6EditsAndIsHandedBack) {
  settings_.UseSubnet = 1;
  settings_.IPv6Search = 1;
  settings_.IPv6RangeFrom = "2001:db8::1";
  settings_.IPv6RangeTo = "2001:db8::9";
  std::optional<CDiscoverySettingsDlg> dlg;
  const int result = Run(dlg, [&] {
    EXPECT_TRUE(host_.IsChecked(IDC_LOCAL_SUBNET));
    // The mask keeps 192.168.1 of 192.168.1.57. Clearing the last byte gives the lower bound, .0,
    // and filling it gives the upper bound, .255.
    EXPECT_EQ(AddressShown(*dlg, IDC_IPV4_FROM), "192.168.1.0");
    EXPECT_EQ(AddressShown(*dlg, IDC_IPV4_TO), "192.168.1.255");
    EXPECT_FALSE(host_.IsEnabled(IDC_IPV4_FROM));
    EXPECT_EQ(host_.Text(IDC_IPV6_FROM), "");
    EXPECT_EQ(host_.Text(IDC_IPV6_TO), "");
    host_.Click(pf::IDOK);
  });
  ASSERT_EQ(result, pf::IDOK);
  EXPECT_EQ(dlg->Settings().UseSubnet, 1);
  EXPECT_EQ(dlg->Settings().RangeFrom.PrintableText(), "192.168.1.0");
  EXPECT_EQ(dlg->Settings().RangeTo.PrintableText(), "192.168.1.255");
  EXPECT_EQ(dlg->IPv6FromEditText, "");
}

TEST_F(DiscoverySettingsDialog, ZeroMaskShowsTheWholeAddressSpace) {
  settings_.UseSubnet = 1;
  // With no mask bits set, nothing of the local address is kept: the lower bound becomes all zeros
  // and the upper bound all ones.
  available_.SubnetMask = "0.0.0.0";
  std::optional<CDiscoverySettingsDlg> dlg;
  Run(dlg, [&] {
    EXPECT_EQ(AddressShown(*dlg, IDC_IPV4_FROM), "0.0.0.0");
    EXPECT_EQ(AddressShown(*dlg, IDC_IPV4_TO), "255.255.255.255");
    host_.Click(pf::IDCANCEL);
  });
}

TEST_F(DiscoverySettingsDialog, RangeChecksInTheirOrderWithMessagesAToEAndTheInterfaceMessage) {
  struct Case {
    const char* from4;
    const char* to4;
    bool ipv6;
    const char* from6;
    const char* to6;
    // The letter is a key for shownFor below. Z stands for the message about a bound that names an
    // interface.
    char message;  // 0: accepted
    int focus;
  };
  const Case cases[] = {
      {"0.0.0.0", "0.0.0.0", false, "", "", 'A', IDC_IPV4_FROM},
      {"255.255.255.255", "255.255.255.255", false, "", "", 'B', IDC_IPV4_FROM},
      {"10.0.0.20", "10.0.0.10", false, "", "", 'E', IDC_IPV4_FROM},
      {"10.0.0.10", "10.0.0.10", false, "", "", 0, 0},
      {"10.0.0.1", "10.0.0.10", true, "2001:db8::10", "2001:db8::2", 'C', IDC_IPV6_FROM},
      {"10.0.0.1", "10.0.0.10", true, "::", "::", 'D', IDC_IPV6_FROM},
      {"10.0.0.1", "10.0.0.10", true, "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff",
       "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", 'C', IDC_IPV6_FROM},
      {"10.0.0.1", "10.0.0.10", true, "", "2001:db8::1", 'D', IDC_IPV6_FROM},
      {"10.0.0.1", "10.0.0.10", true, "2001:db8::1", "", 'D', IDC_IPV6_TO},
      {"10.0.0.1", "10.0.0.10", true, "2001:zz8::1", "2001:db8::1", 'C', IDC_IPV6_FROM},
      {"10.0.0.1", "10.0.0.10", true, "2001:0DB8:0000:0000:0000:0000:0000:0001",
       "2001:0db8:0000:0000:0000:0000:0000:0002", 0, 0},
      {"10.0.0.1", "10.0.0.10", true, "2001:0DB8:0000:0000:0000:0000:0000:0002",
       "2001:0db8:0000:0000:0000:0000:0000:0001", 'C', IDC_IPV6_FROM},
      {"10.0.0.1", "10.0.0.10", true, "2001:db8::5", "2001:db8::5", 0, 0},
      // The IPv6 check comes before the IPv4 order.
      {"10.0.0.20", "10.0.0.10", true, "::", "::", 'D', IDC_IPV6_FROM},
      // Dotted IPv4 tails compare as the addresses they write (.9 below .10), also in the
      // 45-character full form and against a bound written in groups.
      {"10.0.0.1", "10.0.0.10", true, "::ffff:10.0.0.9", "::ffff:10.0.0.10", 0, 0},
      {"10.0.0.1", "10.0.0.10", true, "::ffff:10.0.0.1", "::ffff:a00:2", 0, 0},
      {"10.0.0.1", "10.0.0.10", true, "0000:0000:0000:0000:0000:ffff:192.168.100.10",
       "0000:0000:0000:0000:0000:ffff:192.168.100.200", 0, 0},
      {"10.0.0.1", "10.0.0.10", true, "::ffff:10.0.0.10", "::ffff:10.0.0.9", 'C', IDC_IPV6_FROM},
      {"10.0.0.1", "10.0.0.10", true, "::ffff:10.0.0.1", "::ffff:10.0.0.256", 'C', IDC_IPV6_TO},
      // A bound with an interface is told so, whichever bound and whatever the order.
      {"10.0.0.1", "10.0.0.10", true, "fe80::1%eth0", "fe80::9", 'Z', IDC_IPV6_FROM},
      {"10.0.0.1", "10.0.0.10", true, "fe80::9", "fe80::1%eth0", 'Z', IDC_IPV6_TO},
      {"10.0.0.1", "10.0.0.10", true, "fe80::1", "fe80::9%", 'Z', IDC_IPV6_TO},
  };
  struct Shown {
    pf::UINT text, caption, icon;
  };
  // B and E share one text and differ in caption and icon, so all three values have to be
  // compared. E takes the default branch.
  auto shownFor = [](char m) -> Shown {
    switch (m) {
      case 'A':
        return {ids::kZeroIPv4Address, ids::kErrorCaption, pf::MB_ICONSTOP};
      case 'B':
        return {ids::kInvalidIPv4Range, ids::kErrorCaption, pf::MB_ICONSTOP};
      case 'C':
        return {ids::kInvalidIPv6Range, ids::kWarningCaption, pf::MB_ICONEXCLAMATION};
      case 'D':
        return {ids::kIPv6RangeMissing, ids::kErrorCaption, pf::MB_ICONSTOP};
      case 'Z':
        return {ids::kIPv6RangeBoundWithInterface, ids::kErrorCaption, pf::MB_ICONSTOP};
      default:
        return {ids::kInvalidIPv4Range, ids::kWarningCaption, pf::MB_ICONEXCLAMATION};
    }
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.from4) + " " + c.from6 + " " + c.to6;
    // Set before Run, because the dialog takes its starting check boxes from the settings. With
    // IPv6 off, the empty IPv6 edits raise no message.
    settings_.IPv6Search = c.ipv6 ? 1 : 0;
    std::optional<CDiscoverySettingsDlg> dlg;
    const int result = Run(dlg, [&] {
      host_.TypeIpAddress(IDC_IPV4_FROM, c.from4);
      host_.TypeIpAddress(IDC_IPV4_TO, c.to4);
      host_.Type(IDC_IPV6_FROM, c.from6);
      host_.Type(IDC_IPV6_TO, c.to6);
      if (c.message == 0) {
        // An accepted OK ends the dialog, so the script stops here and does not go on to the
        // Cancel click below.
        host_.Click(pf::IDOK);
        return;
      }
      const Shown s = shownFor(c.message);
      // The box is announced before OK is clicked, because it appears and is answered within that
      // click.
      host_.ExpectMessageBox(LanguageText(s.text), pf::IDOK, LanguageText(s.caption),
                             pf::MB_OK | s.icon);
      host_.Click(pf::IDOK);
      EXPECT_FALSE(dlg->HasEnded()) << label;
      EXPECT_EQ(host_.FocusId(), c.focus) << label;
      EXPECT_EQ(dlg->FamilyListOpen, 0) << label << ": the list closed before the message";
      // For C and Z the whole text of the faulty edit is selected, ready to be typed over:
      // "2001:zz8::1" gives a selection from 0 to 11.
      if (c.message == 'C' || c.message == 'Z') {
        int start = -1, end = -1;
        dlg->GetEdit(c.focus)->GetSel(start, end);
        EXPECT_EQ(start, 0) << label;
        EXPECT_EQ(end, static_cast<int>(host_.Text(c.focus).size())) << label;
      }
      host_.Click(pf::IDCANCEL);
    });
    EXPECT_EQ(result, c.message == 0 ? pf::IDOK : pf::IDCANCEL) << label;
    if (c.message == 0) {
      // The check works on the addresses, but the text is not normalised: "2001:0DB8:..." comes
      // back with its capitals and leading zeros.
      EXPECT_EQ(dlg->IPv6FromEditText, c.from6) << label << ": handed back as typed";
      EXPECT_EQ(dlg->IPv6ToEditText, c.to6) << label << ": handed back as typed";
      EXPECT_EQ(dlg->Settings().RangeFrom.PrintableText(), c.from4) << label;
    }
  }
}

TEST_F(DiscoverySettingsDialog, LocalSubnetSkipsTheRangeChecks) {
  // In range mode these zero bounds would bring message A. No message box is expected here, so OK
  // has to go straight through.
  settings_.RangeFrom = IPv4Address::FromText("0.0.0.0");
  settings_.RangeTo = IPv4Address::FromText("0.0.0.0");
  std::optional<CDiscoverySettingsDlg> dlg;
  const int result = Run(dlg, [&] {
    host_.Click(IDC_LOCAL_SUBNET);
    host_.Click(pf::IDOK);
  });
  EXPECT_EQ(result, pf::IDOK);
}

TEST_F(DiscoverySettingsDialog, OkRefusesNoTransportNoFamilyAndNoIpVersion) {
  struct Case {
    // Each change breaks one condition of settings that are otherwise accepted, so the message can
    // have one cause only.
    const char* what;
    std::function<void(SearchSettings&)> set;
    pf::UINT message;
    // After the missing-family message the list is left open, where the user can pick one; the
    // other two refusals leave it closed.
    bool listOpenAfter;
  };
  const Case cases[] = {
      {"no transport", [](SearchSettings& s) { s.TcpIpSearch = 0; }, ids::kNoTransportChosen,
       false},
      {"no family", [](SearchSettings& s) { s.Elm = 0; }, ids::kNoFamilyChosen, true},
      {"no IP version", [](SearchSettings& s) { s.IPv4Search = 0; }, ids::kNoIpVersionChosen,
       false},
  };
  // The loop alters settings_, so each turn first goes back to this copy. Otherwise the missing
  // transport of the first case would still be there in the second.
  const SearchSettings start = settings_;
  for (const Case& c : cases) {
    settings_ = start;
    c.set(settings_);
    std::optional<CDiscoverySettingsDlg> dlg;
    Run(dlg, [&] {
      host_.ExpectMessageBox(LanguageText(c.message), pf::IDOK, LanguageText(ids::kErrorCaption),
                             pf::MB_OK | pf::MB_ICONSTOP);
      host_.Click(pf::IDOK);
      EXPECT_FALSE(dlg->HasEnded()) << c.what;
      EXPECT_EQ(dlg->FamilyListOpen, c.listOpenAfter ? 1 : 0) << c.what;
      host_.Click(pf::IDCANCEL);
    });
  }
}

TEST_F(DiscoverySettingsDialog, FamilyChangeWhileClosedSurvivesOpeningAndReachesTheFlag) {
  settings_.Elm = 0;
  settings_.Cedar = 1;
  std::optional<CDiscoverySettingsDlg> dlg;
  const int result = Run(
      dlg,
      [&] {
        const ui::Button* drop = dlg->GetButton(IDC_FAMILY_DROP);
        ASSERT_NE(drop->GetBitmap(), nullptr);
        EXPECT_EQ(drop->GetBitmap()->Height(), 15);  // 205, closed (206 is 16 high)
        // The check is changed in the list while the flag is still 0. Opening must not refill the
        // list from the flags, or this change would be lost.
        host_.ToggleListCheck(IDC_FAMILY_LIST, 2);   // Elm
        host_.Click(IDC_FAMILY_DROP);
        EXPECT_EQ(dlg->FamilyListOpen, 1);
        EXPECT_EQ(drop->GetBitmap()->Height(), 16);  // 206, open
        EXPECT_EQ(dlg->GetCheckListBox(IDC_FAMILY_LIST)->GetCheck(2), 1);
        host_.Click(pf::IDOK);
      },
      23);
  ASSERT_EQ(result, pf::IDOK);
  // OK carries the new check into the flag and leaves Cedar, which was not touched, as it was.
  EXPECT_EQ(dlg->Settings().Elm, 1);
  EXPECT_EQ(dlg->Settings().Cedar, 1);
}

// Caller 139's list has two items, so the selection goes from -1 (none) to 0 and 1 and stops
// there.
TEST_F(DiscoverySettingsDialog, KeysOfTheOpenFamilyList) {
  settings_.Alder = 1;  // not in 139's layout: passes through
  settings_.Spruce = 1;
  std::optional<CDiscoverySettingsDlg> dlg;
  const int result = Run(
      dlg,
      [&] {
        ui::CheckListBox* list = dlg->GetCheckListBox(IDC_FAMILY_LIST);
        host_.PressKey(ui::VK_DOWN);  // closed: not examined
        EXPECT_EQ(list->GetCurSel(), -1);
        host_.Click(IDC_FAMILY_DROP);
        EXPECT_TRUE(host_.PressKey(ui::VK_UP));  // none selected: nothing but the focus
        EXPECT_EQ(list->GetCurSel(), -1);
        EXPECT_TRUE(host_.PressKey(ui::VK_DOWN));
        EXPECT_EQ(list->GetCurSel(), 0);
        // The focus sits on OK while the arrows move the selection, so it is the dialog, and not a
        // focused list, that acts on these keys.
        EXPECT_EQ(host_.FocusId(), pf::IDOK);
        host_.PressKey(ui::VK_DOWN);
        host_.PressKey(ui::VK_DOWN);  // on the last item: stays
        EXPECT_EQ(list->GetCurSel(), 1);
        EXPECT_EQ(host_.FocusId(), pf::IDOK);
        // Space changes the selected item even though OK has the focus; it must not press OK.
        EXPECT_TRUE(host_.PressKey(ui::VK_SPACE));  // Willow on
        EXPECT_EQ(list->GetCheck(1), 1);
        EXPECT_TRUE(host_.PressKey(ui::VK_UP));
        EXPECT_EQ(list->GetCurSel(), 0);
        host_.PressKey(ui::VK_TAB);  // closes the list
        EXPECT_EQ(dlg->FamilyListOpen, 0);
        // Closing the list is what moves its checks into the flags, so Willow is already set
        // before OK is clicked.
        EXPECT_EQ(dlg->Settings().Willow, 1);
        host_.Click(pf::IDOK);
      },
      139);
  ASSERT_EQ(result, pf::IDOK);
  EXPECT_EQ(dlg->Settings().Willow, 1);
  EXPECT_EQ(dlg->Settings().Spruce, 1);
  EXPECT_EQ(dlg->Settings().Alder, 1);
}

TEST_F(DiscoverySettingsDialog, OkCommitsTheIdFileBeforeItsChecksAndCancelRollsBackToIt) {
  // The ID files are those of the caller the SNMP settings dialog works for, the current one.
  const int savedCaller = CurrentCallerCode;
  // A code other than the dialog's own 4, so that using the wrong caller's files would show in the
  // last check.
  CurrentCallerCode = 129;
  const CSnmpSettingsStore store(129);
  // The folder has to exist before the two files can be written. Their contents differ, so each
  // later read tells which file was the source.
  ASSERT_TRUE(CreateIdFileFolder(store.WorkingIdFile()));
  test::WriteFile(store.WorkingIdFile(), "chosen in the SNMP settings");
  test::WriteFile(store.LastSelectedIdFile(), "committed before");
  settings_.Elm = 0;  // OK stops at "no family"
  std::optional<CDiscoverySettingsDlg> dlg;
  Run(dlg, [&] {
    host_.ExpectMessageBox(LanguageText(ids::kNoFamilyChosen));
    host_.Click(pf::IDOK);
    // The refused OK has already copied the working file over the last selected one. The commit
    // therefore does not depend on the checks passing.
    EXPECT_EQ(test::ReadFile(store.LastSelectedIdFile()), "chosen in the SNMP settings");
    test::WriteFile(store.WorkingIdFile(), "changed afterwards");
    host_.Click(pf::IDCANCEL);
  });
  // Cancel restores what the refused OK committed, not the "committed before" text from before the
  // dialog opened.
  EXPECT_EQ(test::ReadFile(store.WorkingIdFile()), "chosen in the SNMP settings");
  EXPECT_FALSE(std::filesystem::exists(CSnmpSettingsStore(4).LastSelectedIdFile()))
      << "the dialog's own caller code 4 is not the one";
  // The caller code is shared by the whole program, so it is put back for the tests that follow.
  CurrentCallerCode = savedCaller;
}

// --- Without the language library ---------------------------------------------------------------

TEST_F(DiscoverySettingsDialog, WithoutLanguageLibraryTheTemplateShowsAndOnlyCancelCloses) {
  const std::string noLibrary = "Could not load language library";
  test::ScopedEnv noModules("PRINTSCOUT_MODULE_PATH", (home_.Root() / "none").string());
  // This box belongs to the start-up, so it is announced before Run. The presses of OK below each
  // bring another one.
  host_.ExpectMessageBox(noLibrary, pf::IDOK, std::string(), pf::MB_OK);
  std::optional<CDiscoverySettingsDlg> dlg;
  const int result = Run(dlg, [&] {
    // Without the library the caption and labels remain those of the dialog template, and the
    // family list stays empty.
    EXPECT_EQ(host_.ActiveDialog()->GetWindowText(), "Discovery Settings");
    EXPECT_EQ(host_.Text(IDC_TCPIP_SEARCH), "Enable &TCP/IP Search");
    EXPECT_EQ(dlg->GetCheckListBox(IDC_FAMILY_LIST)->GetCount(), 0);
    for (int press = 0; press < 2; ++press) {
      host_.ExpectMessageBox(noLibrary, pf::IDOK, std::string(), pf::MB_OK);
      host_.Click(pf::IDOK);
      EXPECT_EQ(host_.ActiveDialog(), &*dlg) << "OK keeps the dialog open";
    }
    host_.Click(pf::IDCANCEL);
  });
  EXPECT_EQ(result, pf::IDCANCEL);
}

TEST_F(DiscoverySettingsDialog, LanguageLibraryGoneAtAToggleLeavesListStateAndFlags) {
  const std::string noLibrary = "Could not load language library";
  std::optional<CDiscoverySettingsDlg> dlg;
  const int result = Run(
      dlg,
      [&] {
        ui::CheckListBox* list = dlg->GetCheckListBox(IDC_FAMILY_LIST);
        // Elm starts checked, so this turns it off in the list while its flag is still 1.
        host_.ToggleListCheck(IDC_FAMILY_LIST, 2);  // Elm, while closed
        {
          test::ScopedEnv noModules("PRINTSCOUT_MODULE_PATH", (home_.Root() / "none").string());
          host_.ExpectMessageBox(noLibrary, pf::IDOK, std::string(), pf::MB_OK);
          host_.Click(IDC_FAMILY_DROP);
          // A toggle that cannot load the library changes nothing: the list stays closed with its
          // picture, its four items and the pending change, and the flag is not updated.
          EXPECT_EQ(dlg->FamilyListOpen, 0);
          EXPECT_EQ(dlg->GetButton(IDC_FAMILY_DROP)->GetBitmap()->Height(), 15);  // 205
          EXPECT_EQ(list->GetCount(), 4);
          EXPECT_EQ(list->GetCheck(2), 0) << "the change is still only in the list";
          EXPECT_EQ(dlg->Settings().Elm, 1);
          EXPECT_FALSE(dlg->HasLanguageLibrary());
          // OK needs the library as well. It shows the same message and keeps the dialog open, so
          // the pending change is not lost.
          host_.ExpectMessageBox(noLibrary, pf::IDOK, std::string(), pf::MB_OK);
          host_.Click(pf::IDOK);
          EXPECT_EQ(host_.ActiveDialog(), &*dlg);
        }
        // The library is back: the next toggle loads it and opens the list.
        host_.Click(IDC_FAMILY_DROP);
        EXPECT_EQ(dlg->FamilyListOpen, 1);
        EXPECT_EQ(list->GetCount(), 4);
        host_.ToggleListCheck(IDC_FAMILY_LIST, 3);  // Alder, so that a family stays chosen
        host_.Click(pf::IDOK);
      },
      23);
  ASSERT_EQ(result, pf::IDOK);
  // The change made before the failed toggle still reaches the flag in the end.
  EXPECT_EQ(dlg->Settings().Elm, 0);
  EXPECT_EQ(dlg->Settings().Alder, 1);
}

TEST_F(DiscoverySettingsDialog, AnOperatingSystemTooOldForIPv6DiscardsItsSettings) {
  // The variable sets the system version the dialog sees, so it has to be in place before Run. It
  // belongs to the whole process and is removed again afterwards.
  setenv("PRINTSCOUT_OS_MAJOR", "5", 1);
  settings_.IPv6Search = 1;
  settings_.IPv6RangeFrom = "2001:db8::1";
  settings_.IPv6RangeTo = "2001:db8::9";
  std::optional<CDiscoverySettingsDlg> dlg;
  Run(dlg, [&] {
    // The network offers IPv6 here, yet the old system alone is enough to disable its box, edits
    // and labels.
    EXPECT_EQ(EnabledOf({IDC_IPV6_SEARCH, IDC_IPV6_FROM, IDC_IPV6_TO, IDC_IPV6_FROM_LABEL,
                         IDC_IPV6_TO_LABEL}),
              std::set<int>{});
    EXPECT_FALSE(host_.IsChecked(IDC_IPV6_SEARCH));
    host_.Click(pf::IDOK);
  });
  unsetenv("PRINTSCOUT_OS_MAJOR");
  EXPECT_EQ(dlg->OsSupportsIPv6, 0);
  EXPECT_EQ(dlg->Settings().IPv6Search, 0);
  EXPECT_EQ(dlg->IPv6FromEditText, "");
  EXPECT_EQ(dlg->Settings().IPv6RangeFrom, "");
}

TEST_F(DiscoverySettingsDialog, SnmpSettingsButtonOpensThatDialogWithTheCombinedVersion) {
  // A program-wide switch the dialog needs to find set when it starts; it is reset below so that
  // other tests do not see the button.
  ShowSnmpSettingsButton = 1;
  std::optional<CDiscoverySettingsDlg> dlg;
  // Set inside the nested script, so the test can tell that the SNMP dialog really ran.
  bool opened = false;
  Run(dlg, [&] {
    EXPECT_TRUE(host_.IsVisible(IDC_SNMP_SETTINGS));
    host_.ExpectDialog(ids::dlg3002::kTemplateId, [&] {
      opened = true;
      EXPECT_TRUE(host_.IsEnabled(ids::dlg3002::IDC_VERSION_BOTH));
      host_.Click(pf::IDCANCEL);
    });
    host_.Click(IDC_SNMP_SETTINGS);
    // Cancelling the SNMP dialog ends that dialog alone; the settings dialog goes on until its own
    // Cancel.
    EXPECT_FALSE(dlg->HasEnded());
    host_.Click(pf::IDCANCEL);
  });
  ShowSnmpSettingsButton = 0;
  EXPECT_TRUE(opened);
}

TEST_F(DiscoverySettingsDialog, F1OpensTheSettingsHelpPage) {
  std::optional<CDiscoverySettingsDlg> dlg;
  Run(dlg, [&] {
    host_.PressKey(ui::VK_F1);
    host_.Click(pf::IDCANCEL);
  });
  ASSERT_EQ(host_.OpenedHelpPages().size(), 1u);
  // HelpOpened keeps its value after the dialog has closed, so it can be read here.
  EXPECT_EQ(dlg->HelpOpened, 1);
}

}  // namespace
}  // namespace ps
