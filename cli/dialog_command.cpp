// `printscout dialog [--caller N] [--show-snmp-settings] [--json] [--add-queue]`: opens the
// discovery dialog as DoNetworkDiscovery does and, after OK, prints the six "Last Selected"
// values the dialog left for the calling program (--json: one object, absent values null).
// Exit status 0 after OK, 1 after Cancel (or the close box); 2 when the dialog cannot open: no
// display on which somebody could answer it (dialog_display.h), a caller code that may not
// open it, another discovery dialog already open, or a store that cannot be used (nothing
// could be saved). OK on a store that refuses the values shows string 49 and keeps the dialog
// open. --add-queue then makes a CUPS queue for the printer picked (as printscout add-queue
// without an address does; its failure exits with status 1).
#include <iostream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "add_queue.h"
#include "command_registry.h"
#include "caller/caller_codes.h"
#include "dialog_display.h"
#include "hand_over_values.h"
#include "interface/entry_points.h"
#include "json_text.h"
#include "platform/named_event.h"
#include "store_refusal.h"
#include "terminal_text.h"

namespace ps::cli {
namespace {

namespace pf = ps::platform;

struct DialogArguments {
  int callerCode = 5;
  bool showSnmpSettings = false;
  bool json = false;
  bool addQueue = false;
};

// The single-instance name DoNetworkDiscovery holds while its dialog is open.
constexpr const char* kSingleInstanceName = "QXLaunchLD";

// The codes that may open the dialog, for the message that refuses another one.
std::string AllowedCallerCodes() {
  std::string strCodes;
  for (int nCode = 0; nCode <= 255; ++nCode) {
    if (!IsInInteractiveAllowList(nCode)) continue;
    if (!strCodes.empty()) strCodes += ", ";
    strCodes += std::to_string(nCode);
  }
  return strCodes;
}

[[noreturn]] void Fail(const std::string& message) {
  std::cerr << "printscout: dialog: " << message << "\n";
  throw ExitStatus{2};
}

void PrintHandOverValues(const DialogArguments& args) {
  std::string failure;
  const HandOverValues values = ReadHandOverValues(failure);
  // OK ended the dialog, so the values were saved; a store that cannot be read now tells so
  // rather than printing empty values.
  if (!failure.empty()) Fail("cannot read the \"Last Selected\" values: " + failure);
  if (args.json) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const HandOverValue& value : values) {
      out[value.name] = value.text ? nlohmann::ordered_json(*value.text) : nullptr;
    }
    // Device texts need not be UTF-8 and may carry terminal controls (json_text.h).
    std::cout << JsonText(out) << "\n";
    return;
  }
  bool bAny = false;
  for (const HandOverValue& value : values) {
    if (!value.text) continue;
    std::cout << value.name << ": " << EscapeForTerminal(*value.text) << "\n";
    bAny = true;
  }
  if (!bAny) std::cout << "(no printer selected)\n";
}

void RunDialogCommand(const DialogArguments& args) {
  if (!IsInInteractiveAllowList(args.callerCode)) {
    Fail("caller code " + std::to_string(args.callerCode) +
         " may not open the discovery dialog; these may: " + AllowedCallerCodes());
  }
  RequireDialogDisplay("dialog");
  // Nothing the user chooses could be saved.
  if (const std::string unusable = UnusableStore(); !unusable.empty()) Fail(unusable);
  if (pf::NamedEvent::Exists(kSingleInstanceName)) {
    Fail("another discovery dialog is open; close it first");
  }
  if (RunDiscoveryDialog(args.callerCode, args.showSnmpSettings ? 1 : 0) !=
      DiscoveryDialogOutcome::kConfirmed) {
    throw ExitStatus{1};
  }
  PrintHandOverValues(args);
  if (args.addQueue) RunAddQueue({});
}

const CommandRegistration registration([](CLI::App& app) {
  auto args = std::make_shared<DialogArguments>();
  CLI::App* command = app.add_subcommand(
      "dialog",
      "Open the discovery dialog of a caller and, after OK, print the selected printer's six "
      "\"Last Selected\" values; exit status 0 after OK, 1 after Cancel");
  command
      ->add_option("--caller", args->callerCode,
                   "caller code that opens the dialog, one that may use the interactive "
                   "discovery (default 5: a caller whose search settings only caller 4 "
                   "shares, so that settings changed in a trial do not reach the callers that "
                   "share theirs with 127, the default of search and discover)")
      ->check(kNotEmpty);
  command->add_flag("--show-snmp-settings", args->showSnmpSettings,
                    "show the \"SNMP Settings\" buttons of the dialog's sub-dialogs");
  command->add_flag("--json", args->json, "print the values as JSON");
  command->add_flag("--add-queue", args->addQueue,
                    "after OK, make a CUPS queue for the printer picked (as add-queue does)");
  command->callback([args] { RunDialogCommand(*args); });
});

}  // namespace
}  // namespace ps::cli
