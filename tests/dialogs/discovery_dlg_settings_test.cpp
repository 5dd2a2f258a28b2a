// The discovery dialog's "&Advanced..." button on the scripted host: the first-open defaults
// (124's ModelCode 0, 140's 5) until the first OK, the last choices shown again after it, the
// NetWare warning at every press, the settings taken back; and the state's parts without a
// dialog: the ModelCode table and the SNMPv3 rows' re-check walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "identify/select_families.h"
#include "dialogs/discovery_dlg.h"
#include "dialogs/discovery_settings_dlg.h"
#include "discovery/fake_network.h"
#include "modules/language_library.h"
#include "modules/string_ids.h"
#include "snmpsettings/snmp_settings_test_support.h"  // tests/snmpsettings: ScratchHome
#include "ui/dialog_ids/dlg15010.h"
#include "ui/dialog_ids/dlg15011.h"
#include "ui_support/scripted_host_gtest.h"

namespace ps {
namespace {

namespace pf = ps::platform;

// Each test nests two scripts: Run's script acts inside the discovery dialog, and the script it
// passes to Advanced acts inside the settings dialog opened from there. Both dialogs are modal, so
// a script ends its own dialog with OK or Cancel before control comes back to the level above.
class SettingsHandOff : public ::testing::Test {
 protected:
  SettingsHandOff() { network_.UseOneInterface({198, 51, 100, 2}, {255, 255, 255, 0}); }

  // Runs the discovery dialog of the caller code; the script acts once it is initialised.
  int Run(CDseDiscoveryDlg& dlg, std::function<void()> script) {
    // The network facts go in before DoModal, because the script already finds the results of the
    // start-up that reads them.
    dlg.State().SetNetworkInfo(&network_);
    host_.ExpectDialog(CDseDiscoveryDlg::kTemplateId, std::move(script));
    return dlg.DoModal();
  }
  // Presses "&Advanced..." and runs the settings dialog's script in it.
  void Advanced(std::function<void()> script) {
    // The expectation comes before the click, since the click opens the settings dialog and runs
    // its script before it returns. After Advanced, the discovery state can therefore be checked
    // at once.
    host_.ExpectDialog(CDiscoverySettingsDlg::kTemplateId, std::move(script));
    host_.Click(ids::dlg15010::IDC_ADVANCED);
  }

  test::ScratchHome home_;
  test::FakeNetwork network_;
  ui::GTestScriptedHost host_;
};

TEST_F(SettingsHandOff, FirstOpenDefaultsUntilTheFirstOk) {
  struct Case {
    int callerCode;
    int modelCodeAfterCancel;
  };
  // By the table in ModelCodeTable, 5 is the code of Alder alone, so caller 140 starts with that
  // flag while 124, 125 and 139 start with no model flag.
  for (const Case c : {Case{124, 0}, Case{125, 0}, Case{139, 0}, Case{140, 5}}) {
    CDseDiscoveryDlg dlg(nullptr, c.callerCode);
    Run(dlg, [&] {
      // A value the first opening has to overwrite. If it survived, the code would be 3 instead of
      // 0 for caller 124, or 10 instead of 5 for caller 140.
      test::ChangeSettings(dlg.State(), [&](SearchSettings& s) { s.QV7720 = 1; });
      Advanced([&] { host_.Click(pf::IDCANCEL); });
      EXPECT_EQ(dlg.State().Settings().ModelCode, c.modelCodeAfterCancel) << c.callerCode;
      EXPECT_EQ(dlg.State().Settings().QV7720, 0) << c.callerCode;
      // Cancel leaves the state unconfirmed, so a later press would apply the first-open defaults
      // again.
      EXPECT_EQ(dlg.State().SettingsConfirmed(), 0) << c.callerCode;
      host_.Click(pf::IDCANCEL);
    });
  }
}

TEST_F(SettingsHandOff, OkTakesTheChoicesBackAndReopeningShowsThem) {
  CDseDiscoveryDlg dlg(nullptr, 124);
  Run(dlg, [&] {
    EXPECT_EQ(dlg.State().Settings().Hazel, 1) << "the caller defaults set both";
    Advanced([&] {
      // The address fields accept input in range mode and are disabled for the local subnet, so
      // the range is chosen before the addresses are typed.
      host_.Click(ids::dlg15011::IDC_RANGE);
      host_.TypeIpAddress(ids::dlg15011::IDC_IPV4_FROM, "198.51.100.10");
      host_.TypeIpAddress(ids::dlg15011::IDC_IPV4_TO, "198.51.100.20");
      host_.Click(pf::IDOK);
    });
    EXPECT_EQ(dlg.State().SettingsConfirmed(), 1);
    EXPECT_EQ(dlg.State().Settings().UseSubnet, 0);
    EXPECT_EQ(dlg.State().Settings().RangeFrom.PrintableText(), "198.51.100.10");
    EXPECT_EQ(dlg.State().Settings().RangeTo.PrintableText(), "198.51.100.20");
    EXPECT_EQ(dlg.State().Settings().Pine, 1);
    EXPECT_EQ(dlg.State().Settings().Hazel, 1) << "the single Pine item never changes Hazel";
    EXPECT_EQ(dlg.State().Settings().ModelCode, 0);

    // These three values differ from what the first OK left behind. Had the second opening applied
    // the caller defaults again, Pine would be back at 1.
    test::ChangeSettings(dlg.State(), [](SearchSettings& s) { s.Pine = 0; });  // a last choice of the user's, not the caller default
    test::ChangeSettings(dlg.State(), [&](SearchSettings& s) { s.Hazel = 0; });
    test::ChangeSettings(dlg.State(), [&](SearchSettings& s) { s.Spruce = 1; });
    Advanced([&] {
      EXPECT_FALSE(host_.IsChecked(ids::dlg15011::IDC_LOCAL_SUBNET));
      EXPECT_EQ(host_.Text(ids::dlg15011::IDC_IPV4_FROM), "198.51.100.10");
      host_.Click(pf::IDCANCEL);
    });
    EXPECT_EQ(dlg.State().Settings().Pine, 0);
    EXPECT_EQ(dlg.State().Settings().Spruce, 1);
    host_.Click(pf::IDCANCEL);
  });
}

TEST_F(SettingsHandOff, NetwareWarningAtEveryPress) {
  CDseDiscoveryDlg dlg(nullptr, 23);
  Run(dlg, [&] {
    // This is a copy, so the edited check has to be handed back through SetNetwareCheck before the
    // press.
    NetwareClientCheck check = dlg.State().NetwareCheck();
    check.callFailed = 1;
    check.versionMajor = 3;
    check.versionMinor = 1;
    check.requiredMajor = 4;
    check.requiredMinor = 60;
    dlg.State().SetNetwareCheck(check);
    // The numbers set above reappear in the text: 3 and 1 as "3.1", 4 and 60 as "4.60".
    const std::string expected =
        "The NetWare client could not report its version (it gave 3.1; IPX/SPX searches need "
        "version 4.60 or later). IPX/SPX searches are not available.";
    // Two presses are the least that can tell a repeated warning from one shown once. Cancelling
    // the settings dialog in between must not silence it.
    for (int press = 0; press < 2; ++press) {
      host_.ExpectMessageBox(expected, pf::IDOK, LanguageLibrary().Load(ids::kWarningCaption),
                             pf::MB_OK | pf::MB_ICONEXCLAMATION);
      Advanced([&] { host_.Click(pf::IDCANCEL); });
    }
    host_.Click(pf::IDCANCEL);
  });
}

TEST_F(SettingsHandOff, WithoutLanguageLibraryTheSettingsDialogDoesNotOpen) {
  CDseDiscoveryDlg dlg(nullptr, 23);
  Run(dlg, [&] {
    {
      // The module path points below the scratch home for this block alone. Leaving the block
      // restores the variable, which the second press relies on.
      test::ScopedEnv noModules("PRINTSCOUT_MODULE_PATH", (home_.Root() / "none").string());
      host_.ExpectMessageBox("Could not load language library", pf::IDOK, std::string(), pf::MB_OK);
      host_.Click(ids::dlg15010::IDC_ADVANCED);  // no dialog 15011 is expected
      EXPECT_EQ(host_.ActiveDialog(), &dlg);
      EXPECT_EQ(dlg.State().SettingsConfirmed(), 0);
      // A failed load leaves no library behind, so the next press tries again instead of
      // remembering the failure.
      EXPECT_EQ(dlg.State().Language(), nullptr);
    }
    Advanced([&] { host_.Click(pf::IDCANCEL); });  // the library is back: it opens
    EXPECT_NE(dlg.State().Language(), nullptr);
    host_.Click(pf::IDCANCEL);
  });
}

TEST(ModelCodeTable, CodesTheSetOfModelFlagsAndAlder) {
  struct Case {
    int qv7720, qv7730, xr2, alder, code;
  };
  // The 16 rows are all combinations of four flags. Codes rise with the number of flags set: 2 to
  // 5 for one, 6 to 11 for two, 12 to 15 for three and 16 for all four. Code 1 does not occur.
  const Case cases[] = {{0, 0, 0, 0, 0},  {0, 0, 1, 0, 2},  {1, 0, 0, 0, 3},  {0, 1, 0, 0, 4},
                        {0, 0, 0, 1, 5},  {1, 0, 1, 0, 6},  {0, 1, 1, 0, 7},  {0, 0, 1, 1, 8},
                        {1, 1, 0, 0, 9},  {1, 0, 0, 1, 10}, {0, 1, 0, 1, 11}, {1, 1, 1, 0, 12},
                        {1, 0, 1, 1, 13}, {0, 1, 1, 1, 14}, {1, 1, 0, 1, 15}, {1, 1, 1, 1, 16}};
  for (const Case& c : cases) {
    SearchSettings s;
    s.IpxSearch = 1;  // IPX alone is a transport searched
    s.QV7720 = c.qv7720;
    s.QV7730 = c.qv7730;
    s.XR2 = c.xr2;
    s.Alder = c.alder;
    EXPECT_EQ(DiscoveryState::ModelCodeOf(s), c.code) << c.qv7720 << c.qv7730 << c.xr2 << c.alder;
    s.IpxSearch = 0;
    EXPECT_EQ(DiscoveryState::ModelCodeOf(s), 0) << "no transport searched";
  }
}

TEST(V3Recheck, FailingRowsGoPassingRowsCommitAndOthersStay) {
  DiscoveryState state(23);
  state.AddDeviceRow("a", "10.0.0.1", "", "", 0, 1);
  state.AddDeviceRow("b", "10.0.0.2", "", "", 0, 3);
  state.AddDeviceRow("c", "10.0.0.3", "", "", 0, 3);
  state.AddDeviceRow("d", "10.0.0.4", "", "", 0, 3);
  // Row a, added with 1 as its last argument, is left out, while the rows added with 3 are listed
  // in row order. The results given to ApplyV3Recheck follow this list and not the row indexes, so
  // the first result belongs to 10.0.0.2.
  EXPECT_EQ(state.V3RowAddresses(), (std::vector<std::string>{"10.0.0.2", "10.0.0.3", "10.0.0.4"}));
  int passed = 0;
  // b and c fail: c moves into b's index when b goes and is still looked at.
  state.ApplyV3Recheck({false, false, true}, [&] { ++passed; });
  // ASSERT stops the test here if the count is wrong, which keeps the two indexes below in range.
  ASSERT_EQ(state.DeviceRows().size(), 2u);
  EXPECT_EQ(state.DeviceRows()[0].address, "10.0.0.1");
  EXPECT_EQ(state.DeviceRows()[1].address, "10.0.0.4");
  // The callback runs for row d alone; row a stays without being counted as passed.
  EXPECT_EQ(passed, 1);
}

}  // namespace
}  // namespace ps
