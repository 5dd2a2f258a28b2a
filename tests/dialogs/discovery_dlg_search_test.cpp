// Start Discovery's two phases, the animation and the closing step on the scripted host's
// virtual clock. The searches here have no pass to send (TCP/IP searched with neither IPv4
// nor IPv6), so only the dialog's own steps are seen: the waiting screen, the timers, a second
// press, the settle time and the controls given back.
#include <gtest/gtest.h>

#include <string>

#include "identify/select_families.h"
#include "dialogs/discovery_dlg.h"
#include "discovery/fake_network.h"
#include "modules/language_library.h"
#include "modules/string_ids.h"
#include "snmpsettings/snmp_settings_test_support.h"  // tests/snmpsettings: ScratchHome
#include "ui/dialog_ids/dlg15010.h"
#include "ui_support/scripted_host_gtest.h"

namespace ps {
namespace {

namespace pf = ps::platform;
using namespace ps::ids::dlg15010;

std::string LanguageText(pf::UINT id) { return LanguageLibrary().Load(id); }

class DiscoverySearch : public ::testing::Test {
 protected:
  DiscoverySearch() { network_.UseOneInterface({198, 51, 100, 2}, {255, 255, 255, 0}); }

  // Runs the dialog with a search that sends nothing; the script acts once it has started.
  void Run(std::function<void()> script) {
    dlg_.State().SetNetworkInfo(&network_);
    host_.ExpectDialog(CDseDiscoveryDlg::kTemplateId, [&, script = std::move(script)] {
      test::ChangeSettings(dlg_.State(), [&](SearchSettings& s) { s.TcpIpSearch = 1; });
      test::ChangeSettings(dlg_.State(), [&](SearchSettings& s) { s.IPv4Search = 0; });
      test::ChangeSettings(dlg_.State(), [&](SearchSettings& s) { s.IPv6Search = 0; });
      test::ChangeSettings(dlg_.State(), [&](SearchSettings& s) { s.IpxSearch = 0; });
      script();
      if (!dlg_.HasEnded()) host_.Click(pf::IDCANCEL);
    });
    dlg_.DoModal();
  }

  void ExpectWaitingScreen() {
    EXPECT_EQ(dlg_.SearchInProgress, 1);
    EXPECT_EQ(host_.Text(IDC_START_DISCOVERY), LanguageText(ids::kSearchNowButton));
    EXPECT_EQ(host_.Text(IDC_STATUS_TEXT), LanguageText(ids::kStatusSearching));
    for (int id :
         {IDC_ADVANCED, IDC_MANUAL_SELECTION, int{pf::IDOK}, int{pf::IDCANCEL}, IDC_DEVICE_LINK}) {
      EXPECT_FALSE(host_.IsEnabled(id)) << "control " << id;
    }
    EXPECT_TRUE(host_.IsEnabled(IDC_START_DISCOVERY));
    EXPECT_FALSE(dlg_.IsCloseCommandEnabled());
  }

  void ExpectIdleAgain() {
    EXPECT_EQ(dlg_.SearchInProgress, 0);
    EXPECT_EQ(host_.Text(IDC_START_DISCOVERY), LanguageText(ids::kStartDiscoveryButton));
    EXPECT_EQ(host_.Text(IDC_STATUS_TEXT), LanguageText(ids::kStatusSearchDone));
    for (int id : {IDC_START_DISCOVERY, IDC_ADVANCED, IDC_MANUAL_SELECTION, int{pf::IDCANCEL}}) {
      EXPECT_TRUE(host_.IsEnabled(id)) << "control " << id;
    }
    EXPECT_FALSE(host_.IsEnabled(pf::IDOK));  // no row is selected
    EXPECT_TRUE(dlg_.IsCloseCommandEnabled());
    EXPECT_EQ(dlg_.AnimationFrame, 1);
    EXPECT_EQ(host_.WaitCursorDepth(), 0);
    EXPECT_EQ(host_.FocusId(), IDC_START_DISCOVERY);
    EXPECT_EQ(dlg_.AnimationTimerId, 0u);
    EXPECT_EQ(dlg_.StartTimerId, 0u);
    EXPECT_EQ(dlg_.SettleTimerId, 0u);
  }

  test::ScratchHome home_;  // also the named events' runtime folder
  test::FakeNetwork network_;
  ui::GTestScriptedHost host_;
  CDseDiscoveryDlg dlg_{nullptr, 1};
};

TEST_F(DiscoverySearch, TheStartTimerRunsTheSecondPhaseAndTheSettleTimeEndsIt) {
  Run([&] {
    host_.Click(IDC_START_DISCOVERY);
    ExpectWaitingScreen();
    ASSERT_NE(dlg_.AnimationTimerId, 0u);
    EXPECT_EQ(dlg_.StartTimerId, dlg_.AnimationTimerId + 1);
    EXPECT_TRUE(host_.HasTimer(dlg_.AnimationTimerId));
    EXPECT_TRUE(host_.HasTimer(dlg_.StartTimerId));

    // The animation runs 2, 3, 4, 5, 6, 2, ... every 250 ms while the search waits.
    std::vector<int> frames;
    for (int i = 0; i < 6; ++i) {
      host_.AdvanceClock(250);
      frames.push_back(dlg_.AnimationFrame);
    }
    EXPECT_EQ(frames, (std::vector<int>{2, 3, 4, 5, 6, 2}));
    ASSERT_FALSE(host_.LastPaint().empty());
    EXPECT_EQ(host_.LastPaint().back().index, 2);
    EXPECT_EQ(dlg_.SearchInProgress, 1);

    // At 3 s the second phase finds the search done: the closing step holds the controls for
    // its settle time.
    host_.AdvanceClock(1500);
    EXPECT_EQ(host_.Text(IDC_STATUS_TEXT), LanguageText(ids::kStatusFinishing));
    EXPECT_EQ(host_.Text(IDC_START_DISCOVERY), LanguageText(ids::kStartDiscoveryButton));
    for (int id : {IDC_START_DISCOVERY, int{pf::IDOK}, int{pf::IDCANCEL}, IDC_ADVANCED,
                   IDC_MANUAL_SELECTION}) {
      EXPECT_FALSE(host_.IsEnabled(id)) << "control " << id;
    }
    EXPECT_EQ(host_.WaitCursorDepth(), 1);
    EXPECT_FALSE(host_.CloseBox());  // Close stays ignored until the settle time is over
    EXPECT_FALSE(dlg_.HasEnded());

    host_.AdvanceClock(101);
    ExpectIdleAgain();
  });
}

TEST_F(DiscoverySearch, ASecondPressRunsTheSecondPhaseAtOnceAndAThirdStartsNothing) {
  Run([&] {
    host_.Click(IDC_START_DISCOVERY);
    host_.AdvanceClock(500);
    const ui::UINT_PTR startTimer = dlg_.StartTimerId;
    host_.Click(IDC_START_DISCOVERY);  // the second phase, now
    EXPECT_FALSE(host_.HasTimer(startTimer));
    EXPECT_EQ(host_.Text(IDC_STATUS_TEXT), LanguageText(ids::kStatusFinishing));
    host_.AdvanceClock(101);
    ExpectIdleAgain();
    // The start timer never fires afterwards: no second search.
    host_.AdvanceClock(5000);
    ExpectIdleAgain();
  });
}

TEST_F(DiscoverySearch, NothingToSearchForEmptiesTheListAndArmsNothing) {
  Run([&] {
    dlg_.State().AddDeviceRow("Cedar-1", "198.51.100.11", "", "", 0, 1);
    ASSERT_EQ(dlg_.GetListView(IDC_DEVICE_LIST)->GetItemCount(), 1);
    test::ChangeSettings(dlg_.State(), [](SearchSettings& s) { s.TcpIpSearch = 0; });  // neither TCP/IP nor IPX
    host_.Click(IDC_START_DISCOVERY);
    EXPECT_EQ(dlg_.GetListView(IDC_DEVICE_LIST)->GetItemCount(), 0);
    EXPECT_EQ(dlg_.SearchInProgress, 0);
    EXPECT_EQ(dlg_.AnimationTimerId, 0u);

    dlg_.State().AddDeviceRow("Cedar-1", "198.51.100.11", "", "", 0, 1);
    test::ChangeSettings(dlg_.State(), [&](SearchSettings& s) { s.TcpIpSearch = 1; });
    test::ChangeSettings(dlg_.State(), [](SearchSettings& s) { s.ModelCode = 0; });  // and no family chosen
    host_.Click(IDC_START_DISCOVERY);
    EXPECT_EQ(dlg_.GetListView(IDC_DEVICE_LIST)->GetItemCount(), 0);
    EXPECT_EQ(dlg_.SearchInProgress, 0);
  });
}

TEST_F(DiscoverySearch, TheSearchEmptiesTheListAndCloseIsIgnoredWhileItRuns) {
  Run([&] {
    dlg_.State().AddDeviceRow("Cedar-1", "198.51.100.11", "", "", 0, 1);
    host_.Click(IDC_START_DISCOVERY);
    EXPECT_EQ(dlg_.GetListView(IDC_DEVICE_LIST)->GetItemCount(), 0);
    EXPECT_TRUE(dlg_.State().DeviceRows().empty());
    EXPECT_FALSE(host_.CloseBox());
    dlg_.SendMessage(ui::WM_CLOSE);
    EXPECT_FALSE(dlg_.HasEnded());
    host_.AdvanceClock(3101);
    ExpectIdleAgain();
    EXPECT_TRUE(host_.CloseBox());
    EXPECT_TRUE(dlg_.HasEnded());
  });
}

}  // namespace
}  // namespace ps
