// The work behind the exports: the interactive discovery's checks and single-instance name,
// and the entry points of the pieces that arrive later.
#include "interface/entry_points.h"

#include "core/caller_codes.h"
#include "core/module_state.h"
#include "discovery/installer_discovery.h"
#include "platform/named_event.h"
#include "snmpsettings/snmp_settings_dlg.h"

namespace ps {

namespace {
DiscoveryDialogStep g_discoveryDialogStepForTesting = nullptr;
}  // namespace

void SetDiscoveryDialogStepForTesting(DiscoveryDialogStep step) {
  g_discoveryDialogStepForTesting = step;
}

int RunInteractiveDiscovery(int nCallerCode, unsigned char bShowSnmpSettings) {
  ShowSnmpSettingsButton = bShowSnmpSettings;
  CurrentCallerCode = nCallerCode;
  if (!IsInInteractiveAllowList(nCallerCode)) return 0;

  platform::NamedEvent DiscoverySingleInstanceEvent;
  if (DiscoverySingleInstanceEvent.Create(kDiscoverySingleInstanceEventName) !=
      platform::NamedEvent::CreateResult::Created) {
    return 0;  // another dialog is open, or the name cannot be made
  }
  const bool bShown = g_discoveryDialogStepForTesting != nullptr
                          ? g_discoveryDialogStepForTesting(nCallerCode)
                          : ShowDiscoveryDialog(nCallerCode);
  DiscoverySingleInstanceEvent.Close();
  return bShown ? 1 : 0;
}

bool ShowDiscoveryDialog(int /*nCallerCode*/) { return false; }

int RunInstallerDiscovery(int nCallerCode) { return DoNetworkDiscoveryInstallerRun(nCallerCode); }

int RunSnmpSettingsDialog(int nCallerCode, unsigned char bAllowCombinedVersion) {
  return ShowSnmpSettingsDialog(nCallerCode, bAllowCombinedVersion);
}

}  // namespace ps
