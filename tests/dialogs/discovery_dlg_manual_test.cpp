// The discovery dialog's Manual Selection on the scripted host: the row a typed-in printer
// gets (version text by the configured mode, no model, no history record), the duplicate
// rules (IPv6 in full form and ignoring case, names ignoring case), the 64-row limit counting
// searched rows, and the SNMPv3 check's refusals: no readable ID file (string 206) and no
// answer (string 211, the last-selected ID file copied back over the configured one). The
// check that a printer answers is the lab test's (discovery_dlg_manual_lab_test.cpp).
//
// Reads go only to loopback addresses where no agent listens.
#include <gtest/gtest.h>

#include <string>

#include "caller/module_state.h"
#include "dialogs/discovery_dlg.h"
#include "dialogs/manual_selection_dlg.h"
#include "discovery/handover_test_support.h"
#include "discovery/fake_network.h"
#include "modules/string_ids.h"
#include "snmpsettings/snmp_settings_store.h"
#include "ui/dialog_ids/dlg102.h"
#include "ui/dialog_ids/dlg15010.h"
#include "ui/list_view.h"
#include "ui_support/scripted_host_gtest.h"

namespace ps {
namespace {

namespace pf = ps::platform;
using pf::UINT;
using namespace ps::ids::dlg15010;
namespace manual = ps::ids::dlg102;
using test::IdFileTexts;

constexpr int kCaller = 129;

class DiscoveryDialogManual : public ::testing::Test {
 protected:
  DiscoveryDialogManual() {
    CurrentCallerCode = kCaller;
    network_.UseOneInterface({198, 51, 100, 2}, {255, 255, 255, 0});
    network_.names = {{1, "lo"}, {7, "lab0"}};  // the interfaces an IPv6 address may name
  }

  int Run(std::function<void()> script) {
    dlg_.State().SetNetworkInfo(&network_);
    host_.ExpectDialog(CDseDiscoveryDlg::kTemplateId, [this, script = std::move(script)] {
      script();
      host_.Click(pf::IDCANCEL);
    });
    return dlg_.DoModal();
  }

  // Types a printer into the Manual Selection dialog and presses OK: an IPv4 address, or an
  // IPv6 one (with a colon in it) after choosing IPv6.
  void AddManually(const std::string& name, const std::string& address,
                   const std::string& location = "Hall 2") {
    host_.ExpectDialog(CManualSelectionDlg::kTemplateId, [&] {
      host_.Type(manual::IDC_NAME, name);
      host_.Type(manual::IDC_LOCATION, location);
      if (address.find(':') != std::string::npos) {
        host_.Click(manual::IDC_USE_IPV6);
        host_.Type(manual::IDC_IPV6_ADDRESS, address);
      } else {
        host_.TypeIpAddress(manual::IDC_IPV4_ADDRESS, address);
      }
      host_.Click(pf::IDOK);
    });
    ASSERT_TRUE(host_.Click(IDC_MANUAL_SELECTION));
  }

  void ExpectError(UINT nStringId) {
    host_.ExpectMessageBox(test::Text(nStringId), pf::IDOK, test::Text(ids::kErrorCaption),
                           pf::MB_ICONSTOP);
  }

  void Configure(int nVersion) {
    test::SetValue(store_.KeyPath(), "SNMPVersion", pf::REG_DWORD, test::DwordBytes(nVersion));
    test::SetValue(store_.KeyPath(), "IDFilePath", pf::REG_SZ, store_.WorkingIdFile());
  }

  std::string ListText(int row, int column) const {
    return dlg_.GetListView(IDC_DEVICE_LIST)->GetItemText(row, column);
  }

  test::ScratchHome home_;
  const CSnmpSettingsStore store_{kCaller};
  test::FakeNetwork network_;
  ui::GTestScriptedHost host_;
  CDseDiscoveryDlg dlg_{nullptr, kCaller};
};

TEST_F(DiscoveryDialogManual, APrinterTypedInIsListedWithoutAQueryOutsideVersionMode3) {
  for (const int nVersion : {0, 1, 13}) {  // 0: nothing configured
    SCOPED_TRACE(nVersion);
    CDseDiscoveryDlg dlg{nullptr, kCaller};
    if (nVersion != 0) Configure(nVersion);
    dlg.State().SetNetworkInfo(&network_);
    host_.ExpectDialog(CDseDiscoveryDlg::kTemplateId, [&] {
      dlg.State().AddDeviceRow("Found", "198.51.100.7", "Room 1", "Elm 2400", 0, 1);
      const std::size_t historyBefore = dlg.State().DiscoveredAddresses().size();
      AddManually("Front desk", "198.51.100.9", "Hall 2");
      ASSERT_EQ(dlg.State().DeviceRows().size(), 2u);
      const DeviceRow& row = dlg.State().DeviceRows().back();
      EXPECT_EQ(row.name, "Front desk");
      EXPECT_EQ(row.address, "198.51.100.9");
      EXPECT_EQ(row.versionText, test::Text(ids::kVersionV1V2));
      EXPECT_EQ(row.location, "Hall 2");
      EXPECT_EQ(row.model, "");
      EXPECT_EQ(row.image, kDeviceRowImage);
      EXPECT_EQ(dlg.State().DiscoveredAddresses().size(), historyBefore);
      const ui::ListView* list = dlg.GetListView(IDC_DEVICE_LIST);
      ASSERT_EQ(list->GetItemCount(), 2);
      EXPECT_EQ(list->GetItemText(1, 0), "Front desk");
      EXPECT_EQ(list->GetItemText(1, 1), "198.51.100.9");
      EXPECT_EQ(list->GetItemText(1, 2), test::Text(ids::kVersionV1V2));
      EXPECT_EQ(list->GetItemText(1, 3), "Hall 2");
      EXPECT_EQ(list->GetItemText(1, 4), "");
      host_.Click(pf::IDCANCEL);
    });
    dlg.DoModal();
  }
  EXPECT_TRUE(host_.MessageBoxes().empty());
}

TEST_F(DiscoveryDialogManual, CancelInTheManualSelectionAddsNothing) {
  Run([&] {
    host_.ExpectDialog(CManualSelectionDlg::kTemplateId, [&] {
      host_.Type(manual::IDC_NAME, "Front desk");
      host_.TypeIpAddress(manual::IDC_IPV4_ADDRESS, "198.51.100.9");
      host_.Click(pf::IDCANCEL);
    });
    ASSERT_TRUE(host_.Click(IDC_MANUAL_SELECTION));
    EXPECT_TRUE(dlg_.State().DeviceRows().empty());
  });
}

// A listed row, the entry typed in, and whether it is refused as already listed.
struct DuplicateCase {
  const char* what;
  const char* listedName;
  const char* listedAddress;
  const char* name;
  const char* address;
  bool refused;
  const char* shown;  // the new row's address when accepted
};

TEST_F(DiscoveryDialogManual, APrinterAlreadyListedIsRefused) {
  const DuplicateCase cases[] = {
      {"same IPv4 and name", "Front Desk", "198.51.100.9", "front desk", "198.51.100.9", true},
      {"same IPv4, other name", "Front Desk", "198.51.100.9", "Back office", "198.51.100.9", false,
       "198.51.100.9"},
      {"same name, other IPv4", "Front Desk", "198.51.100.9", "Front Desk", "198.51.100.10", false,
       "198.51.100.10"},
      {"IPv6 in another form and case", "Front Desk", "2001:DB8:0:0:0:0:0:1", "FRONT DESK",
       "2001:0db8::0001", true},
      {"IPv6, other name", "Front Desk", "2001:db8::1", "Back office", "2001:db8::1", false,
       "2001:db8::1"},
      {"IPv6 against its full form", "Front Desk", "2001:0db8:0000:0000:0000:0000:0000:0001",
       "Front Desk", "2001:db8::1", true},
      // A link-local printer as the search lists it, typed in with its interface.
      {"link-local, same interface", "Front Desk", "fe80::1808:f7ff:fed8:a3e5%lab0", "Front Desk",
       "FE80:0:0:0:1808:F7FF:FED8:A3E5%lab0", true},
      {"link-local, other interface", "Front Desk", "fe80::1808:f7ff:fed8:a3e5%lab0", "Front Desk",
       "fe80::1808:f7ff:fed8:a3e5%lo", false, "fe80::1808:f7ff:fed8:a3e5%lo"},
      {"link-local by interface index", "Front Desk", "fe80::5%lo", "Back office", "fe80::5%7",
       false, "fe80::5%lab0"},
  };
  for (const DuplicateCase& c : cases) {
    SCOPED_TRACE(c.what);
    CDseDiscoveryDlg dlg{nullptr, kCaller};
    network_.AddIPv6("2001:db8::2");
    dlg.State().SetNetworkInfo(&network_);
    host_.ExpectDialog(CDseDiscoveryDlg::kTemplateId, [&] {
      dlg.State().SetTransports({.TcpIpAvailable = 1, .IPv4Available = 1, .IPv6Available = 1});
      dlg.State().AddDeviceRow(c.listedName, c.listedAddress, "Room 1", "Elm 2400", 0, 1);
      if (c.refused) ExpectError(ids::kDuplicateDevice);
      AddManually(c.name, c.address);
      ASSERT_EQ(dlg.State().DeviceRows().size(), c.refused ? 1u : 2u);
      if (!c.refused) {
        EXPECT_EQ(dlg.State().DeviceRows().back().address, c.shown);
      }
      host_.Click(pf::IDCANCEL);
    });
    dlg.DoModal();
  }
}

TEST_F(DiscoveryDialogManual, TheListHoldsAtMost64RowsCountingSearchedOnes) {
  Run([&] {
    for (int n = 1; n <= 63; ++n) {
      const std::string address = "198.51.100." + std::to_string(n);
      dlg_.State().AddDeviceRow(("Found " + address).c_str(), address.c_str(), "", "", 0, 1);
    }
    AddManually("Sixty-fourth", "198.51.100.200");
    ASSERT_EQ(dlg_.State().DeviceRows().size(), 64u);
    ExpectError(ids::kDeviceListFull);  // and no Manual Selection dialog opens
    ASSERT_TRUE(host_.Click(IDC_MANUAL_SELECTION));
    EXPECT_EQ(dlg_.State().DeviceRows().size(), 64u);
  });
}

TEST_F(DiscoveryDialogManual, InVersionMode3AnUnreadableIdFileAddsNoRow) {
  Configure(3);
  test::WriteFile(store_.WorkingIdFile(), "not an ID file");
  Run([&] {
    ExpectError(ids::kIdFileUnreadable);
    AddManually("Front desk", "127.0.0.1");
    EXPECT_TRUE(dlg_.State().DeviceRows().empty());
    host_.ExpectMessageBox("Unable to Generate IDFIle");  // Cancel cannot restore it either
  });
}

TEST_F(DiscoveryDialogManual, InVersionMode3APrinterNotAnsweringRestoresTheLastSelectedIdFile) {
  Configure(3);
  ASSERT_TRUE(test::WriteIdFile(store_.WorkingIdFile(), IdFileTexts{.user = "wrong"}));
  ASSERT_TRUE(test::WriteIdFile(store_.LastSelectedIdFile(), IdFileTexts{}));
  const std::string strLastSelected = test::ReadFile(store_.LastSelectedIdFile());
  Run([&] {
    dlg_.State().SetSameIdCredentials(1);
    AddManually("Front desk", "127.0.0.1");  // no agent with that user answers there
    // The check is out: the dialog holds its buttons and list, still listing nothing.
    EXPECT_EQ(dlg_.ReadHoldsDialog, 1);
    EXPECT_FALSE(host_.IsEnabled(IDC_MANUAL_SELECTION));
    EXPECT_FALSE(host_.IsEnabled(pf::IDCANCEL));
    host_.PressKey(ui::VK_ESCAPE);  // held: Cancel does nothing
    EXPECT_FALSE(dlg_.HasEnded());
    ExpectError(ids::kV3DeviceNotAnswering);
    host_.AdvanceClock(3100);  // its 3 s have passed
    EXPECT_EQ(dlg_.ReadHoldsDialog, 0);
    EXPECT_TRUE(host_.IsEnabled(IDC_MANUAL_SELECTION)) << "given back";
    EXPECT_TRUE(host_.IsEnabled(pf::IDCANCEL));
    EXPECT_FALSE(host_.IsEnabled(pf::IDOK)) << "as it was: no row selected";
    EXPECT_TRUE(dlg_.State().DeviceRows().empty());
    EXPECT_EQ(dlg_.State().SameIdCredentials(), 0);
    EXPECT_EQ(test::ReadFile(store_.WorkingIdFile()), strLastSelected);
    EXPECT_EQ(test::ReadFile(store_.LastSelectedIdFile()), strLastSelected);
  });
}

}  // namespace
}  // namespace ps
