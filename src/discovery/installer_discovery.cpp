// The silent installer search: which passes run, the address text of each answer, and the
// two ways of running it. The concurrent run starts every pass at once and reads each device
// as soon as it answers; its reports are applied in the order of the sequential run (IPX,
// IPv4, IPv6; within a pass in the order of the result collection), each as soon as every
// report before it is applied, so report numbers and stored values are the same as when
// every step runs alone. The run's last write also removes the higher-numbered device values
// of earlier runs.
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

class InstallerSearch {
 public:
  InstallerSearch(SearchSnmp& snmp, int callerCode, const InstallerRunOptions& options)
      : snmp_(snmp), callerCode_(callerCode), options_(options), caller_(callerCode), dlg_(caller_) {}

  InstallerRunResult Run() {
    dlg_.PrepareSearch(SearchPurpose::kInstaller);
    dlg_.SetGivenRemoteSearch(options_.remoteSearch);
    plan_ = PlanSearch(dlg_);
    if (options_.sequential) {
      RunSequential(plan_.passes);
    } else {
      RunConcurrent(plan_.passes);
    }
    result_.reportCount = dlg_.ReportCount();
    if (dlg_.Language() == nullptr && result_.failure == InstallerRunFailure::kNone) {
      result_.failure = InstallerRunFailure::kNoLanguageLibrary;
    }
    EndReport();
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

  // Applies one address's reads as the report would have, in report order. A reported
  // device's values are written when the next one is reported, the last one's at the end of
  // the run together with the removal of higher numbers of earlier runs (EndReport). After a
  // failed write the store is held back: a busy store costs one wait, not one per device.
  void Apply(InstallerPass pass, const std::string& address, const InstallerDeviceReads& reads) {
    InstallerWrite write;
    write.holdStore = true;  // the run writes (WritePending)
    int number = dlg_.ApplyInstallerDeviceReads(address.c_str(), callerCode_, reads, &write);
    InstallerReportEntry entry{pass, address, number};
    if (number > 0) {
      entry.name = write.values.name;
      entry.location = write.values.location;
      entry.model = write.values.model;
      WritePending();
      pending_ = PendingDevice{result_.entries.size(), number, std::move(write.values)};
    }
    result_.entries.push_back(std::move(entry));
  }

  // The device reported last, whose values are not written yet.
  struct PendingDevice {
    std::size_t entry;
    int number;
    InstallerDeviceValues values;
  };

  bool StoreHeld() const { return result_.failure != InstallerRunFailure::kNone; }

  void Record(platform::LONG result, std::optional<std::size_t> entry) {
    if (result == platform::ERROR_SUCCESS) {
      if (entry) result_.entries[*entry].stored = true;
      return;
    }
    if (!StoreHeld()) {
      result_.failure = FailureOf(result);
      result_.storeResult = result;
    }
  }

  void WritePending() {
    if (!pending_) return;
    if (!StoreHeld()) {
      Record(WriteInstallerDeviceValues(KeyPath(), pending_->number, pending_->values),
             pending_->entry);
    }
    pending_.reset();
  }

  // The last device's values and the removal of every device value above its number (all of
  // them when nothing was reported) in one transaction. A run whose store failed writes no
  // more; without the language library there is no key.
  void EndReport() {
    if (dlg_.Language() == nullptr || StoreHeld()) return;
    const std::optional<std::size_t> entry =
        pending_ ? std::optional(pending_->entry) : std::nullopt;
    Record(WriteInstallerReportEnd(KeyPath(), dlg_.ReportCount(),
                                   pending_ ? &pending_->values : nullptr),
           entry);
    pending_.reset();
  }

  std::string KeyPath() const { return InstallerKeyPath(dlg_.Language()); }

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

  void RunSequential(const std::vector<SearchPass>& passes) {
    for (const SearchPass& searchPass : passes) {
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
        if (dlg_.Language() != nullptr) {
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
  void RunConcurrent(const std::vector<SearchPass>& passes) {
    OrderedSearch<InstallerAnswer> search(
        snmp_, options_.maxInFlight,
        [this](InstallerAnswer& answer) { Apply(answer.pass, answer.address, answer.reads); });
    // However responders answer, the reads end within one broadcast wait and one read
    // timeout of the start.
    const BoundedRequests::Clock& clock = options_.clock;
    search.SetReadDeadline(
        (clock ? clock() : std::chrono::steady_clock::now()) + plan_.networkBound, clock);
    for (const SearchPass& searchPass : passes) {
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
            if (dlg_.Language() == nullptr) {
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
  CallerContext caller_;  // the run's one language library
  DiscoveryState dlg_;
  SearchPlan plan_;
  InstallerProgress progress_;
  std::array<int, 3> running_{};  // passes running, by InstallerPass
  InstallerRunResult result_;
  std::optional<PendingDevice> pending_;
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
  InstallerSearch search(snmp, callerCode, options);
  return search.Run();
}

InstallerRunResult RunInstallerSearch(int callerCode, const InstallerRunOptions& options) {
  std::unique_ptr<SearchSnmp> snmp = MakeSearchSnmp();
  return RunInstallerSearchWith(*snmp, callerCode, options);
}

InstallerRunResult DoNetworkDiscoveryInstallerRun(int callerCode) {
  return RunInstallerSearch(callerCode);
}

}  // namespace ps
