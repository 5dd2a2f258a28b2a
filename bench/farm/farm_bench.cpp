// Farm-sized searches: a lab printer farm (one namespace, one responder answering as every
// printer, lab/README.md) of Cedar printers, caller 127, SNMP version 1, the client on the
// farm's subnet. Three networks, each a lab of its own:
//
//   clean  --printers N (default 1,000) farm printers, answers to a broadcast spread over
//          --spread MS (default 100): every printer listed by the installer search and by the
//          dialog's search in every run;
//   loss   --loss-printers N (default 250) with --loss PCT (default 5) lost in each direction:
//          the share listed (median of the runs at least 99.5 %);
//   delay  the same printers behind --delay MS (default 50) with --jitter MS (default 20) on
//          the client's link: every printer listed.
//
// For each: the installer search (RunInstallerSearch(127), every printer reported over IPv4 and
// IPv6) and the dialog's search (DiscoveryRun stepped as the dialog's host does, rows over IPv4
// and IPv6), --runs runs each (default 20): median and slowest wall time against one 3-second
// wait (goals 1.3 x and 1.5 x), peak resident memory (goal 50 MB), CPU time per 1,000
// printers, the dialog's time to its first row; and CUPS's snmp backend on the same lab in the
// same run: what it lists and how long it takes. On the clean farm the one-pass-at-a-time
// reference (RunSequentialDiscovery) runs once and its rows are compared with the first run's.
//
//   farm_bench [--printers N] [--spread MS] [--loss-printers N] [--loss PCT] [--delay MS]
//              [--jitter MS] [--runs N] [--cups-runs N] [--only clean|loss|delay]
//              [--no-sequential]
//
// Needs root (the lab). Each measured program runs as a fresh process in the lab's client
// namespace (lab_process.h). Exit status 0 when every goal was met, 3 when one was missed.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "discovery/discovery_run.h"
#include "discovery/discovery_state.h"
#include "discovery/installer_discovery.h"
#include "lab_support/lab_network.h"
#include "platform/registry.h"
#include "snmp/request_loop.h"
#include "snmpsettings/snmp_settings_store.h"
#include "support/fsync_probe.h"
#include "support/lab_process.h"
#include "support/search_child.h"

namespace {

constexpr const char* kCupsSnmpBackend = "/usr/lib/cups/backend/snmp";
constexpr int kCaller = 127;
constexpr int kVersionMode = 1;  // the farm answers SNMP version 1 and 2c
constexpr double kWaitSeconds = 3.0;
constexpr double kMedianGoal = 1.3;
constexpr double kSlowestGoal = 1.5;
constexpr double kMemoryGoalMb = 50.0;
constexpr double kLossShareGoal = 0.995;

struct Options {
  int printers = 1000;
  int spreadMs = 100;
  int lossPrinters = 250;
  int lossPercent = 5;
  int delayMs = 50;
  int jitterMs = 20;
  int runs = 20;
  int cupsRuns = 20;
  std::string only;
  bool sequential = true;
};

struct Network {
  std::string name;
  std::string labText;
  int printers = 0;
  bool allMustBeListed = true;  // else the share goal
};

std::vector<Network> Networks(const Options& o) {
  const std::string farm = " cedar-snmpd spread=" + std::to_string(o.spreadMs) + " tcp9100=yes\n";
  std::vector<Network> out;
  out.push_back({"clean", "client subnet=farm\nfarm " + std::to_string(o.printers) + farm,
                 o.printers, true});
  out.push_back({"loss",
                 "client subnet=farm\nfarm " + std::to_string(o.lossPrinters) + farm +
                     "loss in=" + std::to_string(o.lossPercent) +
                     " out=" + std::to_string(o.lossPercent) + "\n",
                 o.lossPrinters, false});
  out.push_back({"delay",
                 "client subnet=farm\nfarm " + std::to_string(o.lossPrinters) + farm +
                     "link delay=" + std::to_string(o.delayMs) +
                     " jitter=" + std::to_string(o.jitterMs) + "\n",
                 o.lossPrinters, true});
  return out;
}

// --- The children: one search each, in a scratch home ---

// The installer search: prints "IPV4 IPV6" (devices reported over each), "network-end S
// writes W" (when its network part ended, and the store's writes after it), then one line per
// answer that was not reported ("unreported PASS ADDRESS": it answered, a read did not).
int ChildInstaller() {
  const ps::bench::ScratchHome home("printscout-farm", /*configBelow=*/false);
  if (!home.ok()) return 1;
  // When the network part ended (the last pass's end or the last device read): the rest of
  // the run is the store's writes.
  const auto start = std::chrono::steady_clock::now();
  double networkEnd = 0;
  int devicesRead = 0;
  const ps::bench::FsyncProbe probe = ps::bench::ProbeFsync(home.path());
  ps::InstallerRunOptions options;
  options.onProgress = [&](const ps::InstallerProgress& p) {
    const bool running = p.passRunning[0] || p.passRunning[1] || p.passRunning[2];
    if (running || p.devicesRead != devicesRead) {
      networkEnd = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    devicesRead = p.devicesRead;
  };
  ps::InstallerRunResult result = ps::RunInstallerSearch(kCaller, options);
  const double end = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int ipv4 = 0, ipv6 = 0;
  std::string unreported;
  for (const ps::InstallerReportEntry& e : result.entries) {
    if (e.number == 0) {
      unreported += std::string("unreported ") + (e.pass == ps::InstallerPass::IPv6 ? "IPv6 " : "IPv4 ") +
                    e.address + "\n";
      continue;
    }
    (e.pass == ps::InstallerPass::IPv6 ? ipv6 : ipv4) += 1;
  }
  std::printf("%d %d\nnetwork-end %.3f writes %.3f fsync %.1f %.1f dirty %ld\n%s", ipv4, ipv6,
              networkEnd, end - networkEnd, probe.medianMs, probe.slowestMs, probe.dirtyMb,
              unreported.c_str());
  return 0;
}

// The dialog's search (or the sequential reference): prints each row ("row ..."), then
// "seconds S first-row F".
int ChildDialog(bool sequential) {
  const ps::bench::ScratchHome home("printscout-farm");
  if (!home.ok()) return 1;
  int status = 0;
  {
    ps::DiscoveryState state(kCaller);
    if (state.Language() == nullptr || !ps::bench::StoreSnmpVersion(kCaller, kVersionMode)) {
      status = 1;
    } else {
      state.PrepareSearch(ps::SearchPurpose::kInteractive);
      const auto start = std::chrono::steady_clock::now();
      auto elapsed = [start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      };
      double firstRow = 0;
      if (sequential) {
        ps::RunSequentialDiscovery(state, kVersionMode);
      } else {
        ps::snmp::RequestLoop loop;
        ps::DiscoveryRun run(state, loop);
        run.onProgress = [&](const ps::DiscoveryRun::Progress& p) {
          if (p.rows > 0 && firstRow == 0) firstRow = elapsed();
        };
        run.Start();
        while (!run.Finished()) loop.Step(loop.NextWakeup().value_or(loop.Now()));
      }
      const double seconds = elapsed();
      for (const ps::DeviceRow& row : state.DeviceRows()) ps::bench::PrintRow(row);
      std::printf("seconds %.3f first-row %.3f\n", seconds, firstRow);
    }
  }
  return status;
}

// --- Measuring ---

struct Run {
  bool ok = false;
  int listed = 0;  // devices reported, rows, or CUPS's printers
  double seconds = 0, peakMb = 0, cpuSeconds = 0, firstRow = 0;
  double networkEnd = 0, writes = 0;  // the installer search
  double fsyncMedianMs = 0, fsyncSlowestMs = 0;  // just before it (fsync_probe.h)
  long dirtyMb = 0;
  int unreported = 0;  // answers the installer search did not report (a read failed)
  std::vector<std::string> rows;
};

Run Installer(const std::string& ns) {
  const ps::bench::ProcessRun p =
      ps::bench::RunInNamespace(ns, {ps::bench::SelfPath(), "--child", "installer"}, {});
  Run run{p.ok, 0, p.seconds, p.peakMb, p.cpuSeconds};
  int ipv4 = 0, ipv6 = 0;
  if (run.ok && std::sscanf(p.out.c_str(),
                            "%d %d network-end %lf writes %lf fsync %lf %lf dirty %ld", &ipv4,
                            &ipv6, &run.networkEnd, &run.writes, &run.fsyncMedianMs,
                            &run.fsyncSlowestMs, &run.dirtyMb) == 7) {
    run.listed = ipv4 + ipv6;
  } else {
    run.ok = false;
  }
  for (std::size_t at = p.out.find("\nunreported "); at != std::string::npos;
       at = p.out.find("\nunreported ", at + 1)) {
    ++run.unreported;
  }
  return run;
}

Run Dialog(const std::string& ns, bool sequential) {
  const ps::bench::ProcessRun p = ps::bench::RunInNamespace(
      ns, {ps::bench::SelfPath(), "--child", sequential ? "sequential" : "dialog"}, {});
  Run run{p.ok, 0, p.seconds, p.peakMb, p.cpuSeconds};
  std::istringstream lines(p.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("row ", 0) == 0) {
      run.rows.push_back(line.substr(4));
    } else if (line.rfind("seconds ", 0) == 0) {
      std::sscanf(line.c_str(), "seconds %lf first-row %lf", &run.seconds, &run.firstRow);
    }
  }
  run.listed = static_cast<int>(run.rows.size());
  return run;
}

Run Cups(const std::string& ns, const std::filesystem::path& serverRoot) {
  const ps::bench::ProcessRun p =
      ps::bench::RunInNamespace(ns, {kCupsSnmpBackend}, {"CUPS_SERVERROOT=" + serverRoot.string()});
  Run run{p.ok, 0, p.seconds, p.peakMb, p.cpuSeconds};
  std::istringstream lines(p.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("network ", 0) == 0) ++run.listed;
  }
  return run;
}

struct Summary {
  double medianShare = 0, minShare = 0, median = 0, slowest = 0, peakMb = 0, cpuPer1000 = 0,
         firstRow = 0;
};

Summary Summarise(const std::vector<Run>& runs, int expected, int printers) {
  Summary s;
  std::vector<double> shares, seconds, cpu, firstRows;
  for (const Run& r : runs) {
    shares.push_back(expected > 0 ? static_cast<double>(r.listed) / expected : 0);
    seconds.push_back(r.seconds);
    cpu.push_back(r.cpuSeconds * 1000.0 / printers);
    firstRows.push_back(r.firstRow);
    s.peakMb = std::max(s.peakMb, r.peakMb);
  }
  s.medianShare = ps::bench::Median(shares);
  s.minShare = *std::min_element(shares.begin(), shares.end());
  s.median = ps::bench::Median(seconds);
  s.slowest = *std::max_element(seconds.begin(), seconds.end());
  s.cpuPer1000 = ps::bench::Median(cpu);
  s.firstRow = ps::bench::Median(firstRows);
  return s;
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

// Runs one of our searches `runs` times and prints its figures; false when a goal was missed.
bool MeasureOurs(const char* what, const Network& net, int expected, int runs,
                 const std::string& ns, bool dialog, std::vector<std::string>* firstRows) {
  std::vector<Run> all;
  for (int i = 0; i < runs; ++i) {
    Run r = dialog ? Dialog(ns, false) : Installer(ns);
    if (!r.ok) {
      std::printf("  %s run %d: FAILED\n", what, i + 1);
      return false;
    }
    std::printf("  %s run %d: %d of %d, %.3f s, %.1f MB, CPU %.2f s", what, i + 1, r.listed,
                expected, r.seconds, r.peakMb, r.cpuSeconds);
    if (dialog) {
      std::printf(", first row %.3f s", r.firstRow);
    } else {
      std::printf(
          ", %d answered but not reported; network part ends %.3f s, store writes after it "
          "%.3f s; fsync before the run median %.1f ms, slowest %.1f ms, %ld MB dirty",
          r.unreported, r.networkEnd, r.writes, r.fsyncMedianMs, r.fsyncSlowestMs, r.dirtyMb);
    }
    std::printf("\n");
    if (i == 0 && firstRows != nullptr) *firstRows = r.rows;
    all.push_back(std::move(r));
  }
  const Summary s = Summarise(all, expected, net.printers);
  const bool listed = net.allMustBeListed ? s.minShare >= 1.0 : s.medianShare >= kLossShareGoal;
  const bool median = s.median <= kMedianGoal * kWaitSeconds;
  const bool slowest = s.slowest <= kSlowestGoal * kWaitSeconds;
  const bool memory = s.peakMb <= kMemoryGoalMb;
  std::printf(
      "%s [%s, %d printers]: listed median %.2f %% (fewest %.2f %%; goal %s: %s); median %.3f s "
      "= %.2f x the wait (goal %.1f: %s), slowest %.3f s = %.2f x (goal %.1f: %s); peak %.1f MB "
      "(goal %.0f: %s); CPU %.2f s per 1,000 printers",
      what, net.name.c_str(), net.printers, 100 * s.medianShare, 100 * s.minShare,
      net.allMustBeListed ? "all, every run" : ">= 99.5 %", Verdict(listed), s.median,
      s.median / kWaitSeconds, kMedianGoal, Verdict(median), s.slowest, s.slowest / kWaitSeconds,
      kSlowestGoal, Verdict(slowest), s.peakMb, kMemoryGoalMb, Verdict(memory), s.cpuPer1000);
  if (dialog) std::printf("; first row median %.3f s", s.firstRow);
  std::printf("\n");
  return listed && median && slowest && memory;
}

void MeasureCups(const Network& net, int runs, const std::string& ns) {
  if (runs == 0) return;
  if (access(kCupsSnmpBackend, X_OK) != 0) {
    std::printf("CUPS snmp backend [%s]: not installed (%s)\n", net.name.c_str(), kCupsSnmpBackend);
    return;
  }
  const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                     ("printscout-farm-cups-" + std::to_string(getpid()));
  std::filesystem::create_directories(root);
  std::ofstream(root / "snmp.conf") << "Address @LOCAL\nCommunity public\n";
  std::vector<Run> all;
  for (int i = 0; i < runs; ++i) {
    Run r = Cups(ns, root);
    std::printf("  CUPS run %d: %d of %d, %.3f s, CPU %.2f s\n", i + 1, r.listed, net.printers,
                r.seconds, r.cpuSeconds);
    all.push_back(r);
  }
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  const Summary s = Summarise(all, net.printers, net.printers);
  std::printf(
      "CUPS snmp backend [%s, %d printers, IPv4 only]: listed median %.2f %% (fewest %.2f %%); "
      "median %.3f s, slowest %.3f s; CPU %.2f s per 1,000 printers\n",
      net.name.c_str(), net.printers, 100 * s.medianShare, 100 * s.minShare, s.median, s.slowest,
      s.cpuPer1000);
}

// The rows of the concurrent run against the sequential reference: the same rows, and the
// passes in the same order (within a pass the rows follow the answers' arrival).
bool SameRowsPassByPass(std::vector<std::string> a, std::vector<std::string> b) {
  auto passes = [](const std::vector<std::string>& rows) {
    std::vector<bool> ipv6;
    for (const std::string& row : rows) {
      const bool six = row.substr(0, row.find(' ')).find(':') != std::string::npos;
      if (ipv6.empty() || ipv6.back() != six) ipv6.push_back(six);
    }
    return ipv6;
  };
  const bool samePasses = passes(a) == passes(b);
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return samePasses && a == b;
}

int Bench(const Options& options) {
  if (!ps::LabTestsCanRun()) {
    std::fprintf(stderr, "farm_bench: needs root (the lab)\n");
    return 2;
  }
  bool met = true;
  for (const Network& net : Networks(options)) {
    if (!options.only.empty() && options.only != net.name) continue;
    std::printf("lab [%s]: %s", net.name.c_str(), net.labText.c_str());
    std::fflush(stdout);
    ps::ScopedLab lab(net.labText);
    if (!lab.ok()) {
      std::fprintf(stderr, "farm_bench: the lab did not come up: %s\n", lab.error().c_str());
      return 1;
    }
    const std::string ns = lab.clientNamespace();
    const int expected = 2 * net.printers;  // over IPv4 and over IPv6
    met = MeasureOurs("installer search", net, expected, options.runs, ns, false, nullptr) && met;
    std::vector<std::string> firstRows;
    met = MeasureOurs("dialog search", net, expected, options.runs, ns, true, &firstRows) && met;
    MeasureCups(net, options.cupsRuns, ns);
    if (net.name == "clean" && options.sequential) {
      const Run reference = Dialog(ns, true);
      const bool same = reference.ok && SameRowsPassByPass(firstRows, reference.rows);
      std::printf(
          "sequential reference [clean]: %d rows, %.3f s; the same rows pass by pass as the "
          "first dialog run: %s\n",
          reference.listed, reference.seconds, same ? "yes" : "NO");
      met = met && same;
    }
    std::fflush(stdout);
  }
  return met ? 0 : 3;
}

using ps::bench::Number;

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
    if (std::strcmp(argv[2], "installer") == 0) return ChildInstaller();
    return ChildDialog(std::strcmp(argv[2], "sequential") == 0);
  }
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::optional<int> {
      return i + 1 < argc ? Number(argv[++i]) : std::nullopt;
    };
    std::optional<int> n;
    if (arg == "--printers" && (n = value()) && *n >= 1 && *n <= 4093) {
      options.printers = *n;
    } else if (arg == "--spread" && (n = value())) {
      options.spreadMs = *n;
    } else if (arg == "--loss-printers" && (n = value()) && *n >= 1 && *n <= 4093) {
      options.lossPrinters = *n;
    } else if (arg == "--loss" && (n = value()) && *n <= 100) {
      options.lossPercent = *n;
    } else if (arg == "--delay" && (n = value())) {
      options.delayMs = *n;
    } else if (arg == "--jitter" && (n = value())) {
      options.jitterMs = *n;
    } else if (arg == "--runs" && (n = value()) && *n >= 1) {
      options.runs = *n;
    } else if (arg == "--cups-runs" && (n = value())) {
      options.cupsRuns = *n;
    } else if (arg == "--only" && i + 1 < argc) {
      options.only = argv[++i];
    } else if (arg == "--no-sequential") {
      options.sequential = false;
    } else {
      std::fprintf(stderr,
                   "usage: farm_bench [--printers N] [--spread MS] [--loss-printers N] "
                   "[--loss PCT] [--delay MS] [--jitter MS] [--runs N] [--cups-runs N] "
                   "[--only clean|loss|delay] [--no-sequential]\n");
      return 2;
    }
  }
  return Bench(options);
}
