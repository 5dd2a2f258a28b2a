// The discovery run over the request loop (see discovery_run.h). Every pass of the plan goes
// out at once; each answer is cut to its address text and kept or dropped by the range rules
// as it arrives, a kept one identified at once (the identification's steps on the loop), and
// the OrderedSearch releases the answers in the order of the sequential algorithm: only then
// is the v3 IPv4 pass's debug line written and the row added, so rows, history records and
// debug lines come in the order one pass after another would give them.
#include "discovery/discovery_run.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "discovery/answer_filter.h"
#include "discovery/answer_text.h"
#include "discovery/discovery_state.h"
#include "discovery/ordered_search.h"
#include "discovery/run_inputs.h"
#include "discovery/search_plan.h"
#include "discovery/search_snmp.h"
#include "identify/device_identification.h"
#include "identify/identify_timeout.h"

namespace ps {
namespace {

// One answer of a pass, in the sequential order.
struct RunAnswer {
  std::size_t pass = 0;                  // index into the run's passes
  std::optional<std::string> szAddress;  // the kept answer's address text; nullopt: dropped
  std::optional<DeviceIdentity> identity;
};

}  // namespace

struct DiscoveryRun::Impl : std::enable_shared_from_this<DiscoveryRun::Impl> {
  Impl(DiscoveryState& runState, std::unique_ptr<SearchSnmp> ownSnmp, SearchSnmp& runSnmp)
      : state(runState), own(std::move(ownSnmp)), snmp(runSnmp) {}

  void Start(std::optional<int> versionMode, int maxInFlight,
             const std::optional<RemoteSearch>& givenRemote) {
    if (started) return;
    started = true;
    if (!HasSomethingToSearch(state)) return;
    if (versionMode) {
      ReadSearchCredentials(state.CallerCode, *versionMode, credentials);
    } else {
      ReadSearchCredentials(state.CallerCode, credentials);
    }
    identifyCredentials = IdentifyCredentials{
        credentials.DecryptResult != 0, credentials.szFirstText,    credentials.szUserName,
        credentials.szAuthPassword,     credentials.szPrivPassword, credentials.AuthProtocol,
        credentials.PrivProtocol};
    range = AnswerRangeOf(state);
    selection = SelectedFamiliesOf(state);
    qv7720Names = LoadQV7720ModelNames(state.LanguageLibrary);
    timeoutSeconds = ReadIdentifyTimeoutSeconds(state.LanguageLibrary, state.CallerCode);
    passes = PlanSearchPasses(credentials.VersionMode, SearchSwitchesOf(state),
                              OperatingSystemMajorVersion());
    // Beyond the local networks: the given ranges, or those of the settings.
    const RemoteSearch remote =
        givenRemote ? *givenRemote
                    : RemoteSearchOfSettings(state.UseSubnet, state.RangeFrom.PrintableText(),
                                             state.RangeTo.PrintableText(), state.IPv6RangeFrom,
                                             state.IPv6RangeTo);
    if (!remote.Empty()) passes = WithRemotePasses(passes, remote, ThisHostsNetworks());
    if (givenRemote) KeepAnswersInRanges(givenRemote->ranges, &range);

    search = std::make_unique<OrderedSearch<RunAnswer>>(
        snmp, maxInFlight, [this](RunAnswer& answer) { Release(answer); });
    progress.passesRunning = passes.size();
    for (std::size_t index = 0; index < passes.size(); ++index) {
      // The handlers keep the run's work alive while the loop holds them (see ~DiscoveryRun).
      search->AddPass(
          passes[index],
          [self = shared_from_this(), index](const DiscoveredAddress& found, RunAnswer& answer,
                                             InstallerRequests& requests,
                                             std::function<void()> done) {
            self->ReadResponder(index, found, answer, requests, std::move(done));
          },
          [self = shared_from_this()] {
            --self->progress.passesRunning;
            self->Report();
          });
    }
    Report();
  }

  void ReadResponder(std::size_t index, const DiscoveredAddress& found, RunAnswer& answer,
                     InstallerRequests& requests, std::function<void()> done) {
    answer.pass = index;
    if (detached) {
      done();
      return;
    }
    const SearchPass& pass = passes[index];
    std::string szAddress = AnswerAddressText(pass.transport, found.get_printable());
    if (pass.transport == SearchTransport::IPv6 && range.UseSubnet == 0) {
      state.ExpandIPv6RangeBounds();
    }
    if (!KeepsAnswer(pass, szAddress, range)) {
      done();
      return;
    }
    answer.szAddress = std::move(szAddress);
    ++progress.responders;
    Report();
    // Without the language library the identification reads nothing; its message comes
    // when the answer is released.
    if (state.LanguageLibrary == nullptr) {
      done();
      return;
    }
    StartDeviceIdentification(requests, answer.szAddress->c_str(), SnmpVersionOf(pass),
                              identifyCredentials, timeoutSeconds, qv7720Names, selection,
                              [self = shared_from_this(), &answer,
                               done = std::move(done)](std::optional<DeviceIdentity> identity) {
                                answer.identity = std::move(identity);
                                done();
                              });
  }

  // The answer's turn in the sequential order has come.
  void Release(RunAnswer& answer) {
    if (detached || !answer.szAddress) return;
    const SearchPass& pass = passes[answer.pass];
    const char* szAddress = answer.szAddress->c_str();
    WriteHandOverDebugLine(pass, *answer.szAddress);
    if (state.LanguageLibrary == nullptr) {
      // Only the message, as IdentifyDevice gives it for every answer.
      state.IdentifyDevice(szAddress, SnmpVersionOf(pass), false, "", "", "", "", 0, 0);
      return;
    }
    if (!answer.identity) return;
    state.AddIdentifiedDeviceRow(szAddress, SnmpVersionOf(pass), *answer.identity);
    ++progress.rows;
    Report();
  }

  void Report() {
    if (!detached && onProgress && *onProgress) (*onProgress)(progress);
  }

  bool Finished() const { return started && (!search || search->Finished()); }

  DiscoveryState& state;
  std::unique_ptr<SearchSnmp> own;
  SearchSnmp& snmp;
  const std::function<void(const Progress&)>* onProgress = nullptr;
  bool started = false;
  bool detached = false;  // the run object is gone: touch nothing outside this object

  SearchCredentials credentials;
  IdentifyCredentials identifyCredentials;
  AnswerRange range;
  FamilySelection selection;
  QV7720ModelNames qv7720Names;
  int timeoutSeconds = 0;
  std::vector<SearchPass> passes;
  std::unique_ptr<OrderedSearch<RunAnswer>> search;
  Progress progress;
};

DiscoveryRun::DiscoveryRun(DiscoveryState& state, snmp::RequestLoop& loop) {
  std::unique_ptr<SearchSnmp> own = MakeSearchSnmpOn(loop);
  SearchSnmp& snmp = *own;
  impl_ = std::make_shared<Impl>(state, std::move(own), snmp);
  impl_->onProgress = &onProgress;
}

DiscoveryRun::DiscoveryRun(DiscoveryState& state, SearchSnmp& snmp)
    : impl_(std::make_shared<Impl>(state, nullptr, snmp)) {
  impl_->onProgress = &onProgress;
}

DiscoveryRun::~DiscoveryRun() {
  // Work still on the loop holds the rest of the run until it ends or the loop goes.
  impl_->detached = true;
  impl_->onProgress = nullptr;
}

void DiscoveryRun::Start() { impl_->Start(std::nullopt, maxInFlight, remoteSearch); }

void DiscoveryRun::StartWithVersionMode(int versionMode) {
  impl_->Start(versionMode, maxInFlight, remoteSearch);
}

bool DiscoveryRun::Finished() const { return impl_->Finished(); }

DiscoveryRun::Progress DiscoveryRun::CurrentProgress() const { return impl_->progress; }

void DiscoveryRun::Run() {
  if (impl_->started && impl_->search) impl_->snmp.RunUntilIdle();
}

}  // namespace ps
