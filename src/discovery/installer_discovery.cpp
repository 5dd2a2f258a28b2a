// The silent installer search: which passes run, the address text of each answer, and the
// two ways of running it. The concurrent run starts every pass at once and reads each device
// as soon as it answers; its reports are applied in the order of the sequential run (IPX,
// IPv4, IPv6; within a pass in the order of the result collection), each as soon as every
// report before it is applied, so report numbers and stored values are the same as when
// every step runs alone.
#include "discovery/installer_discovery.h"

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "discovery/answer_text.h"
#include "discovery/discovery_state.h"
#include "discovery/ordered_search.h"
#include "discovery/search_plan.h"
#include "discovery/search_snmp.h"
#include "identify/installer_device_reads.h"
#include "identify/installer_report.h"
#include "platform/config_folder.h"
#include "platform/named_event.h"
#include "platform/win32_types.h"

namespace ps {

std::string InstallerAddressText(InstallerPass pass, const std::string& printable) {
  return AnswerAddressText(pass, printable);
}

namespace {

// One answer of a pass as the report gets it, with the reads made for it.
struct InstallerAnswer {
  InstallerPass pass = InstallerPass::IPv4;
  std::string address;
  InstallerDeviceReads reads;
};

// The installer's passes: SNMP version 1, community "public", the search's wait.
SearchPass InstallerPassOf(InstallerPass pass) {
  SearchPass searchPass;
  searchPass.transport = pass;
  return searchPass;
}

class InstallerSearch {
 public:
  InstallerSearch(SearchSnmp& snmp, int callerCode, const InstallerRunOptions& options)
      : snmp_(snmp), callerCode_(callerCode), options_(options), dlg_(callerCode) {}

  InstallerRunResult Run(bool searchIPv6) {
    std::vector<SearchPass> passes;
    if (dlg_.CheckNetwareClient() == 1) passes.push_back(InstallerPassOf(InstallerPass::Ipx));
    passes.push_back(InstallerPassOf(InstallerPass::IPv4));
    if (searchIPv6) passes.push_back(InstallerPassOf(InstallerPass::IPv6));
    const RemoteSearch remote =
        options_.remoteSearch ? *options_.remoteSearch : StoredRemoteSearch(callerCode_);
    if (!remote.Empty()) passes = WithRemotePasses(passes, remote, ThisHostsNetworks());
    if (options_.sequential) {
      RunSequential(passes);
    } else {
      RunConcurrent(passes);
    }
    result_.reportCount = dlg_.ReportCount;
    return std::move(result_);
  }

 private:
  static std::size_t Index(InstallerPass pass) { return static_cast<std::size_t>(pass); }

  void Report() {
    if (options_.onProgress) options_.onProgress(progress_);
  }

  // A transport may have several passes (the local one and those beyond the local networks):
  // it runs while any of them does.
  void PassStarted(InstallerPass pass) {
    progress_.passRunning[Index(pass)] = ++running_[Index(pass)] > 0;
  }
  void PassEnded(InstallerPass pass) {
    progress_.passRunning[Index(pass)] = --running_[Index(pass)] > 0;
  }

  // Applies one address's reads as the report would have, in report order. After a failed
  // write the store is held back: a busy store costs one wait, not one per device.
  void Apply(InstallerPass pass, const std::string& address, const InstallerDeviceReads& reads) {
    InstallerWrite write;
    write.holdStore = result_.failure != InstallerRunFailure::kNone;
    int number = dlg_.ApplyInstallerDeviceReads(address.c_str(), callerCode_, reads, &write);
    InstallerReportEntry entry{pass, address, number};
    if (number > 0) {
      entry.name = write.values.name;
      entry.location = write.values.location;
      entry.model = write.values.model;
      entry.stored = write.written;
    }
    if (write.result != platform::ERROR_SUCCESS && result_.failure == InstallerRunFailure::kNone) {
      result_.failure = FailureOf(write.result);
      result_.storeResult = write.result;
    }
    result_.entries.push_back(std::move(entry));
  }

  static InstallerRunFailure FailureOf(platform::LONG result) {
    switch (result) {
      case platform::ERROR_BADDB:
        return InstallerRunFailure::kStoreNotOurs;
      case platform::ERROR_DISK_FULL:
        return InstallerRunFailure::kDiskFull;
      case platform::ERROR_BUSY:
        return InstallerRunFailure::kStoreBusy;
      default:
        return InstallerRunFailure::kStoreFailed;
    }
  }

  void RunSequential(const std::vector<SearchPass>& searchPasses) {
    for (const SearchPass& searchPass : searchPasses) {
      const InstallerPass pass = searchPass.transport;
      std::vector<std::string> addresses;
      PassStarted(pass);
      Report();
      snmp_.StartPass(
          searchPass,
          [&](const DiscoveredAddress& found) {
            addresses.push_back(InstallerAddressText(pass, found.get_printable()));
            ++progress_.answers[Index(pass)];
            Report();
          },
          [&] {
            PassEnded(pass);
            Report();
          });
      snmp_.RunUntilIdle();
      for (const std::string& address : addresses) {
        InstallerDeviceReads reads;
        if (dlg_.LanguageLibrary != nullptr) {
          reads = ReadInstallerDevice(snmp_, address, callerCode_);
        }
        Apply(pass, address, reads);
        ++progress_.devicesRead;
        Report();
      }
    }
  }

  // Every pass at once, each device read as soon as it answers; the search releases each
  // answer to the report as soon as its place in the sequential order is final. A pass's
  // answers come after those of the passes before it, once their broadcasts have ended; so
  // the IPv4 answers are written while the broadcasts still wait, and each number is the one
  // of the sequential run.
  void RunConcurrent(const std::vector<SearchPass>& searchPasses) {
    OrderedSearch<InstallerAnswer> search(
        snmp_, options_.maxInFlight,
        [this](InstallerAnswer& answer) { Apply(answer.pass, answer.address, answer.reads); });
    // However responders answer, the reads end within one broadcast wait and one read
    // timeout of the start.
    const BoundedRequests::Clock& clock = options_.clock;
    search.SetReadDeadline((clock ? clock() : std::chrono::steady_clock::now()) +
                               kInstallerNetworkBound + RangeSendTime(searchPasses),
                           clock);
    for (const SearchPass& searchPass : searchPasses) {
      const InstallerPass pass = searchPass.transport;
      PassStarted(pass);
      search.AddPass(
          searchPass,
          [this, pass](const DiscoveredAddress& found, InstallerAnswer& answer,
                       InstallerRequests& requests, std::function<void()> done) {
            answer.pass = pass;
            answer.address = InstallerAddressText(pass, found.get_printable());
            ++progress_.answers[Index(pass)];
            Report();
            // Without the language library the report reads nothing (it only complains).
            if (dlg_.LanguageLibrary == nullptr) {
              done();
              return;
            }
            StartInstallerDeviceRead(requests, answer.address, callerCode_,
                                     [this, &answer, done](InstallerDeviceReads reads) {
                                       answer.reads = std::move(reads);
                                       ++progress_.devicesRead;
                                       Report();
                                       done();
                                     });
          },
          [this, pass] {
            PassEnded(pass);
            Report();
          });
    }
    Report();
    search.Run();
    progress_.applying = true;
    Report();
  }

  SearchSnmp& snmp_;
  int callerCode_;
  const InstallerRunOptions& options_;
  DiscoveryState dlg_;
  InstallerProgress progress_;
  std::array<int, 3> running_{};  // passes running, by InstallerPass
  InstallerRunResult result_;
};

// The turn of this run among the installer searches of one store: a named event per
// configuration folder, held for the whole run (and let go by the system if the run dies).
std::optional<platform::NamedEvent> WaitForOurTurn(std::chrono::milliseconds wait) {
  const std::string name = "installer-search:" + platform::ConfigFolderPath().string();
  const auto giveUp = std::chrono::steady_clock::now() + wait;
  platform::NamedEvent turn;
  while (true) {
    switch (turn.Create(name)) {
      case platform::NamedEvent::CreateResult::Created:
        return turn;
      case platform::NamedEvent::CreateResult::Failed:
        return platform::NamedEvent{};  // no lock to be had: run unserialised, as before
      case platform::NamedEvent::CreateResult::AlreadyExists:
        break;
    }
    if (std::chrono::steady_clock::now() >= giveUp) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace

InstallerRunResult RunInstallerSearchWith(SearchSnmp& snmp, int callerCode,
                                          const InstallerRunOptions& options) {
  std::optional<platform::NamedEvent> turn = WaitForOurTurn(options.lockWait);
  if (!turn) {
    InstallerRunResult result;
    result.failure = InstallerRunFailure::kAnotherRun;
    return result;
  }
  bool searchIPv6 = SystemSearchesIPv6(OperatingSystemMajorVersion());
  InstallerSearch search(snmp, callerCode, options);
  return search.Run(searchIPv6);
}

InstallerRunResult RunInstallerSearch(int callerCode, const InstallerRunOptions& options) {
  std::unique_ptr<SearchSnmp> snmp = MakeSearchSnmp();
  return RunInstallerSearchWith(*snmp, callerCode, options);
}

int DoNetworkDiscoveryInstallerRun(int callerCode) {
  RunInstallerSearch(callerCode);
  return 1;
}

}  // namespace ps
