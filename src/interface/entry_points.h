// The work behind the six exports (exports.cpp), one named function per export, so that each
// export stays a single call and a later piece of the library is wired in by changing one.
#pragma once

namespace ps {

// The named event that keeps a second interactive discovery dialog from opening in any
// process of the user while one is shown.
inline constexpr const char* kDiscoverySingleInstanceEventName = "QXLaunchLD";

// How a run of the interactive discovery ended.
enum class DiscoveryDialogOutcome {
  kNotShown,   // refused caller code, another dialog open, no display
  kConfirmed,  // closed with OK
  kCancelled,  // closed otherwise
};

// DoNetworkDiscovery:
//   1. records bShowSnmpSettings in ShowSnmpSettingsButton and nCallerCode in
//      CurrentCallerCode (also for a call that is then refused);
//   2. returns 0 for a caller code outside the interactive allow-list;
//   3. takes the single-instance name; returns 0, silently, when another holder has it or it
//      cannot be made;
//   4. runs the discovery dialog (ShowDiscoveryDialog), holding the name while it is open;
//   5. releases the name; 1 when the dialog was shown, however it was closed (the calling
//      program learns the choice from the "Last Selected" values, which Cancel removes).
int RunInteractiveDiscovery(int nCallerCode, unsigned char bShowSnmpSettings);
// The same steps, telling OK from the other ends (printscout dialog's exit status).
DiscoveryDialogOutcome RunDiscoveryDialog(int nCallerCode, unsigned char bShowSnmpSettings);

// Step 4: constructs the discovery dialog with no parent for the caller code and runs it
// modally. Without a display it shows a message through the message-box service instead, and
// the dialog counts as not shown.
DiscoveryDialogOutcome ShowDiscoveryDialog(int nCallerCode);

// DoNetworkDiscoveryInstaller: the silent searches whose devices are reported for the
// installer; always 1.
int RunInstallerDiscovery(int nCallerCode);

// CallSNMPSettingsDlg: the SNMP settings dialog for the caller code; 1 when it was closed with
// OK, else 0.
int RunSnmpSettingsDialog(int nCallerCode, unsigned char bAllowCombinedVersion);

// For tests: while set, step replaces the dialog of step 4; it runs while the single-instance
// name is held and says how the dialog ended. Null restores the dialog.
using DiscoveryDialogStep = DiscoveryDialogOutcome (*)(int nCallerCode);
void SetDiscoveryDialogStepForTesting(DiscoveryDialogStep step);

}  // namespace ps
