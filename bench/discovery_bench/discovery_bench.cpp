// The interactive search (the discovery dialog's) against a lab of printers of caller 127's
// families, every printer with SNMPv3 users and every answer 100 ms late, with both SNMP
// versions (mode 13): the time from the click (DiscoveryRun::Start, which the dialog calls
// when its first phase arms the timers) to the run's end (the closing step follows at once
// when the start timer has fired), as a ratio to one 3-second broadcast wait; the rows checked
// equal to those of the sequential algorithm (RunSequentialDiscovery), whose time is printed
// beside it.
//
//   discovery_bench [--printers N] [--delay MS] [--stagger MS] [--runs N] [--no-sequential]
//
// --stagger MS makes printer i answer i * MS later still, so that the answers come in one
// order in every run and the rows can be compared in exactly their order too.
//
// Needs root (the lab). Each measured search runs as a fresh process inside the lab's client
// namespace, in a scratch home, stepping the request loop the way a dialog's host does.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "discovery/discovery_run.h"
#include "discovery/discovery_state.h"
#include "lab_support/lab_network.h"
#include "modules/cipher_library.h"
#include "platform/registry.h"
#include "snmp/request_loop.h"
#include "snmpsettings/snmp_settings_store.h"
#include "support/lab_process.h"
#include "support/search_child.h"

namespace {

constexpr int kCaller = 127;
constexpr int kVersionMode = 13;
constexpr double kBroadcastWaitSeconds = 3.0;
constexpr double kTargetRatio = 1.3;

// Caller 127's families, each with its lab profile (every profile has the user labsha).
constexpr const char* kProfiles[] = {"cedar-snmpd", "birch-snmpd", "hazel-snmpd", "juniper-snmpd",
                                     "maple-snmpd", "oak-snmpd",   "pine-snmpd",  "rowan-snmpd"};

struct Options {
  int printers = 100;
  int delayMs = 100;
  int runs = 20;
  int staggerMs = 0;  // printer i answers delayMs + i * staggerMs late
  bool sequential = true;
};

std::string LabText(const Options& options) {
  std::ostringstream text;
  text << "# discovery benchmark: " << options.printers << " printers of caller 127's families, "
       << options.delayMs << " ms late, SNMPv3 users\n";
  const int profiles = static_cast<int>(std::size(kProfiles));
  if (options.staggerMs > 0) {
    // One line per printer: every answer in an order of its own, the same in every run.
    for (int i = 0; i < options.printers; ++i) {
      text << "1 " << kProfiles[i % profiles]
           << " delay=" << options.delayMs + i * options.staggerMs << "\n";
    }
    return text.str();
  }
  for (int i = 0; i < profiles; ++i) {
    const int count = options.printers / profiles + (i < options.printers % profiles ? 1 : 0);
    if (count > 0) text << count << " " << kProfiles[i] << " delay=" << options.delayMs << "\n";
  }
  return text.str();
}

// The caller's SNMP settings in the scratch store: both versions, and an ID file of the
// lab's user labsha (SHA, ID-file code 2; DES, code 2).
bool StoreSnmpSettings() {
  const ps::CSnmpSettingsStore store(kCaller);
  const std::string idFile = store.WorkingIdFile();
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(idFile).parent_path(), ignored);
  if (ps::CipherLibrary().EncryptIDFile(idFile.c_str(), "PGN", "labsha", "labauth-sha",
                                        "labpriv-sha", 2, 2) == 0) {
    return false;
  }
  return ps::bench::StoreSnmpVersion(kCaller, kVersionMode, &idFile);
}

// The state as the dialog has it when it opens for the caller.
void PrepareState(ps::DiscoveryState& state) { state.PrepareSearch(ps::SearchPurpose::kInteractive); }

// The child: one search in a scratch home. Prints every row ("row ..."), then "seconds S" (from
// the click to the run's end) and its timeline.
int ChildSearch(bool sequential) {
  const ps::bench::ScratchHome home("printscout-bench");
  if (!home.ok()) return 1;
  int status = 0;
  {
    ps::DiscoveryState state(kCaller);
    if (state.Language() == nullptr || !StoreSnmpSettings()) {
      status = 1;
    } else {
      PrepareState(state);
      const auto start = std::chrono::steady_clock::now();
      auto elapsed = [start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      };
      double lastAnswer = 0, passesEnd = 0, firstRow = 0;
      if (sequential) {
        ps::RunSequentialDiscovery(state, kVersionMode);
      } else {
        ps::snmp::RequestLoop loop;
        ps::DiscoveryRun run(state, loop);
        std::size_t answers = 0, rows = 0;
        run.onProgress = [&](const ps::DiscoveryRun::Progress& p) {
          if (p.responders != answers) lastAnswer = elapsed();
          if (p.rows != rows && rows == 0) firstRow = elapsed();
          if (p.passesRunning == 0 && passesEnd == 0 && p.responders > 0) passesEnd = elapsed();
          answers = p.responders;
          rows = p.rows;
        };
        run.Start();
        // As a dialog's host steps it: handle what is ready, wait for a socket or the next
        // timer.
        while (!run.Finished()) loop.Step(loop.NextWakeup().value_or(loop.Now()));
      }
      const double seconds = elapsed();
      for (const ps::DeviceRow& row : state.DeviceRows()) ps::bench::PrintRow(row);
      for (const ps::HistoryRecord& record : state.DiscoveredAddresses()) {
        std::printf("history %s\n", record.address.c_str());
      }
      std::printf("seconds %.3f\n", seconds);
      if (!sequential) {
        std::printf("timeline: last answer %.3f, first row %.3f, passes end %.3f, run end %.3f\n",
                    lastAnswer, firstRow, passesEnd, seconds);
      }
    }
  }
  return status;
}

struct Search {
  bool ok = false;
  double seconds = 0;
  double peakMb = 0;
  std::vector<std::string> rows;     // "address | name | version | location | model", in order
  std::vector<std::string> history;  // the history records' addresses, in order
  std::string timeline;
};

// The pass a row belongs to: its transport (an IPv6 address holds colons) and version text.
std::string PassOf(const std::string& row) {
  const std::string address = row.substr(0, row.find(' '));
  const std::size_t version = row.find(" | ", row.find(" | ") + 3);
  return (address.find(':') != std::string::npos ? "IPv6 " : "IPv4 ") +
         row.substr(version + 3, row.find(" | ", version + 3) - version - 3);
}

// How two searches' rows compare. Within one pass the rows come in the order the answers
// arrived, and agents that all answer 100 ms late arrive in a different order each time; so
// beside the exact order the benchmark checks what does not depend on it: the same rows, and
// the passes' rows in the same order of passes (IPv4 v1, IPv4 v3, IPv6 v1, IPv6 v3).
struct RowComparison {
  bool sameOrder = false;
  bool sameRowsPassByPass = false;
};

RowComparison Compare(const Search& a, const Search& b) {
  RowComparison c;
  c.sameOrder = a.rows == b.rows && a.history == b.history;
  auto byPass = [](const Search& s) {
    std::vector<std::string> passes;
    std::multiset<std::string> rows(s.rows.begin(), s.rows.end());
    std::multiset<std::string> history(s.history.begin(), s.history.end());
    for (const std::string& row : s.rows) passes.push_back(PassOf(row));
    return std::tuple(passes, rows, history);
  };
  c.sameRowsPassByPass = byPass(a) == byPass(b);
  return c;
}

using ps::bench::SelfPath;

Search RunSearch(const std::string& ns, bool sequential) {
  const ps::bench::ProcessRun run = ps::bench::RunInNamespace(
      ns, {SelfPath(), "--child", sequential ? "sequential" : "concurrent"}, {});
  Search search;
  search.ok = run.ok;
  search.peakMb = run.peakMb;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("row ", 0) == 0) {
      search.rows.push_back(line.substr(4));
    } else if (line.rfind("history ", 0) == 0) {
      search.history.push_back(line.substr(8));
    } else if (line.rfind("seconds ", 0) == 0) {
      search.seconds = std::atof(line.c_str() + 8);
    } else if (line.rfind("timeline: ", 0) == 0) {
      search.timeline = line;
    }
  }
  return search;
}

int Bench(const Options& options) {
  if (!ps::LabTestsCanRun()) {
    std::fprintf(stderr, "discovery_bench: needs root (the lab)\n");
    return 2;
  }
  std::printf(
      "lab: %d printers of caller 127's families, %d ms late (+%d ms per printer), SNMPv3 "
      "users; version mode 13\n",
      options.printers, options.delayMs, options.staggerMs);
  ps::ScopedLab lab(LabText(options));
  if (!lab.ok()) {
    std::fprintf(stderr, "discovery_bench: the lab did not come up: %s\n", lab.error().c_str());
    return 1;
  }
  const std::string ns = lab.clientNamespace();
  // Every printer over IPv4 and IPv6, each with both versions.
  const std::size_t expected = 4 * static_cast<std::size_t>(options.printers);

  std::vector<double> seconds;
  Search first;
  bool allRows = true, sameRows = true;
  int sameOrder = 0;
  double peak = 0;
  for (int i = 0; i < options.runs; ++i) {
    const Search run = RunSearch(ns, false);
    if (!run.ok) {
      std::fprintf(stderr, "discovery_bench: the search failed\n");
      return 1;
    }
    std::printf("  run %d: %zu rows, %.3f s, %.1f MB; %s\n", i + 1, run.rows.size(), run.seconds,
                run.peakMb, run.timeline.c_str());
    if (i == 0) first = run;
    const RowComparison c = Compare(run, first);
    sameRows = sameRows && c.sameRowsPassByPass;
    sameOrder += c.sameOrder ? 1 : 0;
    allRows = allRows && run.rows.size() == expected && run.history.size() == expected;
    seconds.push_back(run.seconds);
    peak = std::max(peak, run.peakMb);
  }
  const double median = ps::bench::Median(seconds);
  const double slowest = *std::max_element(seconds.begin(), seconds.end());
  const double ratio = median / kBroadcastWaitSeconds;
  std::printf(
      "discovery run (mode 13): %zu rows expected, all there in every run: %s; the same rows pass "
      "by pass in every run: %s (in exactly the first run's order: %d of %d); median %.3f s = "
      "%.2f x the 3 s wait (target <= %.1f: %s), slowest of %d runs %.3f s, peak %.1f MB\n",
      expected, allRows ? "yes" : "NO", sameRows ? "yes" : "NO", sameOrder, options.runs, median,
      ratio, kTargetRatio, ratio <= kTargetRatio ? "met" : "MISSED", options.runs, slowest, peak);

  bool equalToSequential = true;
  if (options.sequential) {
    const Search sequential = RunSearch(ns, true);
    const RowComparison c = Compare(first, sequential);
    equalToSequential = sequential.ok && c.sameRowsPassByPass;
    std::printf(
        "sequential algorithm: %zu rows, %.3f s = %.1f x the concurrent run; the same rows and "
        "history pass by pass as the first run: %s (in exactly its order: %s)\n",
        sequential.rows.size(), sequential.seconds, sequential.seconds / median,
        equalToSequential ? "yes" : "NO", c.sameOrder ? "yes" : "no");
  }
  return ratio <= kTargetRatio && allRows && sameRows && equalToSequential ? 0 : 3;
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
    } else if (arg == "--stagger" && (n = value())) {
      options.staggerMs = *n;
    } else if (arg == "--no-sequential") {
      options.sequential = false;
    } else {
      std::fprintf(
          stderr,
          "usage: discovery_bench [--printers 1..252] [--delay MS] [--stagger MS] [--runs N] "
          "[--no-sequential]\n");
      return 2;
    }
  }
  return Bench(options);
}
