// The discovery dialog's window on the scripted host, over network facts of the test's
// choosing: the texts, columns and hidden Help button of its start-up, Manual Selection
// without any transport, the "QXLaunchND" event closing it through Cancel, F1 opening its
// help page, Close ignored while a search runs, and the list view following the rows.
#include "dialogs/discovery_dlg.h"

#include <gtest/gtest.h>

#include <string>

#include "discovery/fake_network.h"
#include "modules/language_library.h"
#include "modules/string_ids.h"
#include "platform/named_event.h"
#include "snmpsettings/snmp_settings_test_support.h"  // tests/snmpsettings: ScratchHome
#include "ui/dialog_ids/dlg15010.h"
#include "ui_support/scripted_host_gtest.h"

namespace ps {
namespace {

namespace pf = ps::platform;
using namespace ps::ids::dlg15010;

std::string LanguageText(pf::UINT id) { return LanguageLibrary().Load(id); }

class DiscoveryDialog : public ::testing::Test {
 protected:
  DiscoveryDialog() { network_.UseOneInterface({198, 51, 100, 2}, {255, 255, 255, 0}); }

  // Runs the dialog modally; the script acts once it is initialised.
  int Run(CDseDiscoveryDlg& dlg, std::function<void()> script) {
    dlg.State().SetNetworkInfo(&network_);
    host_.ExpectDialog(CDseDiscoveryDlg::kTemplateId, std::move(script));
    return dlg.DoModal();
  }

  test::ScratchHome home_;  // also the named events' runtime folder
  test::FakeNetwork network_;
  ui::GTestScriptedHost host_;
};

TEST_F(DiscoveryDialog, StartsWithTheLanguageTextsColumnsAndHiddenHelp) {
  CDseDiscoveryDlg dlg(nullptr, 1);
  const int result = Run(dlg, [&] {
    EXPECT_EQ(dlg.GetWindowText(), LanguageText(ids::kDiscoveryCaption));
    const std::pair<int, pf::UINT> texts[] = {{IDC_STATUS_TEXT, ids::kStatusReady},
                                              {IDC_DEVICE_INFO_LABEL, ids::kDeviceInformationLabel},
                                              {IDC_START_DISCOVERY, ids::kStartDiscoveryButton},
                                              {IDC_ADVANCED, ids::kAdvancedButton},
                                              {IDC_MANUAL_SELECTION, ids::kManualSelectionButton},
                                              {pf::IDOK, ids::kOkButton},
                                              {pf::IDCANCEL, ids::kCancelButton},
                                              {IDC_HELP, ids::kHelpButton}};
    for (const auto& [control, stringId] : texts) {
      EXPECT_EQ(host_.Text(control), LanguageText(stringId)) << "control " << control;
    }
    EXPECT_FALSE(host_.IsVisible(IDC_HELP));
    EXPECT_FALSE(host_.IsEnabled(IDC_DEVICE_LINK));
    EXPECT_FALSE(host_.IsEnabled(pf::IDOK));
    EXPECT_TRUE(host_.IsEnabled(IDC_MANUAL_SELECTION));

    const ui::ListView* list = dlg.GetListView(IDC_DEVICE_LIST);
    ASSERT_NE(list, nullptr);
    const std::pair<pf::UINT, int> columns[] = {{ids::kColumnName, 158},
                                                {ids::kColumnAddress, 106},
                                                {ids::kColumnSnmpVersion, 105},
                                                {ids::kColumnLocation, 106},
                                                {ids::kColumnModel, 104}};
    ASSERT_EQ(list->GetColumnCount(), 5);
    for (std::size_t i = 0; i < std::size(columns); ++i) {
      EXPECT_EQ(list->Columns()[i].heading, LanguageText(columns[i].first)) << i;
      EXPECT_EQ(list->Columns()[i].width, columns[i].second) << i;
    }
    ASSERT_NE(list->GetImageList(), nullptr);
    EXPECT_EQ(list->GetImageList()->GetImageCount(), 4);
    EXPECT_EQ(list->GetImageList()->GetImageSize(), (ui::Size{16, 16}));

    // The local network: IPv4 with its subnet mask.
    EXPECT_EQ(dlg.State().Transports().IPv4Available, 1);
    EXPECT_EQ(dlg.State().Transports().SubnetMask, "255.255.255.0");
    host_.Click(pf::IDCANCEL);
  });
  EXPECT_EQ(result, pf::IDCANCEL);
}

TEST_F(DiscoveryDialog, WithoutAnyTransportManualSelectionIsDisabled) {
  network_.socketOk = false;
  network_.hostAddresses.clear();
  network_.interfaces = std::vector<pf::InterfaceRecord>{};
  CDseDiscoveryDlg dlg(nullptr, 1);
  Run(dlg, [&] {
    EXPECT_EQ(dlg.State().Transports().IPv4Available, 0);
    EXPECT_EQ(dlg.State().Transports().IPv6Available, 0);
    EXPECT_EQ(dlg.State().Transports().IpxAvailable, 0);
    EXPECT_EQ(dlg.State().Transports().SubnetMask, "0.0.0.0");
    EXPECT_FALSE(host_.IsEnabled(IDC_MANUAL_SELECTION));
    host_.Click(pf::IDCANCEL);
  });
}

TEST_F(DiscoveryDialog, TheNoDiscoveryEventClosesItThroughCancel) {
  pf::NamedEvent holder;
  ASSERT_EQ(holder.Create("QXLaunchND"), pf::NamedEvent::CreateResult::Created);
  CDseDiscoveryDlg dlg(nullptr, 1);
  const int result = Run(dlg, [] {});
  EXPECT_EQ(result, pf::IDCANCEL);
  // The rest of the start-up still ran.
  EXPECT_EQ(dlg.GetWindowText(), LanguageText(ids::kDiscoveryCaption));
}

TEST_F(DiscoveryDialog, F1OpensTheHelpPageAlthoughTheButtonIsHidden) {
  CDseDiscoveryDlg dlg(nullptr, 1);
  Run(dlg, [&] {
    host_.PressKey(ui::VK_F1);  // F1 is seen, and still goes on to the dialog keys
    ASSERT_EQ(host_.OpenedHelpPages().size(), 1u);
    EXPECT_EQ(host_.OpenedHelpPages()[0].filename(), "discovery.html");
    EXPECT_NE(dlg.HelpWindow, 0u);
    host_.Click(pf::IDCANCEL);
  });
}

TEST_F(DiscoveryDialog, CloseIsIgnoredWhileASearchRuns) {
  CDseDiscoveryDlg dlg(nullptr, 1);
  const int result = Run(dlg, [&] {
    dlg.SearchInProgress = 1;
    host_.CloseBox();
    EXPECT_FALSE(dlg.HasEnded());
    dlg.SearchInProgress = 0;
    host_.CloseBox();
    EXPECT_TRUE(dlg.HasEnded());
  });
  EXPECT_EQ(result, pf::IDCANCEL);
}

}  // namespace
}  // namespace ps
