// `printscout discover [--caller N] [--json]`: runs the silent installer search for a caller
// code and prints the devices it reported, as the run itself reported and stored them (not
// read back from the store, which another run may write meanwhile): number, address, name,
// location and model, as an aligned table or as JSON. When the run could not store its
// report (or could not run for another one), one line says why and the exit status is 1. On a
// terminal a progress line shows the passes and the answers so far; nothing of it when the output
// goes elsewhere.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "command_registry.h"
#include "discovery/installer_discovery.h"
#include "identify/installer_families.h"
#include "identify/installer_report.h"
#include "platform/module_loader.h"
#include "platform/registry.h"
#include "store_refusal.h"
#include "terminal_text.h"

namespace ps::cli {
namespace {

struct DiscoverOptions {
  int callerCode = 127;  // reports the most families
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

// Display width in terminal columns, counting a UTF-8 sequence as one.
std::size_t Columns(const std::string& text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

void PrintTable(const std::vector<ReportedDevice>& devices) {
  std::vector<std::array<std::string, 5>> rows;
  rows.push_back({"No.", "Address", "Name", "Location", "Model"});
  for (const ReportedDevice& d : devices) {
    if (!d.stored) continue;
    rows.push_back({std::to_string(d.number), Printable(d.address), Printable(d.name),
                    Printable(d.location), Printable(d.model)});
  }
  std::array<std::size_t, 5> widths{};
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], Columns(row[i]));
  }
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      if (i + 1 < row.size()) line += std::string(widths[i] - Columns(row[i]) + 2, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::cout << line << "\n";
  }
  if (rows.size() == 1) std::cout << "(no devices reported)\n";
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
  // Device texts need not be UTF-8; invalid bytes become U+FFFD instead of failing.
  std::cout << out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
}

// The progress line: rewritten in place on the terminal, erased before the result.
class ProgressLine {
 public:
  explicit ProgressLine(bool enabled) : enabled_(enabled) {}
  ~ProgressLine() { Clear(); }

  void Show(const InstallerProgress& p) {
    if (!enabled_) return;
    // At most ten lines a second, and every change of the passes.
    auto now = std::chrono::steady_clock::now();
    if (shown_ && p.passRunning == lastPasses_ && p.applying == lastApplying_ &&
        now - lastShown_ < std::chrono::milliseconds(100)) {
      return;
    }
    lastShown_ = now;
    lastPasses_ = p.passRunning;
    lastApplying_ = p.applying;
    static const char* kNames[] = {"IPX", "IPv4", "IPv6"};
    std::string passes;
    for (int i = 0; i < 3; ++i) {
      if (!p.passRunning[i] && p.answers[i] == 0) continue;
      if (!passes.empty()) passes += ", ";
      passes += std::string(kNames[i]) + (p.passRunning[i] ? " " : " done ") +
                std::to_string(p.answers[i]);
    }
    std::string line = p.applying ? "Writing the report..."
                                  : "Searching: " + (passes.empty() ? "-" : passes) + " answers; " +
                                        std::to_string(p.devicesRead) + " read";
    std::fprintf(stdout, "\r\033[K%s", line.c_str());
    std::fflush(stdout);
    shown_ = true;
  }

  void Clear() {
    if (!shown_) return;
    std::fprintf(stdout, "\r\033[K");
    std::fflush(stdout);
    shown_ = false;
  }

 private:
  bool enabled_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point lastShown_;
  std::array<bool, 3> lastPasses_{};
  bool lastApplying_ = false;
};

void RunDiscover(const DiscoverOptions& options) {
  if (InstallerFamiliesOf(options.callerCode).empty()) {
    // The search still runs, as the installer's export does; the user learns why the list
    // will be empty.
    std::cerr << "printscout: caller " << options.callerCode
              << " has no printer families: nothing is reported\n";
  }
  platform::UniqueHMODULE language(platform::LoadLibraryA("QXDSCVLG.dll"));
  if (!language) {
    std::cerr << "printscout: cannot load the language library QXDSCVLG.so (set "
                 "PRINTSCOUT_MODULE_PATH to its folder)\n";
    throw ExitStatus{1};
  }
  ProgressLine progress(isatty(STDOUT_FILENO) == 1);
  InstallerRunOptions run;
  run.onProgress = [&progress](const InstallerProgress& p) { progress.Show(p); };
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
  command
      ->add_option("--caller", options->callerCode,
                   "caller code whose families are reported (default 127)")
      ->check(kNotEmpty);
  command->add_flag("--json", options->json, "print JSON instead of a table");
  command->callback([options] { RunDiscover(*options); });
});

}  // namespace
}  // namespace ps::cli
