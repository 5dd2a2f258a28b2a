// The installer search against a lab of printers that all belong to caller 127's families and
// answer 100 ms late: our search (caller 127: every printer reported twice, over IPv4 and
// over IPv6), its wall time as a ratio to one 3-second broadcast wait and its peak memory;
// CUPS's snmp backend on the same lab (printers reported, wall time); and the sequential
// algorithm (one pass after another, one read after another) as a ratio to our wall time.
//
//   installer_bench [--printers N] [--delay MS] [--runs N] [--no-sequential] [--no-cups]
//
// Needs root (the lab). Each measured program runs as a fresh process inside the lab's client
// namespace, so its peak resident memory is its own and every broadcast stays in the lab.
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "discovery/installer_discovery.h"
#include "lab_support/lab_network.h"
#include "support/fsync_probe.h"
#include "support/lab_process.h"
#include "support/search_child.h"

namespace {

constexpr const char* kCupsSnmpBackend = "/usr/lib/cups/backend/snmp";
constexpr double kBroadcastWaitSeconds = 3.0;
constexpr double kTargetRatio = 1.3;
constexpr double kMemoryLimitMb = 50.0;

// Caller 127's families, each with its lab profile.
constexpr const char* kProfiles[] = {"cedar-snmpd", "birch-snmpd", "hazel-snmpd", "juniper-snmpd",
                                     "maple-snmpd", "oak-snmpd",   "pine-snmpd",  "rowan-snmpd"};

struct Options {
  int printers = 100;
  int delayMs = 100;
  int runs = 20;  // enough for the slowest run to show a tail
  bool sequential = true;
  bool cups = true;
};

struct Measured : ps::bench::ProcessRun {
  int reported = 0;
  std::string details;  // our search: its timeline and counters
};

std::string LabText(const Options& options) {
  std::ostringstream text;
  text << "# installer benchmark: " << options.printers << " printers of caller 127's families, "
       << options.delayMs << " ms late, TCP 9100 listening\n";
  int profiles = static_cast<int>(std::size(kProfiles));
  for (int i = 0; i < profiles; ++i) {
    int count = options.printers / profiles + (i < options.printers % profiles ? 1 : 0);
    if (count > 0) {
      text << count << " " << kProfiles[i] << " delay=" << options.delayMs << " tcp9100=yes\n";
    }
  }
  return text.str();
}

// Runs argv in the namespace as a fresh process (lab_process.h).
Measured RunInNamespace(const std::string& ns, const std::vector<std::string>& argv,
                        const std::vector<std::string>& env) {
  Measured m;
  static_cast<ps::bench::ProcessRun&>(m) = ps::bench::RunInNamespace(ns, argv, env);
  return m;
}

// Counters of the namespace the calling process is in (/proc/self/net/...), to see where a
// slow run's time went: datagrams dropped at a socket, and neighbour (ARP, NDP) resolutions
// that failed or dropped packets waiting for them.
struct NetCounters {
  long udpRcvbufErrors = 0, udpInErrors = 0;
  long arpFailed = 0, arpDiscards = 0, ndFailed = 0, ndDiscards = 0;
};

// The named columns of one "Udp:" style pair of lines in /proc/self/net/snmp.
long SnmpCounter(const std::string& group, const std::string& name) {
  std::ifstream file("/proc/self/net/snmp");
  std::string header, values;
  while (std::getline(file, header) && std::getline(file, values)) {
    if (header.rfind(group + ":", 0) != 0) continue;
    std::istringstream names(header), numbers(values);
    std::string n, v;
    while (names >> n && numbers >> v) {
      if (n == name) return std::stol(v);
    }
  }
  return 0;
}

// Sums a column of /proc/net/stat/{arp,ndisc}_cache (one hexadecimal row per CPU).
long NeighbourCounter(const char* table, const std::string& column) {
  std::ifstream file(std::string("/proc/net/stat/") + table);
  std::string header;
  if (!std::getline(file, header)) return 0;
  std::istringstream names(header);
  int index = -1;
  std::string n;
  for (int i = 0; names >> n; ++i) {
    if (n == column) index = i;
  }
  long sum = 0;
  for (std::string row; index >= 0 && std::getline(file, row);) {
    std::istringstream fields(row);
    std::string field;
    for (int i = 0; fields >> field; ++i) {
      if (i == index) sum += std::stol(field, nullptr, 16);
    }
  }
  return sum;
}

NetCounters ReadCounters() {
  NetCounters c;
  c.udpRcvbufErrors = SnmpCounter("Udp", "RcvbufErrors") + SnmpCounter("Udp6", "Udp6RcvbufErrors");
  c.udpInErrors = SnmpCounter("Udp", "InErrors");
  c.arpFailed = NeighbourCounter("arp_cache", "res_failed");
  c.arpDiscards = NeighbourCounter("arp_cache", "unresolved_discards");
  c.ndFailed = NeighbourCounter("ndisc_cache", "res_failed");
  c.ndDiscards = NeighbourCounter("ndisc_cache", "unresolved_discards");
  return c;
}

// The child: one installer search of caller 127 in a scratch store; prints the count, then
// when things happened (seconds from the start: the passes' last answers and ends, the last
// device read, the end of the writes) and the counters' changes.
int ChildSearch(bool sequential) {
  const ps::bench::ScratchHome home("printscout-bench", /*configBelow=*/false);
  if (!home.ok()) return 1;
  ps::InstallerRunOptions options;
  options.sequential = sequential;
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [start] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  std::array<double, 3> lastAnswer{}, passEnd{};
  std::array<bool, 3> running{};
  std::array<int, 3> answers{};
  double lastRead = 0, applying = 0;
  int devicesRead = 0, readBy35 = 0;
  options.onProgress = [&](const ps::InstallerProgress& p) {
    const double t = elapsed();
    for (std::size_t i = 0; i < 3; ++i) {
      if (p.answers[i] != answers[i]) lastAnswer[i] = t;
      if (running[i] && !p.passRunning[i]) passEnd[i] = t;
      answers[i] = p.answers[i];
      running[i] = p.passRunning[i];
    }
    if (p.devicesRead != devicesRead) lastRead = t;
    devicesRead = p.devicesRead;
    if (t <= 3.5) readBy35 = devicesRead;
    if (p.applying && applying == 0) applying = t;
  };
  // What a store write costs now: its commit waits for the file system's journal, which
  // first writes out the dirty data queued before it (a fresh lab's files, other programs').
  const ps::bench::FsyncProbe probe = ps::bench::ProbeFsync(home.path());
  const NetCounters before = ReadCounters();
  ps::InstallerRunResult result = ps::RunInstallerSearch(127, options);
  const double end = elapsed();
  const NetCounters after = ReadCounters();
  int ipv4 = 0, ipv6 = 0;
  for (const ps::InstallerReportEntry& e : result.entries) {
    if (e.number == 0) continue;
    (e.pass == ps::InstallerPass::IPv6 ? ipv6 : ipv4) += 1;
  }
  std::printf("%d %d %d\n", result.reportCount, ipv4, ipv6);
  std::printf(
      "IPv4 last answer %.3f end %.3f; IPv6 last answer %.3f end %.3f; %d of %d read by 3.5 s, "
      "last read %.3f; writes end %.3f (from %.3f)\n",
      lastAnswer[1], passEnd[1], lastAnswer[2], passEnd[2], readBy35, devicesRead, lastRead, end,
      applying);
  std::printf(
      "store: IPv6 writes %.3f s; fsync before the run: median %.1f ms, slowest %.1f "
      "ms; %ld MB dirty\n",
      passEnd[2] - passEnd[1], probe.medianMs, probe.slowestMs, probe.dirtyMb);
  std::printf(
      "counters: UDP receive-buffer drops %ld, UDP in errors %ld; ARP failed %ld, dropped "
      "waiting %ld; NDP failed %ld, dropped waiting %ld\n",
      after.udpRcvbufErrors - before.udpRcvbufErrors, after.udpInErrors - before.udpInErrors,
      after.arpFailed - before.arpFailed, after.arpDiscards - before.arpDiscards,
      after.ndFailed - before.ndFailed, after.ndDiscards - before.ndDiscards);
  return 0;
}

using ps::bench::SelfPath;

Measured OurSearch(const std::string& ns, bool sequential) {
  Measured m =
      RunInNamespace(ns, {SelfPath(), "--child", sequential ? "sequential" : "concurrent"}, {});
  int ipv4 = 0, ipv6 = 0;
  if (m.ok && std::sscanf(m.out.c_str(), "%d %d %d", &m.reported, &ipv4, &ipv6) != 3) m.ok = false;
  // The timeline and counter lines after the count.
  const std::size_t details = m.out.find('\n');
  m.details = details == std::string::npos ? std::string() : m.out.substr(details + 1);
  m.out = std::to_string(ipv4) + " over IPv4, " + std::to_string(ipv6) + " over IPv6";
  return m;
}

Measured CupsSearch(const std::string& ns, const std::filesystem::path& serverRoot) {
  Measured m = RunInNamespace(ns, {kCupsSnmpBackend}, {"CUPS_SERVERROOT=" + serverRoot.string()});
  std::istringstream lines(m.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("network ", 0) == 0) ++m.reported;
  }
  return m;
}

using ps::bench::Median;

int Bench(const Options& options) {
  if (!ps::LabTestsCanRun()) {
    std::fprintf(stderr, "installer_bench: needs root (the lab)\n");
    return 2;
  }
  std::printf("lab: %d printers of caller 127's families, %d ms late, TCP 9100 listening\n",
              options.printers, options.delayMs);
  ps::ScopedLab lab(LabText(options));
  if (!lab.ok()) {
    std::fprintf(stderr, "installer_bench: the lab did not come up: %s\n", lab.error().c_str());
    return 1;
  }
  const std::string ns = lab.clientNamespace();
  const int expected = 2 * options.printers;

  std::vector<double> seconds, memory;
  Measured last;
  for (int run = 0; run < options.runs; ++run) {
    last = OurSearch(ns, false);
    if (!last.ok) {
      std::fprintf(stderr, "installer_bench: our search failed\n");
      return 1;
    }
    std::printf("  printscout run %d: %d reported (%s), %.3f s, %.1f MB\n", run + 1, last.reported,
                last.out.c_str(), last.seconds, last.peakMb);
    std::istringstream details(last.details);
    for (std::string line; std::getline(details, line);) std::printf("    %s\n", line.c_str());
    seconds.push_back(last.seconds);
    memory.push_back(last.peakMb);
  }
  double ours = Median(seconds);
  double slowest = *std::max_element(seconds.begin(), seconds.end());
  double peak = *std::max_element(memory.begin(), memory.end());
  double ratio = ours / kBroadcastWaitSeconds;
  std::printf(
      "printscout discover (caller 127): %d of %d reported, median %.3f s = %.2f x the "
      "3 s wait (target <= %.1f: %s), slowest of %d runs %.3f s, peak %.1f MB (limit %.0f MB: "
      "%s)\n",
      last.reported, expected, ours, ratio, kTargetRatio, ratio <= kTargetRatio ? "met" : "MISSED",
      options.runs, slowest, peak, kMemoryLimitMb, peak < kMemoryLimitMb ? "met" : "MISSED");

  if (options.cups) {
    if (access(kCupsSnmpBackend, X_OK) != 0) {
      std::printf("CUPS snmp backend: not installed (%s)\n", kCupsSnmpBackend);
    } else {
      std::filesystem::path root = std::filesystem::temp_directory_path() /
                                   ("printscout-bench-cups-" + std::to_string(getpid()));
      std::filesystem::create_directories(root);
      std::ofstream(root / "snmp.conf") << "Address @LOCAL\nCommunity public\n";
      std::vector<double> cupsSeconds;
      Measured cups;
      for (int run = 0; run < options.runs; ++run) {
        cups = CupsSearch(ns, root);
        std::printf("  CUPS run %d: %d reported, %.3f s\n", run + 1, cups.reported, cups.seconds);
        cupsSeconds.push_back(cups.seconds);
      }
      std::error_code ignored;
      std::filesystem::remove_all(root, ignored);
      double cupsMedian = Median(cupsSeconds);
      std::printf(
          "CUPS snmp backend: %d of %d printers reported (IPv4 only), median %.3f s "
          "(%.2f x ours)\n",
          cups.reported, options.printers, cupsMedian, cupsMedian / ours);
    }
  }

  if (options.sequential) {
    Measured sequential = OurSearch(ns, true);
    std::printf("sequential algorithm: %d reported, %.3f s = %.1f x ours\n", sequential.reported,
                sequential.seconds, sequential.seconds / ours);
  }
  return ratio <= kTargetRatio && peak < kMemoryLimitMb && last.reported == expected ? 0 : 3;
}

using ps::bench::Number;

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
    return ChildSearch(std::strcmp(argv[2], "sequential") == 0);
  }
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> std::optional<int> {
      return i + 1 < argc ? Number(argv[++i]) : std::nullopt;
    };
    std::optional<int> n;
    if (arg == "--printers" && (n = value()) && *n >= 1 && *n <= 252) {
      options.printers = *n;
    } else if (arg == "--delay" && (n = value())) {
      options.delayMs = *n;
    } else if (arg == "--runs" && (n = value()) && *n >= 1) {
      options.runs = *n;
    } else if (arg == "--no-sequential") {
      options.sequential = false;
    } else if (arg == "--no-cups") {
      options.cups = false;
    } else {
      std::fprintf(stderr,
                   "usage: installer_bench [--printers 1..252] [--delay MS] [--runs N] "
                   "[--no-sequential] [--no-cups]\n");
      return 2;
    }
  }
  return Bench(options);
}
