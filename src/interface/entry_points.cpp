// The work behind the exports: the interactive discovery's checks, its single-instance name
// and its dialog, the installer search and the SNMP settings dialog.
#include "interface/entry_points.h"

#include "caller/caller_codes.h"
#include "caller/module_state.h"
#include "dialogs/discovery_dlg.h"
#include "discovery/installer_discovery.h"
#include "platform/message_box.h"
#include "platform/named_event.h"
#include "snmpsettings/snmp_settings_dlg.h"
#include "ui/dialog_host.h"

namespace ps {

namespace {

DiscoveryDialogStep g_discoveryDialogStepForTesting = nullptr;

// Without a display the dialog cannot open; the calling program gets 0 and the user this.
constexpr const char* kNoDisplayMessage =
    "The printer discovery window cannot be shown: there is no display. Run the program in a "
    "graphical session (DISPLAY or WAYLAND_DISPLAY set).";

}  // namespace

void SetDiscoveryDialogStepForTesting(DiscoveryDialogStep step) {
  g_discoveryDialogStepForTesting = step;
}

int RunInteractiveDiscovery(int nCallerCode, unsigned char bShowSnmpSettings) {
  return RunDiscoveryDialog(nCallerCode, bShowSnmpSettings) != DiscoveryDialogOutcome::kNotShown
             ? 1
             : 0;
}

DiscoveryDialogOutcome RunDiscoveryDialog(int nCallerCode, unsigned char bShowSnmpSettings) {
  ShowSnmpSettingsButton = bShowSnmpSettings;
  CurrentCallerCode = nCallerCode;
  if (!IsInInteractiveAllowList(nCallerCode)) return DiscoveryDialogOutcome::kNotShown;

  platform::NamedEvent DiscoverySingleInstanceEvent;
  if (DiscoverySingleInstanceEvent.Create(kDiscoverySingleInstanceEventName) !=
      platform::NamedEvent::CreateResult::Created) {
    return DiscoveryDialogOutcome::kNotShown;  // another dialog is open, or no name
  }
  const DiscoveryDialogOutcome outcome = g_discoveryDialogStepForTesting != nullptr
                                             ? g_discoveryDialogStepForTesting(nCallerCode)
                                             : ShowDiscoveryDialog(nCallerCode);
  DiscoverySingleInstanceEvent.Close();
  return outcome;
}

DiscoveryDialogOutcome ShowDiscoveryDialog(int nCallerCode) {
  if (!ui::CurrentHost().CanShowDialogs()) {
    platform::MessageBoxA(nullptr, kNoDisplayMessage, "", platform::MB_OK | platform::MB_ICONSTOP);
    return DiscoveryDialogOutcome::kNotShown;
  }
  CallerContext caller(nCallerCode);
  CDseDiscoveryDlg dlg(nullptr, caller);
  switch (dlg.DoModal()) {
    case -1:
      return DiscoveryDialogOutcome::kNotShown;  // no template, no window
    case platform::IDOK:
      return DiscoveryDialogOutcome::kConfirmed;
    default:
      return DiscoveryDialogOutcome::kCancelled;
  }
}

int RunInstallerDiscovery(int nCallerCode) {
  const InstallerRunResult result = DoNetworkDiscoveryInstallerRun(nCallerCode);
  if (result.failure == InstallerRunFailure::kNoLanguageLibrary) {
    platform::MessageBoxA(nullptr, LanguageLibrary::kMissingMessage, "", platform::MB_OK);
  }
  return 1;
}

int RunSnmpSettingsDialog(int nCallerCode, unsigned char bAllowCombinedVersion) {
  return ShowSnmpSettingsDialog(nCallerCode, bAllowCombinedVersion);
}

}  // namespace ps
