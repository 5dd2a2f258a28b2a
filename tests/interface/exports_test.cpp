// The exports as the calling program sees them, with the module-wide state they leave behind.
// Without a display (these tests have none) DoNetworkDiscovery shows a message instead of its
// dialog and returns 0; the dialog itself is tested with the scripted and the Qt host.
// DoNetworkDiscoveryInstaller searches the network and is tested in the lab; CallSNMPSettingsDlg
// opens a modal dialog and is tested with that dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "caller/discovery_app.h"
#include "caller/module_state.h"
#include "interface/entry_points.h"
#include "platform/message_box.h"
#include "platform/named_event.h"
#include "platform/platform_test_support.h"
#include "platform/window_message.h"
#include "printscout/printscout.h"

namespace ps {
namespace {

// Records each run of the dialog step and whether the single-instance name was held then.
struct StepLog {
  static std::vector<int> callerCodes;
  static std::vector<bool> nameHeld;
  static DiscoveryDialogOutcome Step(int nCallerCode) {
    callerCodes.push_back(nCallerCode);
    nameHeld.push_back(platform::NamedEvent::Exists(kDiscoverySingleInstanceEventName));
    return outcome;
  }
  static DiscoveryDialogOutcome outcome;
};
std::vector<int> StepLog::callerCodes;
std::vector<bool> StepLog::nameHeld;
DiscoveryDialogOutcome StepLog::outcome = DiscoveryDialogOutcome::kConfirmed;

class Exports : public platform::testing::PlatformTest {
 protected:
  void SetUp() override {
    StepLog::callerCodes.clear();
    StepLog::nameHeld.clear();
    StepLog::outcome = DiscoveryDialogOutcome::kConfirmed;
  }
  void TearDown() override { SetDiscoveryDialogStepForTesting(nullptr); }

  // No display, whatever the test's environment has.
  platform::testing::ScopedEnv display_{"DISPLAY", std::nullopt};
  platform::testing::ScopedEnv wayland_{"WAYLAND_DISPLAY", std::nullopt};
  platform::testing::ScopedEnv qtPlatform_{"QT_QPA_PLATFORM", std::nullopt};
};

TEST_F(Exports, RefusedCallerCodeStillRecordsItsArguments) {
  EXPECT_EQ(DoNetworkDiscovery(141, 1), 0);
  EXPECT_EQ(CurrentCallerCode, 141);
  EXPECT_NE(ShowSnmpSettingsButton, 0);
  EXPECT_FALSE(platform::NamedEvent::Exists(kDiscoverySingleInstanceEventName));

  EXPECT_EQ(DoNetworkDiscovery(91, 0), 0);  // installer-only code
  EXPECT_EQ(CurrentCallerCode, 91);
  EXPECT_EQ(ShowSnmpSettingsButton, 0);
}

TEST_F(Exports, RefusedCallerCodeNeverReachesTheDialog) {
  SetDiscoveryDialogStepForTesting(&StepLog::Step);
  for (int code : {141, 91, 103, 0, -1, 129}) EXPECT_EQ(DoNetworkDiscovery(code, 1), 0) << code;
  EXPECT_TRUE(StepLog::callerCodes.empty());
}

TEST_F(Exports, AllowedCallerCodeHoldsTheNameWhileTheDialogRuns) {
  SetDiscoveryDialogStepForTesting(&StepLog::Step);
  EXPECT_EQ(DoNetworkDiscovery(5, 0), 1);
  EXPECT_EQ(DoNetworkDiscovery(142, 1), 1);
  EXPECT_EQ(StepLog::callerCodes, (std::vector<int>{5, 142}));
  EXPECT_EQ(StepLog::nameHeld, (std::vector<bool>{true, true}));
  EXPECT_FALSE(platform::NamedEvent::Exists(kDiscoverySingleInstanceEventName));  // released
  EXPECT_EQ(CurrentCallerCode, 142);
  EXPECT_EQ(ShowSnmpSettingsButton, 1);
}

TEST_F(Exports, WithoutADisplayAnAllowedCallSaysSoReturns0AndReleasesTheName) {
  std::vector<platform::MessageBoxRequest> shown;
  auto previous = platform::SetMessageBoxHandler([&](const platform::MessageBoxRequest& box) {
    shown.push_back(box);
    return platform::IDOK;
  });
  EXPECT_EQ(DoNetworkDiscovery(5, 0), 0);
  platform::SetMessageBoxHandler(std::move(previous));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].text.find("no display"), std::string::npos) << shown[0].text;
  EXPECT_EQ(shown[0].type, platform::MB_OK | platform::MB_ICONSTOP);
  EXPECT_EQ(CurrentCallerCode, 5);
  EXPECT_EQ(ShowSnmpSettingsButton, 0);
  platform::NamedEvent event;
  EXPECT_EQ(event.Create(kDiscoverySingleInstanceEventName),
            platform::NamedEvent::CreateResult::Created);
}

// The calling program learns the choice from the store: a dialog that was shown gives 1
// however it was closed; the tool's dialog command still tells OK from Cancel.
TEST_F(Exports, AShownDialogGives1HoweverItWasClosed) {
  SetDiscoveryDialogStepForTesting(&StepLog::Step);
  for (DiscoveryDialogOutcome outcome :
       {DiscoveryDialogOutcome::kConfirmed, DiscoveryDialogOutcome::kCancelled}) {
    StepLog::outcome = outcome;
    EXPECT_EQ(DoNetworkDiscovery(5, 0), 1);
    EXPECT_EQ(RunDiscoveryDialog(5, 0), outcome);
  }
  StepLog::outcome = DiscoveryDialogOutcome::kNotShown;
  EXPECT_EQ(DoNetworkDiscovery(5, 0), 0);
}

TEST_F(Exports, HeldNameRefusesTheDialogSilently) {
  SetDiscoveryDialogStepForTesting(&StepLog::Step);
  platform::NamedEvent other;
  ASSERT_EQ(other.Create(kDiscoverySingleInstanceEventName),
            platform::NamedEvent::CreateResult::Created);
  EXPECT_EQ(DoNetworkDiscovery(5, 1), 0);
  EXPECT_TRUE(StepLog::callerCodes.empty());
  EXPECT_EQ(CurrentCallerCode, 5);  // recorded before the name was tried
  other.Close();
  EXPECT_EQ(DoNetworkDiscovery(5, 1), 1);
  EXPECT_EQ(StepLog::callerCodes, (std::vector<int>{5}));
}

TEST_F(Exports, NameThatCannotBeMadeRefusesTheDialog) {
  SetDiscoveryDialogStepForTesting(&StepLog::Step);
  // A runtime folder that others may write is refused by the named events.
  const auto open = Temp() / "open-run";
  std::filesystem::create_directories(open / "printscout");
  std::filesystem::permissions(open / "printscout", std::filesystem::perms(0777));
  platform::testing::ScopedEnv runtime("XDG_RUNTIME_DIR", open.string());
  EXPECT_EQ(DoNetworkDiscovery(5, 0), 0);
  EXPECT_TRUE(StepLog::callerCodes.empty());
}

TEST_F(Exports, OtherExportsReturnTheirFixedResultsAndLeaveTheStateAlone) {
  DoNetworkDiscovery(141, 1);
  EXPECT_EQ(DoNetworkDiscoveryFax(), 0);
  EXPECT_EQ(DoNetworkDiscoveryRh(), 1);
  for (const char* given : {"", "10.0.0.1", static_cast<const char*>(nullptr)}) {
    const PrinterAddressResult result = GetPrinterAddress(given);
    ASSERT_NE(result.address, nullptr);
    EXPECT_STREQ(result.address, "");
    EXPECT_EQ(result.status, 1);
  }
  // DoNetworkDiscoveryInstaller searches the network: it is tested in the lab only.
  EXPECT_EQ(CurrentCallerCode, 141);
  EXPECT_EQ(ShowSnmpSettingsButton, 1);
}

TEST(LoadTimeWork, DocMonExitIsRegisteredAndTheApplicationObjectExists) {
  EXPECT_GE(DocMonExitMessage, 0xC000u);
  EXPECT_EQ(DocMonExitMessage, platform::RegisterWindowMessageA("DocMon_Exit"));
  EXPECT_EQ(theApp.AppName(), nullptr);
  EXPECT_EQ(theApp.InitInstance(), platform::TRUE);
  EXPECT_FALSE(theApp.ModuleFileName().empty());
}

}  // namespace
}  // namespace ps
