// `printscout discover [--caller N] [--json]`: runs the silent installer search for a caller
// code and prints the devices it reported, as the run itself reported and stored them (not
// read back from the store, which another run may write meanwhile): number, address, name,
// location and model, as an aligned table or as JSON. When the run could not store its
// report (or could not run for another one), one line says why and the exit status is 1. On a
// terminal a progress line shows the passes and the answers so far; nothing of it when the output
// goes elsewhere. The caller type's stored list of ranges and directed broadcasts
// ("SearchRanges") adds their passes; --ipv4-range, --ipv6-range and --broadcast-address
// replace that list for this run (range_options.h): a range search sends one request per
// address beyond the local networks.
#include <unistd.h>

#include <array>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "command_registry.h"
#include "command_texts.h"
#include "discovery/installer_discovery.h"
#include "identify/installer_families.h"
#include "identify/installer_report.h"
#include "json_text.h"
#include "modules/language_library.h"
#include "platform/module_loader.h"
#include "platform/registry.h"
#include "progress_line.h"
#include "range_options.h"
#include "store_refusal.h"
#include "terminal_text.h"
#include "text_table.h"

namespace ps::cli {
namespace {

struct DiscoverOptions {
  int callerCode = 127;  // reports the most families (kMostFamiliesCallerReason)
  RangeOptions ranges;
  bool json = false;
};

struct ReportedDevice {
  int number = 0;
  bool stored = false;
  std::string address, name, location, model;
};

// The devices the run reported, as it wrote them, in number order.
std::vector<ReportedDevice> Reported(const InstallerRunResult& result) {
  std::vector<ReportedDevice> devices;
  for (const InstallerReportEntry& entry : result.entries) {
    if (entry.number == 0) continue;
    devices.push_back(
        {entry.number, entry.stored, entry.address, entry.name, entry.location, entry.model});
  }
  return devices;
}

// One line on why the report is not in the store, or "" when it is.
std::string FailureLine(const InstallerRunResult& result) {
  const std::string store = platform::RegistryStoreFile().string();
  switch (result.failure) {
    case InstallerRunFailure::kNone:
      return {};
    case InstallerRunFailure::kAnotherRun:
      return "another installer search of this user is still running (waited " +
             std::to_string(kInstallerRunLockWait.count()) + " s); try again when it has ended";
    case InstallerRunFailure::kStoreNotOurs:
      return "cannot store the devices: " + store +
             " is not a printscout store (move it away to start a new one)";
    case InstallerRunFailure::kDiskFull:
      return "cannot store the devices: the disk holding " + store + " is full";
    case InstallerRunFailure::kStoreBusy:
      return "cannot store the devices: " + store +
             " is busy (another program holds it); try again when it has let go";
    case InstallerRunFailure::kNoLanguageLibrary:
      return "cannot read the devices: the language library QXDSCVLG.so cannot be loaded (set "
             "PRINTSCOUT_MODULE_PATH to its folder)";
    case InstallerRunFailure::kStoreFailed:
      if (result.storeResult == platform::ERROR_ACCESS_DENIED) {
        if (std::string refusal = StoreRefusal(); !refusal.empty()) {
          return "cannot store the devices: " + refusal;
        }
      }
      break;
  }
  return "cannot store the devices in " + store + " (error " + std::to_string(result.storeResult) +
         ")";
}

// Device texts are outside input: the table shows them in their display form.
std::string Printable(const std::string& text) { return EscapeForTerminal(text); }

void PrintTable(const std::vector<ReportedDevice>& devices) {
  std::vector<TableRow> rows;
  for (const ReportedDevice& d : devices) {
    if (!d.stored) continue;
    rows.push_back({std::to_string(d.number), Printable(d.address), Printable(d.name),
                    Printable(d.location), Printable(d.model)});
  }
  PrintTextTable(std::cout, {"No.", "Address", "Name", "Location", "Model"}, rows,
                 "(no devices reported)");
}

void PrintJson(const std::vector<ReportedDevice>& devices, int callerCode) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const ReportedDevice& d : devices) {
    if (!d.stored) continue;
    list.push_back({{"number", d.number},
                    {"address", d.address},
                    {"name", d.name},
                    {"location", d.location},
                    {"model", d.model}});
  }
  nlohmann::ordered_json out = {{"caller", callerCode}, {"devices", list}};
  // Device texts need not be UTF-8 and may carry terminal controls (json_text.h).
  std::cout << JsonText(out) << "\n";
}

// The progress line's text: the passes with their answers so far, the devices read.
std::string ProgressText(const InstallerProgress& p) {
  if (p.applying) return "Writing the report...";
  static const char* kNames[] = {"IPX", "IPv4", "IPv6"};
  std::string passes;
  for (int i = 0; i < 3; ++i) {
    if (!p.passRunning[i] && p.answers[i] == 0) continue;
    if (!passes.empty()) passes += ", ";
    passes +=
        std::string(kNames[i]) + (p.passRunning[i] ? " " : " done ") + std::to_string(p.answers[i]);
  }
  return "Searching: " + (passes.empty() ? "-" : passes) + " answers; " +
         std::to_string(p.devicesRead) + " read";
}

void RunDiscover(const DiscoverOptions& options) {
  // Checked before anything else happens: a refused range sends nothing.
  const std::optional<RemoteSearch> remote = RemoteSearchOf(options.ranges);
  if (InstallerFamiliesOf(options.callerCode).empty()) {
    // The search still runs, as the installer's export does; the user learns why the list
    // will be empty.
    std::cerr << "printscout: " << NoFamiliesLine(options.callerCode) << "\n";
  }
  platform::UniqueHMODULE language(platform::LoadLibraryA(ps::LanguageLibrary::kFileName));
  if (!language) {
    std::cerr << "printscout: cannot load the language library QXDSCVLG.so (set "
                 "PRINTSCOUT_MODULE_PATH to its folder)\n";
    throw ExitStatus{1};
  }
  ProgressLine progress(isatty(STDOUT_FILENO) == 1);
  InstallerRunOptions run;
  run.remoteSearch = remote;
  // Every change of the passes is shown at once.
  std::array<bool, 3> passes{};
  bool applying = false;
  run.onProgress = [&](const InstallerProgress& p) {
    const bool milestone = p.passRunning != passes || p.applying != applying;
    passes = p.passRunning;
    applying = p.applying;
    progress.Show(ProgressText(p), milestone);
  };
  InstallerRunResult result = RunInstallerSearch(options.callerCode, run);
  progress.Clear();

  if (const std::string failure = FailureLine(result); !failure.empty()) {
    std::cerr << "printscout: " << failure << "\n";
    throw ExitStatus{1};
  }
  std::vector<ReportedDevice> devices = Reported(result);
  if (options.json) {
    PrintJson(devices, options.callerCode);
  } else {
    PrintTable(devices);
  }
}

const CommandRegistration kDiscover([](CLI::App& app) {
  auto options = std::make_shared<DiscoverOptions>();
  CLI::App* command = app.add_subcommand(
      "discover",
      "Run the silent installer search and print the devices it reported (address, name, "
      "location, model) as the run stored them");
  command->footer(kSearchReachFooter);
  command
      ->add_option("--caller", options->callerCode,
                   std::string("caller code whose families are reported (default ") +
                       kMostFamiliesCallerReason + ")")
      ->check(kNotEmpty);
  AddRangeOptions(command, options->ranges);
  command->add_flag("--json", options->json, "print JSON instead of a table");
  command->callback([options] { RunDiscover(*options); });
});

}  // namespace
}  // namespace ps::cli
