// The silent installer search: which passes run, the address text of each answer, and the
// two ways of running it. The concurrent run starts every pass at once and reads each device
// as soon as it answers; its reports are applied in the order of the sequential run (IPX,
// IPv4, IPv6; within a pass in the order of the result collection), each as soon as every
// report before it is applied, so report numbers and stored values are the same as when
// every step runs alone.
#include "discovery/installer_discovery.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <thread>

#include "dialogs/discovery_dlg.h"
#include "discovery/installer_snmp.h"
#include "identify/installer_device_reads.h"
#include "identify/installer_report.h"
#include "platform/config_folder.h"
#include "platform/named_event.h"
#include "platform/os_version.h"
#include "platform/win32_types.h"

namespace ps {

std::string InstallerAddressText(InstallerPass pass, const std::string& printable) {
  std::string szAddress = printable.substr(0, kInstallerFieldChars);  // a 260-byte buffer
  auto cutAt = [&szAddress](char c) {
    std::size_t at = szAddress.find(c);
    if (at != std::string::npos) szAddress.resize(at);
  };
  switch (pass) {
    case InstallerPass::Ipx: {
      std::size_t dash = szAddress.find('-');
      if (dash != std::string::npos) szAddress[dash] = ':';
      cutAt('/');
      break;
    }
    case InstallerPass::IPv4:
      cutAt('/');
      break;
    case InstallerPass::IPv6:
      cutAt('/');
      if (!szAddress.empty()) szAddress.erase(0, 1);  // normally the opening "["
      cutAt(']');
      break;
  }
  return szAddress;
}

namespace {

using SearchClock = std::function<std::chrono::steady_clock::time_point()>;

// Holds requests back while `limit` are in flight and starts them as answers come in; none
// runs past `deadline`: a request starts with at most the time left, and one still waiting
// then ends at once as unanswered.
class BoundedRequests final : public InstallerRequests {
 public:
  BoundedRequests(InstallerRequests& inner, int limit, SearchClock clock,
                  std::chrono::steady_clock::time_point deadline)
      : inner_(inner), limit_(limit), clock_(std::move(clock)), deadline_(deadline) {}

  void StartRequest(const snmp::Request& request, ResponseHandler onResponse) override {
    waiting_.push_back({request, std::move(onResponse)});
    StartWaiting();
  }

  void RunUntilIdle() override { inner_.RunUntilIdle(); }

 private:
  struct Waiting {
    snmp::Request request;
    ResponseHandler onResponse;
  };

  void StartWaiting() {
    // A handler run from here may start requests: this loop takes them, without recursing.
    if (starting_) return;
    starting_ = true;
    while (inFlight_ < limit_ && !waiting_.empty()) {
      Waiting next = std::move(waiting_.front());
      waiting_.pop_front();
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - clock_());
      if (left <= std::chrono::milliseconds::zero()) {
        next.onResponse(snmp::Response{});  // a timeout
        continue;
      }
      next.request.target.timeout = std::min(next.request.target.timeout, left);
      ++inFlight_;
      inner_.StartRequest(next.request,
                          [this, onResponse = std::move(next.onResponse)](const snmp::Response& r) {
                            --inFlight_;
                            onResponse(r);
                            StartWaiting();
                          });
    }
    starting_ = false;
  }

  InstallerRequests& inner_;
  int limit_;
  SearchClock clock_;
  std::chrono::steady_clock::time_point deadline_;
  bool starting_ = false;
  int inFlight_ = 0;
  std::deque<Waiting> waiting_;
};

struct PassEntry {
  InstallerPass pass;
  std::string address;
  InstallerDeviceReads reads;
  bool readDone = false;
};

// The answers of one pass, in the order of its result collection.
struct PassAnswers {
  InstallerPass pass;
  // Entries keep their place (and address) while later answers arrive.
  std::deque<PassEntry> entries;
  bool broadcastDone = false;
};

class InstallerSearch {
 public:
  InstallerSearch(InstallerSnmp& snmp, int callerCode, const InstallerRunOptions& options)
      : snmp_(snmp), callerCode_(callerCode), options_(options), dlg_(nullptr, callerCode) {
    dlg_.CallerCode = callerCode;
  }

  InstallerRunResult Run(bool searchIPv6) {
    std::vector<InstallerPass> passes;
    if (dlg_.CheckNetwareClient() == 1) passes.push_back(InstallerPass::Ipx);
    passes.push_back(InstallerPass::IPv4);
    if (searchIPv6) passes.push_back(InstallerPass::IPv6);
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

  void RunSequential(const std::vector<InstallerPass>& passes) {
    for (InstallerPass pass : passes) {
      std::vector<std::string> addresses;
      progress_.passRunning[Index(pass)] = true;
      Report();
      snmp_.StartBroadcast(
          pass,
          [&](const std::string& printable) {
            addresses.push_back(InstallerAddressText(pass, printable));
            ++progress_.answers[Index(pass)];
            Report();
          },
          [&] {
            progress_.passRunning[Index(pass)] = false;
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

  void RunConcurrent(const std::vector<InstallerPass>& passes) {
    SearchClock clock = options_.clock;
    if (!clock) clock = [] { return std::chrono::steady_clock::now(); };
    BoundedRequests requests(snmp_, std::max(1, options_.maxInFlight), clock,
                             clock() + kInstallerNetworkBound);
    std::deque<PassAnswers> answers;
    for (InstallerPass pass : passes) answers.push_back(PassAnswers{pass, {}, false});
    for (PassAnswers& passAnswers : answers) {
      InstallerPass pass = passAnswers.pass;
      progress_.passRunning[Index(pass)] = true;
      snmp_.StartBroadcast(
          pass,
          [&, pass](const std::string& printable) {
            passAnswers.entries.push_back(
                PassEntry{pass, InstallerAddressText(pass, printable), {}, false});
            PassEntry& entry = passAnswers.entries.back();
            ++progress_.answers[Index(pass)];
            Report();
            // Without the language library the report reads nothing (it only complains).
            if (dlg_.LanguageLibrary == nullptr) {
              entry.readDone = true;
              ApplyReady(answers);
              return;
            }
            StartInstallerDeviceRead(requests, entry.address, callerCode_,
                                     [this, &entry, &answers](InstallerDeviceReads reads) {
                                       entry.reads = std::move(reads);
                                       entry.readDone = true;
                                       ++progress_.devicesRead;
                                       Report();
                                       ApplyReady(answers);
                                     });
          },
          [&, pass] {
            passAnswers.broadcastDone = true;
            progress_.passRunning[Index(pass)] = false;
            Report();
            ApplyReady(answers);
          });
    }
    Report();
    snmp_.RunUntilIdle();
    progress_.applying = true;
    Report();
    ApplyReady(answers);
  }

  // Applies, in report order, every answer whose place in the order is final: all answers
  // before it are applied and its own reads are done. A pass's answers come after those of
  // the passes before it, once their broadcasts have ended; so the IPv4 answers are written
  // while the broadcasts still wait, and each number is the one of the sequential run.
  void ApplyReady(std::deque<PassAnswers>& answers) {
    while (applyPass_ < answers.size()) {
      PassAnswers& current = answers[applyPass_];
      while (applyEntry_ < current.entries.size() && current.entries[applyEntry_].readDone) {
        const PassEntry& entry = current.entries[applyEntry_++];
        Apply(entry.pass, entry.address, entry.reads);
      }
      if (applyEntry_ < current.entries.size() || !current.broadcastDone) return;
      ++applyPass_;
      applyEntry_ = 0;
    }
  }

  InstallerSnmp& snmp_;
  int callerCode_;
  const InstallerRunOptions& options_;
  CDseDiscoveryDlg dlg_;
  InstallerProgress progress_;
  InstallerRunResult result_;
  std::size_t applyPass_ = 0;   // the pass whose answers are being applied
  std::size_t applyEntry_ = 0;  // its next answer to apply
};

// IPv6 is searched on systems of major version 6 and later; a failed query reads as 0.
bool SystemSearchesIPv6() {
  platform::OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = 148;
  if (!platform::GetVersionExA(&version)) version.dwMajorVersion = 0;
  return version.dwMajorVersion > 5;
}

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

InstallerRunResult RunInstallerSearchWith(InstallerSnmp& snmp, int callerCode,
                                          const InstallerRunOptions& options) {
  std::optional<platform::NamedEvent> turn = WaitForOurTurn(options.lockWait);
  if (!turn) {
    InstallerRunResult result;
    result.failure = InstallerRunFailure::kAnotherRun;
    return result;
  }
  bool searchIPv6 = SystemSearchesIPv6();
  InstallerSearch search(snmp, callerCode, options);
  return search.Run(searchIPv6);
}

InstallerRunResult RunInstallerSearch(int callerCode, const InstallerRunOptions& options) {
  std::unique_ptr<InstallerSnmp> snmp = MakeInstallerSnmp();
  return RunInstallerSearchWith(*snmp, callerCode, options);
}

int DoNetworkDiscoveryInstallerRun(int callerCode) {
  RunInstallerSearch(callerCode);
  return 1;
}

}  // namespace ps
