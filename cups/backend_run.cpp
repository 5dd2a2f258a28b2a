// The backend's run: configuration, the plan of a device listing (PlanSearch for
// SearchPurpose::kDeviceListing, with the configuration's version mode, ID file, families and
// wait), the listing on a poll loop that also watches a self-pipe for SIGTERM, and one flushed
// line per printer (see backend_run.h).
//
// The loop ends when the listing has ended (one wait and one read after its start) or at once
// on SIGTERM or SIGINT; cups-deviced sends SIGTERM at its deadline. The signal handler only
// writes a byte to the pipe, which is async-signal-safe; the loop sees it in its next poll.
#include "backend_run.h"

#include <cups/backend.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "backend_config.h"
#include "backend_paths.h"
#include "device_line.h"
#include "discovery/device_listing.h"
#include "discovery/discovery_state.h"
#include "discovery/range_pass.h"
#include "discovery/search_plan.h"
#include "discovery/search_snmp.h"
#include "identify/device_identification.h"
#include "listing_merger.h"
#include "platform/unique_fd.h"
#include "snmp/request_loop.h"
#include "snmpsettings/caller_context.h"

namespace ps::cups {
namespace {

constexpr int kReadTimeoutSeconds = 3;
// The caller code the listing works for without a `caller` key: the tool's default one. Its
// families are not read then (every family is listed); the code only names the caller.
constexpr int kDefaultCallerCode = 127;

// The write end of the self-pipe, for the signal handler only.
volatile sig_atomic_t g_signalPipe = -1;

extern "C" void OnTerminate(int /*signal*/) {
  const int saved = errno;
  const char byte = 1;
  if (g_signalPipe >= 0) (void)!write(g_signalPipe, &byte, 1);
  errno = saved;
}

void Complain(const std::string& text) { std::cerr << "printscout: " << text << "\n"; }

// The modules (language and cipher libraries) of an installed backend lie in the library's
// private folder, which the backend finds from its own place; in the build tree beside bin/.
void PointAtModules() {
  if (std::getenv("PRINTSCOUT_MODULE_PATH") != nullptr) return;
  const std::filesystem::path folder = OwnFolder();
  if (folder.empty()) return;
  const std::string path = (folder / PRINTSCOUT_BACKEND_TO_MODULES).lexically_normal().string() +
                           ":" + (folder / ".." / "lib").lexically_normal().string();
  setenv("PRINTSCOUT_MODULE_PATH", path.c_str(), 0);
}

// The ID-file key is the running user's (idfile.key in the configuration folder). cups-deviced
// runs the backend as lp with no home of its own, so an installed backend's configuration
// folder is its own (backend_paths.h, owned by lp, made by the administrator who gives it the
// key); $PRINTSCOUT_HOME, when set, is kept (tests).
void UseBackendHome() {
  const std::filesystem::path home = BackendPathsBeside(OwnFolder()).home;
  if (!home.empty()) setenv("PRINTSCOUT_HOME", home.c_str(), 0);
}

// The configuration; nullopt when it is refused (the line is written).
std::optional<BackendConfig> LoadConfig() {
  const std::string path = BackendConfigPath();
  if (path.empty()) return BackendConfig{};
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return BackendConfig{};
    Complain("cannot read " + path + ": " + std::strerror(errno));
    return std::nullopt;
  }
  if (const std::string refusal = ConfigFileRefusal(status); !refusal.empty()) {
    Complain("refusing " + path + ": it " + refusal);
    return std::nullopt;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    Complain("cannot read " + path);
    return std::nullopt;
  }
  std::ostringstream text;
  text << file.rdbuf();
  ParsedConfig parsed = ParseBackendConfig(text.str());
  for (const std::string& problem : parsed.problems) {
    std::string line = path;
    line.append(": ").append(problem);
    Complain(line);
  }
  return std::move(parsed.config);
}

gid_t LpGroup() {
  const group* lp = getgrnam("lp");
  return lp != nullptr ? lp->gr_gid : 0;
}

// The configured ID file when SNMPv3 is asked for and the file may be used; "" otherwise (the
// reason is written). The plan decrypts it.
std::string AllowedIdFile(const BackendConfig& config) {
  if (config.idFile.empty() || !RunsVersion3(config.versionMode)) return {};
  struct stat status {};
  if (stat(config.idFile.c_str(), &status) != 0) {
    Complain("cannot read the ID file " + config.idFile + ": " + std::strerror(errno));
    return {};
  }
  if (const std::string refusal = IdFileRefusal(status, LpGroup()); !refusal.empty()) {
    Complain("refusing the ID file " + config.idFile + ": it " + refusal);
    return {};
  }
  return config.idFile;
}

DeviceListingInputs ListingInputsOf(const BackendConfig& config) {
  DeviceListingInputs inputs;
  inputs.versionMode = config.versionMode;
  inputs.idFilePath = AllowedIdFile(config);
  inputs.callerFamilies = config.callerCode.has_value();
  inputs.waitSeconds = config.waitSeconds;
  inputs.readTimeoutSeconds = kReadTimeoutSeconds;
  inputs.ranges = config.ranges;
  return inputs;
}

// The range keys as one list, taken whole or not at all, as the stored lists are: a key that
// names no searchable range is told on standard error and no range is searched (the
// broadcasts still are).
std::optional<RemoteSearch> RemoteSearchOfConfig(const BackendConfig& config) {
  if (config.ranges.empty()) return std::nullopt;
  std::string list;
  for (const std::string& range : config.ranges) list += range + " ";
  RemoteSearchParse parsed = ParseRemoteSearchList(list);
  if (!parsed.search) {
    Complain("ignoring every range key: " + parsed.offending +
             " is no range to search (FROM-TO or ADDRESS/PREFIX of /16 or longer, at most "
             "65,536 addresses, no multicast, loopback or reserved address)");
    return std::nullopt;
  }
  return parsed.search;
}

// Writes and flushes; false once standard output is gone.
bool Print(const std::vector<FoundPrinter>& printers) {
  for (const FoundPrinter& printer : printers) {
    const std::string line = DeviceLine(printer);
    if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size()) return false;
    if (std::fflush(stdout) != 0) return false;
  }
  return true;
}

struct SignalPipe {
  platform::UniqueFd read;
  platform::UniqueFd write;
};

std::optional<SignalPipe> InstallSignalPipe() {
  std::array<int, 2> fds{};
  if (pipe2(fds.data(), O_CLOEXEC | O_NONBLOCK) != 0) return std::nullopt;
  SignalPipe pipe{platform::UniqueFd(fds[0]), platform::UniqueFd(fds[1])};
  g_signalPipe = fds[1];
  struct sigaction action {};
  action.sa_handler = OnTerminate;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  return pipe;
}

int PollTimeoutMs(const snmp::RequestLoop& loop) {
  constexpr int kIdleMs = 100;
  const std::optional<snmp::RequestLoop::Clock::time_point> wake = loop.NextWakeup();
  if (!wake) return kIdleMs;
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(*wake - loop.Now()).count();
  if (left <= 0) return 0;
  return left < kIdleMs ? static_cast<int>(left) + 1 : kIdleMs;
}

int List(const BackendConfig& config) {
  std::optional<SignalPipe> signals = InstallSignalPipe();
  if (!signals) {
    Complain("cannot make a pipe for signals");
    return CUPS_BACKEND_FAILED;
  }
  PointAtModules();
  UseBackendHome();
  CallerContext caller(config.callerCode.value_or(kDefaultCallerCode));
  if (!caller.Language().IsLoaded()) {
    // Without it the PC-based models are not told apart and no ID file can be decrypted.
    Complain("cannot load the language library QXDSCVLG.so (set PRINTSCOUT_MODULE_PATH)");
  }
  DiscoveryState state(caller);
  state.SetListingInputs(ListingInputsOf(config));
  state.PrepareSearch(SearchPurpose::kDeviceListing);
  state.SetGivenRemoteSearch(RemoteSearchOfConfig(config));
  SearchPlan plan = PlanSearch(state);
  if (!state.ListingInputs().idFilePath.empty() && plan.credentials->DecryptResult == 0) {
    const char* home = std::getenv("PRINTSCOUT_HOME");
    Complain("cannot decrypt the ID file " + config.idFile + " with the key in " +
             (home != nullptr ? home : "") + "/idfile.key");
  }

  snmp::RequestLoop loop;
  const std::unique_ptr<SearchSnmp> snmp = MakeSearchSnmpOn(loop);
  ListingMerger merger(plan.searches);
  bool outputGone = false;
  auto print = [&outputGone](const std::vector<FoundPrinter>& printers) {
    if (!outputGone && !Print(printers)) outputGone = true;
  };
  DeviceListing listing(*snmp, std::move(plan), LoadQV7720ModelNames(caller.Language().Handle()));
  listing.onDevice = [&](const ListedDevice& device) { print(merger.Offer(device)); };
  listing.onTransportDone = [&](SearchTransport transport) {
    print(merger.TransportDone(transport));
  };
  listing.Start();

  while (!listing.Finished() && !outputGone) {
    std::vector<pollfd> fds = loop.Sockets();
    fds.push_back({signals->read.get(), POLLIN, 0});
    const int ready = poll(fds.data(), fds.size(), PollTimeoutMs(loop));
    if (ready < 0 && errno != EINTR) break;
    if ((fds.back().revents & POLLIN) != 0) break;  // SIGTERM: end now, quietly
    loop.Step(loop.Now());
  }
  g_signalPipe = -1;
  return CUPS_BACKEND_OK;
}

}  // namespace

int RunBackend(int argc, char** argv) {
  (void)argv;
  if (argc != 1) {
    Complain(
        "this backend only lists devices for cups-deviced (run it without arguments); "
        "print through a socket:// queue");
    return CUPS_BACKEND_FAILED;
  }
  const std::optional<BackendConfig> config = LoadConfig();
  if (!config) return CUPS_BACKEND_FAILED;
  return List(*config);
}

}  // namespace ps::cups
