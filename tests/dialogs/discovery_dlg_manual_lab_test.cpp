// The discovery dialog's Manual Selection against a lab printer in SNMPv3 mode, inside the
// lab's client namespace, on the scripted host: with the configured ID file of the printer's
// user the printer answers, its row is listed as "V3" and the last-selected ID file follows
// the configured one; with an ID file of an unknown user it does not answer (string 211), no
// row is added and the last-selected file is copied back over the configured one.
#include <gtest/gtest.h>

#include <string>

#include "caller/module_state.h"
#include "dialogs/discovery_dlg.h"
#include "dialogs/manual_selection_dlg.h"
#include "discovery/handover_test_support.h"
#include "discovery/fake_network.h"
#include "lab_support/lab_network.h"
#include "modules/string_ids.h"
#include "snmpsettings/snmp_settings_store.h"
#include "ui/dialog_ids/dlg102.h"
#include "ui/dialog_ids/dlg15010.h"
#include "ui_support/scripted_host_gtest.h"

namespace ps {
namespace {

namespace pf = ps::platform;
using namespace ps::ids::dlg15010;
namespace manual = ps::ids::dlg102;

constexpr int kCaller = 129;
const test::IdFileUser kLabUser{"labmd5", "labauth-md5", "labpriv-md5", 1, 2};
const test::IdFileUser kUnknownUser{"nobody", "nobody-auth", "nobody-priv", 1, 2};

class DiscoveryDialogManualLab : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!LabTestsCanRun() || CurrentLabPrefix().empty()) GTEST_SKIP() << "needs the lab (root)";
    const std::vector<LabPrinter> printers = ListLabPrinters(CurrentLabPrefix());
    ASSERT_EQ(printers.size(), 1u);
    printer_ = printers[0].ipv4;
    CurrentCallerCode = kCaller;
    network_.UseOneInterface({198, 51, 100, 2}, {255, 255, 255, 0});
  }

  void WriteIdFile(const std::string& path, const test::IdFileUser& user) {
    ASSERT_NE(CipherLibrary().EncryptIDFile(path.c_str(), "PGN", user.user, user.authPassword,
                                            user.privPassword, user.authCode, user.privCode),
              0);
  }

  // Opens the dialog, types the lab printer in, runs `check` (before the dialog's Cancel
  // commits the working ID file) and returns the rows then listed.
  std::vector<DeviceRow> AddPrinterManually(const std::function<void()>& check) {
    CDseDiscoveryDlg dlg(nullptr, kCaller);
    dlg.State().SetNetworkInfo(&network_);
    std::vector<DeviceRow> rows;
    host_.ExpectDialog(CDseDiscoveryDlg::kTemplateId, [&] {
      host_.ExpectDialog(CManualSelectionDlg::kTemplateId, [&] {
        host_.Type(manual::IDC_NAME, "Lab printer");
        host_.TypeIpAddress(manual::IDC_IPV4_ADDRESS, printer_);
        host_.Click(pf::IDOK);
      });
      EXPECT_TRUE(host_.Click(IDC_MANUAL_SELECTION));
      // The SNMPv3 check runs on the dialog's loop: real answers, virtual timeout.
      for (int steps = 0; dlg.ReadHoldsDialog == 1 && steps < 300; ++steps) {
        host_.PollSockets(20);
        host_.AdvanceClock(20);
      }
      EXPECT_EQ(dlg.ReadHoldsDialog, 0);
      rows = dlg.State().DeviceRows();
      check();
      host_.Click(pf::IDCANCEL);
    });
    dlg.DoModal();
    return rows;
  }

  test::ScratchHome home_;
  const CSnmpSettingsStore store_{kCaller};
  test::FakeNetwork network_;
  ui::GTestScriptedHost host_;
  std::string printer_;
};

TEST_F(DiscoveryDialogManualLab, WithThePrintersIdFileItIsListedAndBecomesTheLastSelected) {
  test::StoreSnmpSettings(kCaller, 3, kLabUser);
  WriteIdFile(store_.LastSelectedIdFile(), kUnknownUser);
  const std::string configured = test::ReadFile(store_.WorkingIdFile());
  ASSERT_NE(test::ReadFile(store_.LastSelectedIdFile()), configured);

  const std::vector<DeviceRow> rows = AddPrinterManually([&] {
    EXPECT_EQ(test::ReadFile(store_.LastSelectedIdFile()), configured);
    EXPECT_EQ(test::ReadFile(store_.WorkingIdFile()), configured);
  });
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].address, printer_);
  EXPECT_EQ(rows[0].versionText, test::Text(ids::kVersionV3));
}

TEST_F(DiscoveryDialogManualLab, WithAWrongIdFileItIsRefusedAndTheLastSelectedComesBack) {
  test::StoreSnmpSettings(kCaller, 3, kUnknownUser);
  WriteIdFile(store_.LastSelectedIdFile(), kLabUser);
  const std::string lastSelected = test::ReadFile(store_.LastSelectedIdFile());
  ASSERT_NE(test::ReadFile(store_.WorkingIdFile()), lastSelected);

  host_.ExpectMessageBox(test::Text(ids::kV3DeviceNotAnswering), pf::IDOK,
                         test::Text(ids::kErrorCaption), pf::MB_ICONSTOP);
  const std::vector<DeviceRow> rows = AddPrinterManually([&] {
    EXPECT_EQ(test::ReadFile(store_.WorkingIdFile()), lastSelected);
    EXPECT_EQ(test::ReadFile(store_.LastSelectedIdFile()), lastSelected);
  });
  EXPECT_TRUE(rows.empty());
}

}  // namespace
}  // namespace ps
