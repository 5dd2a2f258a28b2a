// The discovery dialog's search against the lab (the discovery run's lab), inside the lab's
// client namespace, on the scripted host: Start Discovery, the host stepping the dialog's
// request loop while the virtual clock runs the timers, and the list that comes out is the
// sequential algorithm's, in its order, for the stored version mode 13; and after a range
// chosen in the Discovery Settings dialog ("&Advanced..."), only the printers inside it, and
// after families and a transport chosen there, only the printers of those over it; and
// OK in that dialog checking the SNMPv3 rows again with the working ID file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "caller/module_state.h"
#include "dialogs/discovery_dlg.h"
#include "discovery/discovery_run.h"
#include "lab_support/lab_network.h"
#include "snmpsettings/snmp_settings_store.h"
#include "snmpsettings/snmp_settings_test_support.h"  // tests/snmpsettings: ScratchHome
#include "ui/dialog_ids/dlg15010.h"
#include "ui/dialog_ids/dlg15011.h"
#include "ui_support/scripted_host_gtest.h"

namespace ps {
namespace {

using namespace ps::ids::dlg15010;
constexpr int kCaller = 127;

std::vector<std::string> ListRows(const ui::ListView& list) {
  std::vector<std::string> rows;
  for (int row = 0; row < list.GetItemCount(); ++row) {
    std::string text;
    for (int column = 0; column < 5; ++column) text += list.GetItemText(row, column) + " | ";
    rows.push_back(text);
  }
  return rows;
}

std::vector<std::string> StateRows(const DiscoveryState& state) {
  std::vector<std::string> rows;
  for (const DeviceRow& row : state.DeviceRows()) {
    rows.push_back(row.name + " | " + row.address + " | " + row.versionText + " | " + row.location +
                   " | " + row.model + " | ");
  }
  return rows;
}

class DiscoveryDialogLab : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!LabTestsCanRun() || CurrentLabPrefix().empty()) GTEST_SKIP() << "needs the lab (root)";
    unsetenv("PRINTSCOUT_OS_MAJOR");
    // Both SNMP versions, with the ID file of the lab's user labmd5 (MD5, DES).
    test::StoreSnmpSettings(kCaller, 13,
                            test::IdFileUser{"labmd5", "labauth-md5", "labpriv-md5", 1, 2});
  }

  // The rows of the sequential algorithm with the settings a dialog of the caller starts with,
  // or with the settings given.
  std::vector<std::string> SequentialRows(const SearchSettings* settings = nullptr) const {
    DiscoveryState state(kCaller);
    state.PrepareSearch(SearchPurpose::kInteractive);
    if (settings != nullptr) state.SetSettings(*settings);
    RunSequentialDiscovery(state);
    return StateRows(state);
  }

  // Runs a search in the open dialog until its closing step has ended (bounded: 60 s of
  // clock); real answers, virtual timers.
  void SearchToTheEnd(CDseDiscoveryDlg& dlg) {
    host_.Click(IDC_START_DISCOVERY);
    for (int steps = 0; dlg.SearchInProgress == 1 && steps < 3000; ++steps) {
      host_.PollSockets(20);
      host_.AdvanceClock(20);
    }
    EXPECT_EQ(dlg.SearchInProgress, 0);
  }

  struct ChosenSearch {
    SearchSettings chosen;            // as the settings dialog's OK gave them back
    std::vector<DeviceRow> rows;      // the state's rows after the search
    std::vector<std::string> listed;  // the list view's rows
  };
  // Opens the dialog, chooses settings through "&Advanced..." (inSettings acts in the
  // settings dialog, then its OK is pressed), searches to the end and cancels.
  ChosenSearch SearchWithChosenSettings(const std::function<void()>& inSettings) {
    CDseDiscoveryDlg dlg(nullptr, kCaller);
    ChosenSearch search;
    host_.ExpectDialog(CDseDiscoveryDlg::kTemplateId, [&] {
      host_.ExpectDialog(15011, [&] {
        inSettings();
        host_.Click(platform::IDOK);
      });
      host_.Click(IDC_ADVANCED);
      EXPECT_EQ(dlg.State().SettingsConfirmed(), 1);
      search.chosen = dlg.State().Settings();
      SearchToTheEnd(dlg);
      search.rows = dlg.State().DeviceRows();
      search.listed = ListRows(*dlg.GetListView(IDC_DEVICE_LIST));
      host_.Click(platform::IDCANCEL);
    });
    dlg.DoModal();
    return search;
  }

  test::ScratchHome home_;
  ui::GTestScriptedHost host_;
};

TEST_F(DiscoveryDialogLab, StartDiscoveryListsTheSequentialAlgorithmsRowsInItsOrder) {
  CDseDiscoveryDlg dlg(nullptr, kCaller);
  std::vector<std::string> rows;
  int steps = 0;
  host_.ExpectDialog(CDseDiscoveryDlg::kTemplateId, [&] {
    host_.Click(IDC_START_DISCOVERY);
    // Real answers, virtual timers: the host steps the loop as answers arrive and the clock
    // runs on, until the closing step has given the controls back (bounded: 60 s of clock).
    while (dlg.SearchInProgress == 1 && steps < 3000) {
      host_.PollSockets(20);
      host_.AdvanceClock(20);
      ++steps;
    }
    EXPECT_EQ(dlg.SearchInProgress, 0);
    rows = ListRows(*dlg.GetListView(IDC_DEVICE_LIST));
    EXPECT_EQ(rows, StateRows(dlg.State()));
    EXPECT_TRUE(dlg.State().DiscoveredAddresses().empty());  // the history writer took them
    host_.Click(platform::IDCANCEL);
  });
  dlg.DoModal();
  EXPECT_FALSE(rows.empty());
  EXPECT_EQ(rows, SequentialRows());
}

TEST_F(DiscoveryDialogLab, RangeChosenInTheSettingsDialogLimitsTheSearch) {
  // The lab's IPv4 printers by address; the range leaves out the lowest and the highest.
  std::vector<IPv4Address> found;
  for (const DeviceRow& row : [] {
         DiscoveryState state(kCaller);
         state.PrepareSearch(SearchPurpose::kInteractive);
         RunSequentialDiscovery(state);
         return state.DeviceRows();
       }()) {
    const IPv4Address address = IPv4Address::FromText(row.address);
    if (address.IsValid()) found.push_back(address);  // the IPv4 rows
  }
  ASSERT_GE(found.size(), 3u);
  std::sort(found.begin(), found.end(),
            [](const IPv4Address& a, const IPv4Address& b) { return a.Octets() < b.Octets(); });
  const IPv4Address from = found[1];
  const IPv4Address to = found[found.size() - 2];

  const ChosenSearch search = SearchWithChosenSettings([&] {
    using namespace ps::ids::dlg15011;
    host_.Click(IDC_RANGE);
    if (host_.IsChecked(IDC_IPV6_SEARCH)) host_.Click(IDC_IPV6_SEARCH);
    host_.TypeIpAddress(IDC_IPV4_FROM, from.PrintableText());
    host_.TypeIpAddress(IDC_IPV4_TO, to.PrintableText());
  });
  for (const DeviceRow& row : search.rows) {
    const IPv4Address address = IPv4Address::FromText(row.address);
    EXPECT_TRUE(from.Octets() <= address.Octets() && address.Octets() <= to.Octets())
        << row.address;
  }
  EXPECT_FALSE(search.listed.empty());
  EXPECT_LT(search.listed.size(), found.size());
  EXPECT_EQ(search.listed, SequentialRows(&search.chosen));
}

TEST_F(DiscoveryDialogLab, FamiliesAndTransportChosenInTheSettingsDialogLimitTheSearch) {
  // Only the list's last item (Oak, which carries Cedar) and only IPv6 on the local subnet:
  // the next search lists the lab's Cedar printer by its IPv6 address and nothing else.
  const ChosenSearch search = SearchWithChosenSettings([&] {
    using namespace ps::ids::dlg15011;
    host_.Click(IDC_FAMILY_DROP);
    const ui::CheckListBox* families = host_.ActiveDialog()->GetCheckListBox(IDC_FAMILY_LIST);
    ASSERT_EQ(families->GetCount(), 5);
    for (int item = 0; item < families->GetCount(); ++item) {
      const bool wanted = item == 4;
      if ((families->GetCheck(item) == 1) != wanted) host_.ToggleListCheck(IDC_FAMILY_LIST, item);
    }
    host_.Click(IDC_LOCAL_SUBNET);
    if (host_.IsChecked(IDC_IPV4_SEARCH)) host_.Click(IDC_IPV4_SEARCH);
    if (!host_.IsChecked(IDC_IPV6_SEARCH)) host_.Click(IDC_IPV6_SEARCH);
  });
  EXPECT_EQ(search.chosen.IPv4Search, 0);
  EXPECT_EQ(search.chosen.Cedar, 1);
  EXPECT_EQ(search.chosen.Hazel, 0);
  EXPECT_EQ(search.chosen.Birch, 0);
  for (const DeviceRow& row : search.rows) {
    EXPECT_NE(row.address.find(':'), std::string::npos) << row.address << ": IPv6 only";
    EXPECT_NE(row.name.find("Cedar"), std::string::npos) << row.name << ": Cedar only";
  }
  EXPECT_FALSE(search.listed.empty());
  EXPECT_EQ(search.listed, SequentialRows(&search.chosen));
}

TEST_F(DiscoveryDialogLab, OkInTheSettingsDialogChecksTheV3RowsAgain) {
  // Printer 1 (Elm) has the ID file's user labmd5, printer 7 (Birch) only labsha.
  CurrentCallerCode = kCaller;
  const CSnmpSettingsStore store(kCaller);
  std::filesystem::remove(store.LastSelectedIdFile());
  CDseDiscoveryDlg dlg(nullptr, kCaller);
  std::vector<std::string> addresses;
  host_.ExpectDialog(CDseDiscoveryDlg::kTemplateId, [&] {
    dlg.State().AddDeviceRow("Elm over V1", "198.51.100.11", "", "", 0, 1);
    dlg.State().AddDeviceRow("Birch", "198.51.100.17", "", "", 0, 3);
    dlg.State().AddDeviceRow("Elm", "198.51.100.11", "", "", 0, 3);
    host_.ExpectDialog(15011, [&] { host_.Click(platform::IDOK); });
    host_.Click(IDC_ADVANCED);
    // The checks run on the dialog's loop, which holds it until they have ended; the
    // settings come back then.
    EXPECT_EQ(dlg.ReadHoldsDialog, 1);
    EXPECT_EQ(dlg.State().SettingsConfirmed(), 0);
    EXPECT_FALSE(host_.IsEnabled(IDC_START_DISCOVERY));
    for (int steps = 0; dlg.ReadHoldsDialog == 1 && steps < 300; ++steps) {
      host_.PollSockets(20);
      host_.AdvanceClock(20);
    }
    EXPECT_EQ(dlg.ReadHoldsDialog, 0);
    EXPECT_EQ(dlg.State().SettingsConfirmed(), 1);
    EXPECT_TRUE(host_.IsEnabled(IDC_START_DISCOVERY));
    for (const DeviceRow& row : dlg.State().DeviceRows()) addresses.push_back(row.name);
    EXPECT_EQ(dlg.GetListView(IDC_DEVICE_LIST)->GetItemCount(), 2);
    host_.Click(platform::IDCANCEL);
  });
  dlg.DoModal();
  CurrentCallerCode = 0;
  EXPECT_EQ(addresses, (std::vector<std::string>{"Elm over V1", "Elm"}));
  ASSERT_TRUE(std::filesystem::exists(store.LastSelectedIdFile()));
  EXPECT_EQ(test::ReadFile(store.LastSelectedIdFile()), test::ReadFile(store.WorkingIdFile()));
}

}  // namespace
}  // namespace ps
