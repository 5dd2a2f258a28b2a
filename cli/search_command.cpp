// `printscout search [--caller N] [--snmp 1|3|13] [--ipv4-range R]... [--ipv6-range R]...
// [--broadcast-address A]... [--rate N] [--json]`: the discovery dialog's search without a
// window. The search settings are those the dialog starts with for the caller code (the
// transports found, the stored switches and ranges, the caller's families), the SNMP version
// mode and ID file those of the caller's SNMP settings; --snmp replaces the mode for this run
// only. --ipv4-range searches those ranges instead of the local subnet (as "Search local
// subnet" off does in the dialog): the part of a range inside a local subnet by the broadcast,
// the rest with one request per address; IPv4 answers are kept when they lie in one of the
// ranges, IPv6 answers by the stored IPv6 range unless --ipv6-range names others. The range
// options replace the settings' range beyond the local subnets (range_options.h). It prints the
// rows the dialog would list, in its order: name, address, SNMP version, location and model, as an
// aligned table or as JSON. On a terminal a progress line shows the passes and the answers so far.
// Nothing is stored: neither the history nor any setting.
//
// A search broadcasts to every network this computer is on, and a range search sends one
// request per address of its ranges: run it where that is meant (the lab runs it inside its
// client namespace).
#include <unistd.h>

#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "address/ipv4_address.h"
#include "command_registry.h"
#include "command_texts.h"
#include "discovery/discovery_run.h"
#include "discovery/discovery_state.h"
#include "discovery/search_plan.h"
#include "json_text.h"
#include "progress_line.h"
#include "range_options.h"
#include "snmp/request_loop.h"
#include "store_refusal.h"
#include "terminal_text.h"
#include "text_table.h"

namespace ps::cli {
namespace {

struct SearchOptions {
  int callerCode = 127;
  int versionMode = 0;  // 0: the caller's stored mode
  RangeOptions ranges;
  bool json = false;
};

IPv4Address AddressOf(RangeAddress address) {
  return IPv4Address::FromText(RangeAddressText(RangeFamily::kIPv4, address));
}

// The state as the dialog has it when it opens for the caller; with IPv4 ranges given, as
// after "Search local subnet" off with the first of them as From/To, and the ranges given to
// the state for the plan.
void PrepareState(DiscoveryState& state, const std::optional<RemoteSearch>& remote) {
  state.PrepareSearch(SearchPurpose::kInteractive);
  state.SetGivenRemoteSearch(remote);
  if (!remote) return;
  for (const AddressBlock& range : remote->ranges) {
    if (range.family != RangeFamily::kIPv4) continue;
    state.SearchIPv4Range(AddressOf(range.first), AddressOf(range.last));
    break;
  }
}

std::string ProgressText(const DiscoveryRun::Progress& p) {
  return "Searching: " + std::to_string(p.passesRunning) + " passes waiting, " +
         std::to_string(p.responders) + " answers, " + std::to_string(p.rows) + " printers";
}

// Device texts are outside input: the table shows them in their display form.
void PrintTable(const std::vector<DeviceRow>& devices) {
  std::vector<TableRow> rows;
  rows.reserve(devices.size());
  for (const DeviceRow& d : devices) {
    rows.push_back({EscapeForTerminal(d.name), EscapeForTerminal(d.address), d.versionText,
                    EscapeForTerminal(d.location), EscapeForTerminal(d.model)});
  }
  PrintTextTable(std::cout, {"Name", "Address", "SNMP", "Location", "Model"}, rows,
                 "(no printers found)");
}

void PrintJson(const std::vector<DeviceRow>& devices, int callerCode) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const DeviceRow& d : devices) {
    list.push_back({{"name", d.name},
                    {"address", d.address},
                    {"snmp", d.versionText},
                    {"location", d.location},
                    {"model", d.model}});
  }
  nlohmann::ordered_json out = {{"caller", callerCode}, {"devices", list}};
  // Device texts need not be UTF-8 and may carry terminal controls (json_text.h).
  std::cout << JsonText(out) << "\n";
}

void PrintResult(const SearchOptions& options, const std::vector<DeviceRow>& devices) {
  if (options.json) {
    PrintJson(devices, options.callerCode);
  } else {
    PrintTable(devices);
  }
}

// Whether the search can list a printer at all: the rows it lists are those of the chosen
// family flags, whatever the ModelCode of the entry check.
bool HasListableFamily(const DiscoveryState& state) {
  return static_cast<const FamilyFlags&>(state.Settings()) != FamilyFlags{};
}

void RunSearch(const SearchOptions& options) {
  DiscoveryState state(options.callerCode);
  if (state.Language() == nullptr) {
    std::cerr << "printscout: cannot load the language library QXDSCVLG.so (set "
                 "PRINTSCOUT_MODULE_PATH to its folder)\n";
    throw ExitStatus{1};
  }
  // Checked before anything else happens: a refused range sends nothing.
  const std::optional<RemoteSearch> remote = RemoteSearchOf(options.ranges);
  // The search settings come from the store: on a store that cannot be read it would run on
  // defaults the user never chose.
  if (const std::string unusable = UnusableStore(); !unusable.empty()) {
    std::cerr << "printscout: search: " << unusable << "\n";
    throw ExitStatus{1};
  }
  PrepareState(state, remote);
  if (!HasListableFamily(state)) {
    // An unknown caller code still has a ModelCode, so the run would search and list nothing:
    // the user learns why, as discover says it, and nothing is sent.
    std::cerr << "printscout: " << NoFamiliesLine(options.callerCode) << "\n";
    PrintResult(options, {});
    return;
  }
  SearchPlan plan = PlanSearch(state, options.versionMode == 0
                                          ? std::nullopt
                                          : std::optional<int>(options.versionMode));
  if (!plan.searches) {
    // As the dialog does: the list stays empty; the user learns why.
    std::cerr << "printscout: nothing to search for (no transport is available or chosen)\n";
  }

  ProgressLine progress(isatty(STDOUT_FILENO) == 1);
  snmp::RequestLoop loop;
  DiscoveryRun run(state, loop);
  std::size_t passesRunning = 0;
  run.onProgress = [&](const DiscoveryRun::Progress& p) {
    const bool milestone = p.passesRunning != passesRunning;
    passesRunning = p.passesRunning;
    progress.Show(ProgressText(p), milestone);
  };
  run.Start(std::move(plan));
  run.Run();
  progress.Clear();

  PrintResult(options, state.DeviceRows());
}

const CommandRegistration kSearch([](CLI::App& app) {
  auto options = std::make_shared<SearchOptions>();
  CLI::App* command = app.add_subcommand(
      "search",
      "Run the discovery dialog's search without a window and print the printers it lists "
      "(name, address, SNMP version, location, model) in its order");
  command->footer(kSearchReachFooter);
  command
      ->add_option("--caller", options->callerCode,
                   std::string("caller code whose settings and families are used (default ") +
                       kMostFamiliesCallerReason + ")")
      ->check(kNotEmpty);
  command
      ->add_option("--snmp", options->versionMode,
                   "SNMP version mode for this run: 1 version 1/2c, 3 SNMPv3, 13 both "
                   "(default: the caller's SNMP settings)")
      ->check(CLI::IsMember({1, 3, 13}));
  AddRangeOptions(command, options->ranges);
  command->add_flag("--json", options->json, "print JSON instead of a table");
  command->callback([options] { RunSearch(*options); });
});

}  // namespace
}  // namespace ps::cli
