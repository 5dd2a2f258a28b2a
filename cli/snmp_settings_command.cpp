// `printscout snmp-settings [--caller N] [--allow-combined]`: opens the SNMP settings dialog
// for a caller code, as CallSNMPSettingsDlg does, and ends with status 0 after OK and 1 after
// Cancel (or the close box). Without a display the dialog cannot be shown: status 2, with what
// works instead (dialog_display.h).
#include <memory>

#include "command_registry.h"
#include "dialog_display.h"
#include "snmpsettings/snmp_settings_dlg.h"

namespace ps::cli {
namespace {

struct SnmpSettingsArguments {
  int callerCode = 0;
  bool allowCombined = false;
};

void RunSnmpSettingsCommand(const SnmpSettingsArguments& args) {
  RequireDialogDisplay("snmp-settings");
  if (ps::ShowSnmpSettingsDialog(args.callerCode, args.allowCombined ? 1 : 0) != 1) {
    throw ExitStatus{1};
  }
}

const CommandRegistration registration([](CLI::App& app) {
  auto args = std::make_shared<SnmpSettingsArguments>();
  CLI::App* command = app.add_subcommand(
      "snmp-settings",
      "Open the SNMP settings dialog (SNMP version and SNMPv3 credentials) of a caller; exit "
      "status 0 after OK, 1 after Cancel");
  command
      ->add_option("--caller", args->callerCode,
                   "caller code whose settings the dialog edits (default 0: a caller without "
                   "SNMP settings of its own, so the dialog edits those that every caller but "
                   "129, 130, 132, 133, 134 and 141 uses, 127 and 5 among them)")
      ->check(kNotEmpty);
  command->add_flag("--allow-combined", args->allowCombined,
                    "offer the combined choice \"V1,V2 /V3\"");
  command->callback([args] { RunSnmpSettingsCommand(*args); });
});

}  // namespace
}  // namespace ps::cli
