// The discovery dialog's selection on the scripted host: a selected row's web link in control
// 600 (IPv4 as it is, IPv6 in brackets, a link-local scope as "%25"), measured and sized, and
// OK enabled; a deselection or a selection during a search; an SNMPv3 row whose ID file does
// not decrypt (string 206, OK stays disabled); OK writing the six "Last Selected" values (the
// port from a loopback snmpd), Cancel removing them and restoring the working ID file, and the
// "QXLaunchND" event removing earlier values through Cancel. Rows come from AddDeviceRow.
//
// Reads go only to loopback addresses: the rows without an agent are SNMPv3 rows while no
// SNMPv3 credentials are configured, whose reads end at once without an answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "dialogs/discovery_dlg.h"
#include "discovery/selection_hand_over.h"
#include "discovery/handover_test_support.h"
#include "discovery/fake_network.h"
#include "modules/string_ids.h"
#include "platform/named_event.h"
#include "snmp/loopback_snmpd.h"
#include "snmpsettings/snmp_settings_store.h"
#include "ui/dialog_ids/dlg15010.h"
#include "ui/list_view.h"
#include "ui_support/scripted_host_gtest.h"

namespace ps {
namespace {

namespace pf = ps::platform;
using namespace ps::ids::dlg15010;
using snmp::testing::LoopbackSnmpd;
using snmp::testing::LoopbackSnmpdValues;
using test::IdFileTexts;
using test::TextsOf;

constexpr int kCaller = 129;
constexpr int kSnmpV3 = 3;
constexpr int kSnmpV1 = 1;

using Values = std::map<std::string, std::string>;

class DiscoveryDialogSelection : public ::testing::Test {
 protected:
  DiscoveryDialogSelection() { network_.UseOneInterface({198, 51, 100, 2}, {255, 255, 255, 0}); }

  int Run(std::function<void()> script) {
    dlg_.State().SetNetworkInfo(&network_);
    host_.ExpectDialog(CDseDiscoveryDlg::kTemplateId, std::move(script));
    return dlg_.DoModal();
  }

  void AddRow(const std::string& address, int nSnmpVersion) {
    dlg_.State().AddDeviceRow(("Printer at " + address).c_str(), address.c_str(), "Room 12", "Elm 2400", 0,
                      nSnmpVersion);
  }

  std::string HandOverKey() const { return test::Text(ids::kHandOverBaseKey) + "\\Installer"; }

  // Values a calling program was left by an earlier dialog.
  void WriteEarlierHandOver() {
    test::CreateKey(HandOverKey());
    for (const char* name : {kLastSelectedIp, kLastSelectedName, kLastSelectedLocation,
                             kLastSelectedModel, kLastSelectedPort, kLastSelectedSnmpVersion}) {
      test::SetValue(HandOverKey(), name, pf::REG_SZ, std::string("earlier\0", 8));
    }
  }

  // The caller's SNMP settings record: the version mode and its working ID file.
  void Configure(int nVersion) {
    test::SetValue(store_.KeyPath(), "SNMPVersion", pf::REG_DWORD, test::DwordBytes(nVersion));
    test::SetValue(store_.KeyPath(), "IDFilePath", pf::REG_SZ, store_.WorkingIdFile());
  }

  ui::Rect LinkRect() const { return dlg_.GetDlgItem(IDC_DEVICE_LINK)->GetWindowRect(); }

  test::ScratchHome home_;
  const CSnmpSettingsStore store_{kCaller};
  test::FakeNetwork network_;
  ui::GTestScriptedHost host_;
  CDseDiscoveryDlg dlg_{nullptr, kCaller};
};

TEST_F(DiscoveryDialogSelection, ASelectedRowShowsItsLinkMeasuredAndEnablesOk) {
  const std::pair<std::string, std::string> cases[] = {
      {"127.0.0.1", "http://127.0.0.1:8080"},
      {"::1", "http://[::1]:8080"},
      {"fe80::1%lo", "http://[fe80::1%25lo]:8080"},
  };
  Run([&] {
    for (const auto& [address, link] : cases) AddRow(address, kSnmpV3);
    for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
      const std::string& link = cases[row].second;
      ASSERT_TRUE(host_.SelectRow(IDC_DEVICE_LIST, row));
      EXPECT_EQ(dlg_.SelectedIndex, row);
      EXPECT_EQ(host_.Text(IDC_DEVICE_LINK), link);
      EXPECT_TRUE(host_.IsEnabled(IDC_DEVICE_LINK)) << link;
      EXPECT_TRUE(host_.IsEnabled(pf::IDOK)) << link;
      EXPECT_EQ(LinkRect().right - LinkRect().left, dlg_.GetTextExtent(link).cx) << link;
      EXPECT_EQ(LinkRect().bottom - LinkRect().top, 24) << link;
    }
    host_.Click(pf::IDCANCEL);
  });
  EXPECT_TRUE(host_.MessageBoxes().empty());
}

TEST_F(DiscoveryDialogSelection, ARowsReadThatGetsNoAnswerNeverHoldsTheDialog) {
  Run([&] {
    AddRow("127.0.0.1:1", kSnmpV1);  // nothing listens there
    ASSERT_TRUE(host_.SelectRow(IDC_DEVICE_LIST, 0));
    EXPECT_EQ(host_.Text(IDC_DEVICE_LINK), "http://127.0.0.1:1:8080");
    EXPECT_TRUE(host_.IsEnabled(pf::IDOK));
    EXPECT_EQ(host_.WatchedSourceCount(), 1u) << "the read is still out";
    host_.AdvanceClock(2900);
    EXPECT_EQ(host_.WatchedSourceCount(), 1u);
    host_.AdvanceClock(200);  // its 3 s have passed on the dialog's clock
    EXPECT_EQ(host_.WatchedSourceCount(), 0u);
    EXPECT_TRUE(host_.IsEnabled(pf::IDOK));
    host_.Click(pf::IDCANCEL);
  });
}

TEST_F(DiscoveryDialogSelection, ADeselectionOnlyDisablesOk) {
  Run([&] {
    AddRow("127.0.0.1", kSnmpV3);
    ASSERT_TRUE(host_.SelectRow(IDC_DEVICE_LIST, 0));
    ASSERT_TRUE(host_.IsEnabled(pf::IDOK));
    dlg_.GetListView(IDC_DEVICE_LIST)->SetItemState(0, 0, ui::LVIS_SELECTED);
    EXPECT_FALSE(host_.IsEnabled(pf::IDOK));
    EXPECT_EQ(host_.Text(IDC_DEVICE_LINK), "http://127.0.0.1:8080");  // left as it was
    host_.Click(pf::IDCANCEL);
  });
}

TEST_F(DiscoveryDialogSelection, ASelectionDuringASearchShowsNoLinkAndKeepsOkDisabled) {
  Run([&] {
    AddRow("127.0.0.1", kSnmpV3);
    dlg_.SearchInProgress = 1;
    ASSERT_TRUE(host_.SelectRow(IDC_DEVICE_LIST, 0));
    EXPECT_EQ(dlg_.SelectedIndex, 0);
    EXPECT_FALSE(host_.IsEnabled(IDC_DEVICE_LINK));
    EXPECT_EQ(LinkRect().right - LinkRect().left, 0);
    EXPECT_EQ(host_.Text(IDC_DEVICE_LINK), "");
    EXPECT_FALSE(host_.IsEnabled(pf::IDOK));
    dlg_.SearchInProgress = 0;
    host_.Click(pf::IDCANCEL);
  });
}

TEST_F(DiscoveryDialogSelection, AV3RowWhoseIdFileDoesNotDecryptShowsString206AndKeepsOkDisabled) {
  Configure(kSnmpV3);
  test::WriteFile(store_.WorkingIdFile(), "not an ID file");
  Run([&] {
    AddRow("127.0.0.1", kSnmpV3);
    host_.ExpectMessageBox(test::Text(ids::kIdFileUnreadable), pf::IDOK, "", pf::MB_ICONSTOP);
    ASSERT_TRUE(host_.SelectRow(IDC_DEVICE_LIST, 0));
    EXPECT_FALSE(host_.IsEnabled(pf::IDOK));
    EXPECT_EQ(host_.Text(IDC_DEVICE_LINK), "");
    // Cancel then fails to write back the credentials it could not read at start-up.
    host_.ExpectMessageBox("Unable to Generate IDFIle");
    host_.Click(pf::IDCANCEL);
  });
}

TEST_F(DiscoveryDialogSelection, CancelRemovesTheValuesAndRestoresTheWorkingIdFile) {
  Configure(kSnmpV3);
  ASSERT_TRUE(test::WriteIdFile(store_.WorkingIdFile(), IdFileTexts{}));
  WriteEarlierHandOver();
  const int result = Run([&] {
    // The credentials change while the dialog is open (as the SNMP settings dialog would).
    test::WriteFile(store_.WorkingIdFile(), "replaced");
    host_.PressKey(ui::VK_F1);  // a help page that Cancel closes
    ASSERT_NE(dlg_.HelpWindow, 0u);
    host_.Click(pf::IDCANCEL);
  });
  EXPECT_EQ(result, pf::IDCANCEL);
  EXPECT_EQ(dlg_.HelpWindow, 0u);
  EXPECT_TRUE(TextsOf(HandOverKey()).empty());
  V3IdFileCredentials restored;
  ASSERT_EQ(DecryptIdFileCredentials(store_.WorkingIdFile(), restored),
            IdFileDecryption::kDecrypted);
  EXPECT_STREQ(restored.szUserName, "md5des");
}

TEST_F(DiscoveryDialogSelection, TheNoDiscoveryEventRemovesEarlierValuesThroughCancel) {
  WriteEarlierHandOver();
  pf::NamedEvent holder;
  ASSERT_EQ(holder.Create("QXLaunchND"), pf::NamedEvent::CreateResult::Created);
  EXPECT_EQ(Run([] {}), pf::IDCANCEL);
  EXPECT_TRUE(TextsOf(HandOverKey()).empty());
}

TEST_F(DiscoveryDialogSelection, OkWithoutASelectedRowLeavesEarlierValues) {
  WriteEarlierHandOver();
  const int result = Run([&] {
    AddRow("127.0.0.1", kSnmpV3);
    ASSERT_TRUE(host_.SelectRow(IDC_DEVICE_LIST, 0));
    dlg_.GetListView(IDC_DEVICE_LIST)->SetItemState(0, 0, ui::LVIS_SELECTED);
    dlg_.EnableDlgItem(pf::IDOK, ui::TRUE);  // OK with no row selected
    host_.Click(pf::IDOK);
  });
  EXPECT_EQ(result, pf::IDOK);
  EXPECT_EQ(TextsOf(HandOverKey())[kLastSelectedIp], "earlier");
}

// A store that saves nothing does not end the dialog with OK: string 49 says so, and the user
// may try again or cancel.
TEST_F(DiscoveryDialogSelection, OkOnAStoreThatIsNoStoreShowsString49AndKeepsTheDialogOpen) {
  const std::filesystem::path file = pf::RegistryStoreFile();
  const int result = Run([&] {
    AddRow("127.0.0.1:1", kSnmpV1);
    ASSERT_TRUE(host_.SelectRow(IDC_DEVICE_LIST, 0));
    for (const char* suffix : {"", "-wal", "-shm"}) {
      std::filesystem::remove(file.string() + suffix);
    }
    test::WriteFile(file, "random bytes \x01\x02\xff");
    host_.ExpectMessageBox(test::Text(ids::kHandOverWriteFailed));
    host_.Click(pf::IDOK);
    EXPECT_FALSE(dlg_.HasEnded());
    EXPECT_TRUE(host_.IsEnabled(pf::IDOK));
    host_.Click(pf::IDCANCEL);
  });
  EXPECT_EQ(result, pf::IDCANCEL);
  EXPECT_EQ(test::ReadFile(file), "random bytes \x01\x02\xff");
}

// The values are written after the port read; when the store refuses them then, the dialog
// is given back instead of ending.
TEST_F(DiscoveryDialogSelection, OkWhoseWriteFailsAfterThePortReadGivesTheDialogBack) {
  const int result = Run([&] {
    AddRow("127.0.0.1:1", kSnmpV1);  // nothing listens there
    ASSERT_TRUE(host_.SelectRow(IDC_DEVICE_LIST, 0));
    host_.Click(pf::IDOK);
    EXPECT_FALSE(host_.IsEnabled(pf::IDOK)) << "held for the read";
    EXPECT_TRUE(test::KeyExists(HandOverKey()));
    EXPECT_TRUE(TextsOf(HandOverKey()).empty()) << "nothing written before the read ends";
    pf::RegDeleteTreeA(HKEY_CURRENT_USER, HandOverKey().c_str());  // the open key goes
    host_.ExpectMessageBox(test::Text(ids::kHandOverWriteFailed));
    host_.AdvanceClock(3100);
    EXPECT_FALSE(dlg_.HasEnded());
    EXPECT_TRUE(host_.IsEnabled(pf::IDOK));
    host_.Click(pf::IDCANCEL);
  });
  EXPECT_EQ(result, pf::IDCANCEL);
}

class DiscoveryDialogSelectionWithAgent : public DiscoveryDialogSelection {
 protected:
  void SetUp() override {
    if (!agent_.available()) GTEST_SKIP() << "snmpd is not available";
  }
  LoopbackSnmpd agent_;
};

TEST_F(DiscoveryDialogSelection, OkWithAPortThatDoesNotAnswerEndsAfterItsTimeoutWithNoPort) {
  const int result = Run([&] {
    AddRow("127.0.0.1:1", kSnmpV1);  // nothing listens there
    ASSERT_TRUE(host_.SelectRow(IDC_DEVICE_LIST, 0));
    host_.Click(pf::IDOK);
    host_.AdvanceClock(2900);
    EXPECT_FALSE(dlg_.HasEnded());
    host_.AdvanceClock(200);
  });
  EXPECT_EQ(result, pf::IDOK);
  EXPECT_EQ(TextsOf(HandOverKey()), (Values{{kLastSelectedIp, "127.0.0.1:1"},
                                            {kLastSelectedName, "Printer at 127.0.0.1:1"},
                                            {kLastSelectedLocation, "Room 12"},
                                            {kLastSelectedModel, "Elm 2400"},
                                            {kLastSelectedSnmpVersion, "V1/V2"},
                                            {kLastSelectedPort, ""}}));
}

TEST_F(DiscoveryDialogSelectionWithAgent, ASelectedRowsReadGoesOutWhileItsLinkShows) {
  Run([&] {
    AddRow(agent_.ipv4(), kSnmpV1);
    ASSERT_TRUE(host_.SelectRow(IDC_DEVICE_LIST, 0));
    EXPECT_EQ(host_.Text(IDC_DEVICE_LINK), "http://" + agent_.ipv4() + ":8080");
    EXPECT_TRUE(host_.IsEnabled(pf::IDOK));
    EXPECT_EQ(host_.WatchedSourceCount(), 1u) << "the read is still out";
    host_.AdvanceClock(0);  // its step that is due now sends it
    for (int wait = 0; wait < 150 && host_.WatchedSourceCount() > 0; ++wait) {
      host_.PollSockets(20);
    }
    EXPECT_EQ(host_.WatchedSourceCount(), 0u) << "the agent answered (no time passed)";
    host_.Click(pf::IDCANCEL);
  });
}

TEST_F(DiscoveryDialogSelectionWithAgent, OkWritesTheSixValuesOfTheSelectedRowAndEnds) {
  WriteEarlierHandOver();
  const int result = Run([&] {
    AddRow("127.0.0.1", kSnmpV3);
    AddRow(agent_.ipv4(), kSnmpV1);
    ASSERT_TRUE(host_.SelectRow(IDC_DEVICE_LIST, 1));
    ASSERT_TRUE(host_.IsEnabled(pf::IDOK));
    host_.PressKey(ui::VK_F1);  // a help page that OK closes
    host_.Click(pf::IDOK);
    // The port read is out: the dialog holds its controls, Cancel does nothing, and it ends
    // once the agent has answered (no time passes on the dialog's clock).
    EXPECT_FALSE(dlg_.HasEnded());
    EXPECT_EQ(dlg_.ReadHoldsDialog, 1);
    for (int id :
         {int{pf::IDOK}, int{pf::IDCANCEL}, int{IDC_START_DISCOVERY}, int{IDC_DEVICE_LIST}}) {
      EXPECT_FALSE(host_.IsEnabled(id)) << id;
    }
    host_.PressKey(ui::VK_ESCAPE);
    EXPECT_FALSE(dlg_.HasEnded());
    host_.AdvanceClock(0);
    for (int wait = 0; wait < 150 && !dlg_.HasEnded(); ++wait) host_.PollSockets(20);
  });
  EXPECT_EQ(result, pf::IDOK);
  EXPECT_EQ(TextsOf(HandOverKey()), (Values{{kLastSelectedIp, agent_.ipv4()},
                                            {kLastSelectedName, "Printer at " + agent_.ipv4()},
                                            {kLastSelectedLocation, "Room 12"},
                                            {kLastSelectedModel, "Elm 2400"},
                                            {kLastSelectedSnmpVersion, "V1/V2"},
                                            {kLastSelectedPort, LoopbackSnmpdValues::kPort}}));
  EXPECT_EQ(dlg_.SelectedAddress, agent_.ipv4());
  EXPECT_EQ(dlg_.SelectedName, "Printer at " + agent_.ipv4());
  EXPECT_EQ(dlg_.HelpWindow, 0u);
  EXPECT_TRUE(host_.MessageBoxes().empty());
}

}  // namespace
}  // namespace ps
