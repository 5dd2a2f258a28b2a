// The range searches' benchmark: printers behind the lab's router, found by
// `printscout search --ipv4-range` as a fresh process in the lab's client namespace.
//
// 1. A /22 (203.0.112.0/22) with 100 Cedar printers whose agents answer 100 ms late (and a
//    listener on TCP 9100, which CUPS looks for), at the
//    default rate: every printer found, median and slowest of --runs runs (default 20) as a
//    ratio to one 3 s wait (target: at most 1.3).
// 2. A /16 (10.77.0.0/16) with 200 printers at --rate (default 4000): every printer found in at
//    most 1.1 x (addresses / rate + one wait), peak memory at most 50 MB.
// 3. CUPS's snmp backend on the /22 lab, with an Address line of the network's directed
//    broadcast, once with the router forwarding directed broadcasts and once dropping them:
//    printers it reported and its wall time.
//
//   ranges_bench [--runs N] [--rate N] [--no-big] [--no-cups]
//
// Exit status 0 when every printer was found and every goal was met.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lab_support/lab_network.h"
#include "support/lab_process.h"

namespace {

using ps::bench::Median;
using ps::bench::RunInNamespace;

constexpr double kWaitSeconds = 3.0;
constexpr double kSmallTarget = 1.3;
constexpr double kBigTarget = 1.1;
constexpr double kMemoryLimitMb = 50;
constexpr const char* kCupsSnmpBackend = "/usr/lib/cups/backend/snmp";

struct Options {
  int runs = 20;
  int rate = 4000;  // the /16's
  bool big = true;
  bool cups = true;
};

std::string SmallLab(bool forward) {
  std::string text = std::string("router forward-broadcast=") + (forward ? "yes" : "no") +
                     " unreachable=icmp\n"
                     "network n1 ipv4=203.0.112.0/22 first=203.0.112.11 step=10\n"
                     "100 cedar-snmpd net=n1 delay=100 tcp9100=yes\n";
  return text;
}

const char* kBigLab =
    "router unreachable=icmp\n"
    "network big ipv4=10.77.0.0/16 step=317\n"
    "200 cedar-snmpd net=big\n";

std::filesystem::path BinDir() { return std::filesystem::path(ps::bench::SelfPath()).parent_path(); }

struct Search {
  bool ok = false;
  int found = 0;  // of the lab's printers
  double seconds = 0;
  double peakMb = 0;
};

Search RunSearch(const ps::ScopedLab& lab, const std::string& range, int rate,
                 const std::filesystem::path& home) {
  const std::string tool = (BinDir() / "printscout").string();
  std::vector<std::string> argv = {tool, "search", "--snmp", "1", "--json", "--ipv4-range", range};
  if (rate > 0) {
    argv.push_back("--rate");
    argv.push_back(std::to_string(rate));
  }
  const ps::bench::ProcessRun run = RunInNamespace(
      lab.clientNamespace(), argv,
      {"PRINTSCOUT_MODULE_PATH=" + (BinDir().parent_path() / "lib").string(),
       "PRINTSCOUT_HOME=" + home.string()});
  Search search{run.ok, 0, run.seconds, run.peakMb};
  for (const ps::LabPrinter& printer : lab.printers()) {
    if (run.out.find("\"" + printer.ipv4 + "\"") != std::string::npos) ++search.found;
  }
  return search;
}

struct CupsRun {
  int reported = 0;
  double seconds = 0;
};

CupsRun RunCups(const ps::ScopedLab& lab, const std::filesystem::path& root) {
  const ps::bench::ProcessRun run = RunInNamespace(lab.clientNamespace(), {kCupsSnmpBackend},
                                                   {"CUPS_SERVERROOT=" + root.string()});
  CupsRun cups{0, run.seconds};
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("network ", 0) == 0) ++cups.reported;
  }
  return cups;
}

bool SmallBench(const Options& options, const std::filesystem::path& home) {
  std::printf("lab: 100 Cedar printers, 100 ms late, in 203.0.112.0/22 behind the router\n");
  ps::ScopedLab lab(SmallLab(true));
  if (!lab.ok()) {
    std::fprintf(stderr, "ranges_bench: the lab did not come up: %s\n", lab.error().c_str());
    return false;
  }
  sleep(1);  // the agents are listening
  std::vector<double> seconds;
  bool all = true;
  double peak = 0;
  for (int run = 0; run < options.runs; ++run) {
    const Search s = RunSearch(lab, "203.0.112.0/22", 0, home);
    std::printf("  run %d: %d of 100 found, %.3f s, %.1f MB\n", run + 1, s.found, s.seconds,
                s.peakMb);
    all = all && s.ok && s.found == 100;
    seconds.push_back(s.seconds);
    peak = std::max(peak, s.peakMb);
  }
  const double median = Median(seconds);
  const double slowest = *std::max_element(seconds.begin(), seconds.end());
  const bool met = all && median / kWaitSeconds <= kSmallTarget;
  std::printf(
      "/22 at the default rate: %s, median %.3f s = %.2f x the wait (target <= %.1f: %s), "
      "slowest of %d %.3f s = %.2f x, peak %.1f MB\n",
      all ? "every printer found" : "PRINTERS MISSED", median, median / kWaitSeconds,
      kSmallTarget, met ? "met" : "MISSED", options.runs, slowest, slowest / kWaitSeconds, peak);
  if (options.cups && access(kCupsSnmpBackend, X_OK) == 0) {
    const std::filesystem::path root = home / "cups";
    std::filesystem::create_directories(root);
    std::ofstream(root / "snmp.conf") << "Address 203.0.115.255\nCommunity public\n";
    const CupsRun forwarded = RunCups(lab, root);
    std::printf("CUPS snmp backend, Address 203.0.115.255, router forwarding: %d of 100, %.3f s\n",
                forwarded.reported, forwarded.seconds);
    ps::ScopedLab dropping(SmallLab(false));
    if (dropping.ok()) {
      sleep(1);
      const CupsRun dropped = RunCups(dropping, root);
      std::printf(
          "CUPS snmp backend, Address 203.0.115.255, router dropping: %d of 100, %.3f s\n",
          dropped.reported, dropped.seconds);
    }
  }
  return met;
}

bool BigBench(const Options& options, const std::filesystem::path& home) {
  std::printf("lab: 200 Cedar printers in 10.77.0.0/16 behind the router, rate %d/s\n",
              options.rate);
  ps::ScopedLab lab(kBigLab);
  if (!lab.ok()) {
    std::fprintf(stderr, "ranges_bench: the lab did not come up: %s\n", lab.error().c_str());
    return false;
  }
  sleep(1);
  const double bound = 1.1 * (65534.0 / options.rate + kWaitSeconds);
  bool met = true;
  for (int run = 0; run < 3; ++run) {
    const Search s = RunSearch(lab, "10.77.0.0/16", options.rate, home);
    const bool ok = s.ok && s.found == 200 && s.seconds <= bound && s.peakMb <= kMemoryLimitMb;
    std::printf(
        "/16 run %d: %d of 200 found, %.3f s (bound 1.1 x (65,534 / %d + 3) = %.3f s), peak "
        "%.1f MB (limit 50): %s\n",
        run + 1, s.found, s.seconds, options.rate, bound, s.peakMb, ok ? "met" : "MISSED");
    met = met && ok;
  }
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      options.runs = ps::bench::Number(argv[++i]).value_or(0);
    } else if (arg == "--rate" && i + 1 < argc) {
      options.rate = ps::bench::Number(argv[++i]).value_or(0);
    } else if (arg == "--no-big") {
      options.big = false;
    } else if (arg == "--no-cups") {
      options.cups = false;
    } else {
      std::fprintf(stderr, "usage: ranges_bench [--runs N] [--rate N] [--no-big] [--no-cups]\n");
      return 2;
    }
  }
  if (options.runs < 1 || options.rate < 1) {
    std::fprintf(stderr, "ranges_bench: --runs and --rate take 1 or more\n");
    return 2;
  }
  if (!ps::LabTestsCanRun()) {
    std::fprintf(stderr, "ranges_bench: needs root (the lab)\n");
    return 2;
  }
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("printscout-ranges-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(home);
  bool met = SmallBench(options, home);
  if (options.big) met = BigBench(options, home) && met;
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return met ? 0 : 1;
}
