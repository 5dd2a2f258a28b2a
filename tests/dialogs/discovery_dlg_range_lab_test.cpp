// The discovery dialog's search of a range behind the lab's router (ranges.lab), inside the
// lab's client namespace, on the scripted host: a range chosen through "&Advanced..." with
// "Search local subnet" off, outside every local subnet, lists the caller's printers there
// by their IPv4 addresses; nothing in the dialog changes for it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dialogs/discovery_dlg.h"
#include "lab_support/lab_network.h"
#include "snmpsettings/snmp_settings_test_support.h"  // tests/snmpsettings: ScratchHome
#include "ui/dialog_ids/dlg15010.h"
#include "ui/dialog_ids/dlg15011.h"
#include "ui_support/scripted_host_gtest.h"

namespace ps {
namespace {

using namespace ps::ids::dlg15010;
constexpr int kCaller = 127;

class DiscoveryDialogRangeLab : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!LabTestsCanRun() || CurrentLabPrefix().empty()) GTEST_SKIP() << "needs the lab (root)";
    unsetenv("PRINTSCOUT_OS_MAJOR");
    test::StoreSnmpSettings(kCaller, 1, std::nullopt);
  }
  test::ScratchHome home_;
  ui::GTestScriptedHost host_;
};

TEST_F(DiscoveryDialogRangeLab, ARangeBehindTheRouterListsItsPrinters) {
  CDseDiscoveryDlg dlg(nullptr, kCaller);
  std::set<std::string> listed;
  host_.ExpectDialog(CDseDiscoveryDlg::kTemplateId, [&] {
    host_.ExpectDialog(15011, [&] {
      using namespace ps::ids::dlg15011;
      host_.Click(IDC_RANGE);
      if (host_.IsChecked(IDC_IPV6_SEARCH)) host_.Click(IDC_IPV6_SEARCH);
      host_.TypeIpAddress(IDC_IPV4_FROM, "203.0.113.1");
      host_.TypeIpAddress(IDC_IPV4_TO, "203.0.113.254");
      host_.Click(platform::IDOK);
    });
    host_.Click(IDC_ADVANCED);
    host_.Click(IDC_START_DISCOVERY);
    for (int steps = 0; dlg.SearchInProgress == 1 && steps < 3000; ++steps) {
      host_.PollSockets(20);
      host_.AdvanceClock(20);
    }
    EXPECT_EQ(dlg.SearchInProgress, 0);
    for (const DeviceRow& row : dlg.State().DeviceRows()) listed.insert(row.address);
    host_.Click(platform::IDCANCEL);
  });
  dlg.DoModal();
  // Cedar and Hazel are caller 127's families; the Elm printer (203.0.113.15) is not.
  EXPECT_EQ(listed, (std::set<std::string>{"203.0.113.11", "203.0.113.12", "203.0.113.13",
                                           "203.0.113.14"}));
}

}  // namespace
}  // namespace ps
