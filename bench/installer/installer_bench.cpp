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
  int runs = 3;
  bool sequential = true;
  bool cups = true;
};

struct Measured {
  bool ok = false;
  double seconds = 0;
  double peakMb = 0;
  int reported = 0;
  std::string out;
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

bool EnterNamespace(const std::string& name) {
  int fd = open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool entered = setns(fd, CLONE_NEWNET) == 0;
  close(fd);
  return entered;
}

// Runs argv in the namespace as a fresh process; wall time from fork to exit and the child's
// peak resident memory.
Measured RunInNamespace(const std::string& ns, const std::vector<std::string>& argv,
                        const std::vector<std::string>& env) {
  Measured m;
  int fds[2];
  if (pipe(fds) != 0) return m;
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, STDERR_FILENO);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    if (!EnterNamespace(ns)) _exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(fds[1]);
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) m.out.append(buffer, n);
  close(fds[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.peakMb = usage.ru_maxrss / 1024.0;  // kilobytes on Linux
  m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return m;
}

// The child: one installer search of caller 127 in a scratch store; prints the count.
int ChildSearch(bool sequential) {
  std::string home = (std::filesystem::temp_directory_path() / "printscout-bench-XXXXXX").string();
  if (mkdtemp(home.data()) == nullptr) return 1;
  setenv("PRINTSCOUT_HOME", home.c_str(), 1);
  ps::InstallerRunOptions options;
  options.sequential = sequential;
  ps::InstallerRunResult result = ps::RunInstallerSearch(127, options);
  int ipv4 = 0, ipv6 = 0;
  for (const ps::InstallerReportEntry& e : result.entries) {
    if (e.number == 0) continue;
    (e.pass == ps::InstallerPass::IPv6 ? ipv6 : ipv4) += 1;
  }
  std::printf("%d %d %d\n", result.reportCount, ipv4, ipv6);
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return 0;
}

std::string SelfPath() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

Measured OurSearch(const std::string& ns, bool sequential) {
  Measured m =
      RunInNamespace(ns, {SelfPath(), "--child", sequential ? "sequential" : "concurrent"}, {});
  int ipv4 = 0, ipv6 = 0;
  if (m.ok && std::sscanf(m.out.c_str(), "%d %d %d", &m.reported, &ipv4, &ipv6) != 3) m.ok = false;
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

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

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
    seconds.push_back(last.seconds);
    memory.push_back(last.peakMb);
  }
  double ours = Median(seconds);
  double peak = *std::max_element(memory.begin(), memory.end());
  double ratio = ours / kBroadcastWaitSeconds;
  std::printf(
      "printscout discover (caller 127): %d of %d reported, median %.3f s = %.2f x the "
      "3 s wait (target <= %.1f: %s), peak %.1f MB (limit %.0f MB: %s)\n",
      last.reported, expected, ours, ratio, kTargetRatio, ratio <= kTargetRatio ? "met" : "MISSED",
      peak, kMemoryLimitMb, peak < kMemoryLimitMb ? "met" : "MISSED");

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

std::optional<int> Number(const char* text) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 0 || value > 100000) return std::nullopt;
  return static_cast<int>(value);
}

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
