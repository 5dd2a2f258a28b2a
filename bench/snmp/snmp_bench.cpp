// Benchmark of the SNMP engine, run inside a lab's client namespace (run-snmp-bench builds the
// labs and runs it there):
//   snmp_bench broadcast --expect N [--wait S] [--kind v1|v3|ipv6]
//       one discovery broadcast; prints responders found of N present, wall time, peak RSS
//   snmp_bench gets --agents N --count C --delay-ms D [--in-flight K]
//       C version 1 GETs spread over the lab's first N printers, each of which adds D ms;
//       prints wall time, the sum of the delays and their ratio
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "discovery/search_snmp.h"
#include "snmp/request_loop.h"

namespace {

using Clock = std::chrono::steady_clock;

long PeakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

const char* Option(int argc, char** argv, const char* name, const char* fallback) {
  for (int i = 2; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
  }
  return fallback;
}

// Printer i of a lab (1-based) is 198.51.100.(10+i), past 244 printers .2 to .9 follow.
std::string LabPrinterAddress(int index) {
  const int host = index <= 244 ? 10 + index : index - 243;
  return "198.51.100." + std::to_string(host);
}

int Broadcast(int argc, char** argv) {
  const int expected = std::atoi(Option(argc, argv, "--expect", "0"));
  const char* wait = Option(argc, argv, "--wait", nullptr);
  const int waitSeconds = wait != nullptr ? std::atoi(wait) : ps::kSearchWaitSeconds;
  const std::string kind = Option(argc, argv, "--kind", "v1");
  ps::SearchPass pass;
  pass.transport = kind == "ipv6" ? ps::SearchTransport::IPv6 : ps::SearchTransport::IPv4;
  pass.versionSelector = kind == "v3" ? 3 : 1;
  pass.waitSeconds = waitSeconds;
  int responders = 0;
  std::set<std::string> distinct;
  std::unique_ptr<ps::SearchSnmp> snmp = ps::MakeSearchSnmp();
  const auto started = Clock::now();
  snmp->StartPass(pass,
                  [&](const ps::DiscoveredAddress& found) {
                    ++responders;
                    distinct.insert(found.get_printable());
                  },
                  {});
  snmp->RunUntilIdle();
  const double wall = std::chrono::duration<double>(Clock::now() - started).count();
  std::printf(
      "broadcast %s: %d responders (%zu distinct) of %d agents, wall %.3f s (wait %d s), "
      "peak RSS %.1f MiB\n",
      kind.c_str(), responders, distinct.size(), expected, wall, waitSeconds,
      PeakRssKiB() / 1024.0);
  return static_cast<int>(distinct.size()) == expected ? 0 : 1;
}

int Gets(int argc, char** argv) {
  const int agents = std::atoi(Option(argc, argv, "--agents", "100"));
  const int count = std::atoi(Option(argc, argv, "--count", "1000"));
  const int delayMs = std::atoi(Option(argc, argv, "--delay-ms", "50"));
  const auto inFlight =
      static_cast<std::size_t>(std::atoi(Option(argc, argv, "--in-flight", "256")));
  if (agents <= 0 || count <= 0) return 2;

  ps::snmp::RequestLoop loop(ps::snmp::RequestLoop::Options{inFlight});
  int answered = 0;
  for (int i = 0; i < count; ++i) {
    ps::snmp::Request request;
    request.target.address = *ps::snmp::PeerAddress::Parse(LabPrinterAddress(1 + i % agents));
    request.target.timeout = ps::snmp::kDefaultTimeout;
    request.oids = {"1.3.6.1.2.1.1.5.0"};
    loop.Submit(std::move(request), [&answered](const ps::snmp::Response& response) {
      if (response.ValueText() != nullptr) ++answered;
    });
  }
  const auto started = Clock::now();
  loop.Run();
  const double wall = std::chrono::duration<double>(Clock::now() - started).count();
  const double sumOfDelays = count * delayMs / 1000.0;
  std::printf(
      "gets: %d of %d answered over %d agents (delay %d ms, %zu in flight), wall %.3f s, "
      "sum of delays %.1f s, ratio %.4f (%.1f delays), peak RSS %.1f MiB\n",
      answered, count, agents, delayMs, inFlight, wall, sumOfDelays, wall / sumOfDelays,
      wall * 1000.0 / delayMs, PeakRssKiB() / 1024.0);
  return answered == count ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "broadcast") == 0) return Broadcast(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "gets") == 0) return Gets(argc, argv);
  std::fprintf(stderr,
               "usage: snmp_bench broadcast --expect N [--wait S] [--kind v1|v3|ipv6]\n"
               "       snmp_bench gets --agents N --count C --delay-ms D [--in-flight K]\n"
               "Run it inside a lab's client namespace (bench/snmp/run-snmp-bench).\n");
  return 2;
}
