// The silent installer search: the IPX broadcast (when a NetWare client passes its check),
// the IPv4 broadcast and the IPv6 multicast (systems of major version 6 and later), each with
// SNMP version 1 and community "public", and the installer device report of every address
// that answered, in the order IPX, IPv4, IPv6, without de-duplication. The caller type's
// stored list of ranges and directed broadcasts ("SearchRanges", range_pass.h) adds their
// passes after the local pass of their transport.
//
// The passes run at the same time and devices are read while the broadcasts still wait, with
// a bound on requests in flight; each report is applied in the sequential order as soon as
// its place in that order is final, so numbers and values in the store are those of one pass
// after another, one read after another. The sequential algorithm itself stays available for
// comparison (benchmark, tests).
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "discovery/range_pass.h"
#include "discovery/search_plan.h"

namespace ps {

class SearchSnmp;

// The passes in report order: one per transport.
using InstallerPass = SearchTransport;

// What the search has done so far, for a progress display.
struct InstallerProgress {
  std::array<bool, 3> passRunning{};  // by InstallerPass
  std::array<int, 3> answers{};       // responders so far, by InstallerPass
  int devicesRead = 0;                // addresses whose reads are complete
  bool applying = false;              // the waits are over; the last reports are written
};

// How long a run waits for another installer search of the same store to finish: several
// runs' worth, since every run ends within its network bound and its writes.
inline constexpr std::chrono::seconds kInstallerRunLockWait{60};

struct InstallerRunOptions {
  // Each pass and each read alone, one after another: the order the concurrent run keeps.
  bool sequential = false;
  // Reads in flight at once at most (the concurrent run only).
  int maxInFlight = 256;
  // Called on the search's thread whenever the progress changes; may be empty.
  std::function<void(const InstallerProgress&)> onProgress;
  // The clock the concurrent run's network bound is kept by; empty: the steady clock. Tests
  // with scripted SNMP give their virtual clock.
  std::function<std::chrono::steady_clock::time_point()> clock;
  // How long to wait for another installer search of the same store to end.
  std::chrono::milliseconds lockWait = kInstallerRunLockWait;
  // The ranges and directed broadcasts beyond the local networks for this run (printscout
  // discover --ipv4-range ...), instead of the caller type's stored list: handed to the run's
  // state, from which the plan takes them (DiscoveryState::SetGivenRemoteSearch).
  std::optional<RemoteSearch> remoteSearch;
};

// The concurrent run's network time at most is the plan's networkBound (search_plan.h): with
// ranges beyond the local networks it includes the time their requests take to send.

// One address handed to the report, in report order.
struct InstallerReportEntry {
  InstallerPass pass;
  std::string address;  // as reported
  int number = 0;       // report number given to it, 0 when it was not reported
  // A reported device's values as the run wrote them (or would have: see `stored`).
  std::string name, location, model;
  bool stored = false;  // its values are in the store
};

// Why a run's report is not (wholly) in the store.
enum class InstallerRunFailure {
  kNone,
  kAnotherRun,    // another installer search of this store kept running past the wait
  kStoreNotOurs,  // the store file is not a printscout store (ERROR_BADDB)
  kDiskFull,      // ERROR_DISK_FULL
  kStoreBusy,     // another process held the store past its busy timeout (ERROR_BUSY)
  kStoreFailed,   // any other write failure (storeResult says which)
  kNoLanguageLibrary,  // the language library could not be loaded: nothing was read or stored
};

struct InstallerRunResult {
  std::vector<InstallerReportEntry> entries;
  int reportCount = 0;  // the number of the last reported device (0: none)
  // After the first failed write the run writes nothing more (one wait for a busy store,
  // not one per device); the numbers are still given.
  InstallerRunFailure failure = InstallerRunFailure::kNone;
  long storeResult = 0;  // the store's result of that write (registry error code)
};

// Runs the installer search for the caller code and returns what it reported. The last
// reported device is written together with the removal of every numbered device value above
// its number (all of them when nothing was reported), in one transaction at the end: the
// installer key then holds this run's devices only, Address1 to Address<reportCount>. Blocks until
// all passes and reports are done (about 3 seconds plus the slowest device). Runs of one
// store (one user's configuration folder) take turns: a run first waits, at most
// kInstallerRunLockWait, for one still going, so the store always holds one whole run's
// devices; after that wait it searches nothing (failure kAnotherRun).
InstallerRunResult RunInstallerSearch(int callerCode, const InstallerRunOptions& options = {});

// The same over the given SNMP work (tests script it).
InstallerRunResult RunInstallerSearchWith(SearchSnmp& snmp, int callerCode,
                                          const InstallerRunOptions& options = {});

// The body of DoNetworkDiscoveryInstaller: RunInstallerSearch with the default options; the
// result for the export to tell the user about. (The export returns 1 whatever it is.)
InstallerRunResult DoNetworkDiscoveryInstallerRun(int callerCode);

// The address text that a pass's printable responder text reports: AnswerAddressText
// (answer_text.h), the same for every search.
std::string InstallerAddressText(InstallerPass pass, const std::string& printable);

}  // namespace ps
