// `printscout snmp-settings [--caller N] [--allow-combined]`: opens the SNMP settings dialog
// for a caller code, as CallSNMPSettingsDlg does, and ends with status 0 after OK and 1 after
// Cancel (or the close box). Without a display the dialog cannot be shown: status 2, with what
// works instead. A Qt platform that shows no window (offscreen, minimal) counts as no display
// unless a test driver preloaded into the program works the dialog by the steps in
// $PRINTSCOUT_QT_SCRIPT: nobody else could answer it, and the command would wait for ever.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "command_registry.h"
#include "snmpsettings/snmp_settings_dlg.h"
#include "ui/dialog_host.h"

namespace ps::cli {
namespace {

struct SnmpSettingsArguments {
  int callerCode = 0;
  bool allowCombined = false;
};

std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Qt platforms whose windows nobody sees ("offscreen:fontengine=..." names its options).
bool PlatformShowsNoWindow() {
  const std::string_view platform = Environment("QT_QPA_PLATFORM");
  const std::string_view name = platform.substr(0, platform.find(':'));
  return name == "offscreen" || name == "minimal";
}

bool ScriptWorksTheDialog() { return !Environment("PRINTSCOUT_QT_SCRIPT").empty(); }

[[noreturn]] void FailWithoutDisplay(std::string_view why) {
  std::cerr << "printscout: snmp-settings: " << why
            << ": run it in a graphical session (DISPLAY or WAYLAND_DISPLAY set, or ssh -X)\n";
  throw ExitStatus{2};
}

void RunSnmpSettingsCommand(const SnmpSettingsArguments& args) {
  if (PlatformShowsNoWindow() && !ScriptWorksTheDialog()) {
    FailWithoutDisplay("QT_QPA_PLATFORM=" + std::string(Environment("QT_QPA_PLATFORM")) +
                       " shows no window, so nobody could answer the dialog");
  }
  if (!ps::ui::CurrentHost().CanShowDialogs())
    FailWithoutDisplay("no display to show the dialog on");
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
                   "caller code whose settings the dialog edits (default 0)")
      ->check(kNotEmpty);
  command->add_flag("--allow-combined", args->allowCombined,
                    "offer the combined choice \"V1,V2 /V3\"");
  command->callback([args] { RunSnmpSettingsCommand(*args); });
});

}  // namespace
}  // namespace ps::cli
