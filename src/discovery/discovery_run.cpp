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
#include "discovery/search_plan.h"
#include "discovery/search_snmp.h"
#include "identify/device_identification.h"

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

  void Start(SearchPlan runPlan, int maxInFlight) {
    if (started) return;
    started = true;
    plan = std::move(runPlan);
    if (!plan.searches) return;
    identifyCredentials = plan.Identification();
    qv7720Names = LoadQV7720ModelNames(state.Language());

    search = std::make_unique<OrderedSearch<RunAnswer>>(
        snmp, maxInFlight, [this](RunAnswer& answer) { Release(answer); });
    progress.passesRunning = plan.passes.size();
    for (std::size_t index = 0; index < plan.passes.size(); ++index) {
      // The handlers keep the run's work alive while the loop holds them (see ~DiscoveryRun).
      search->AddPass(
          plan.passes[index],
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
    const SearchPass& pass = plan.passes[index];
    std::string szAddress = AnswerAddressText(pass.transport, found.get_printable());
    if (pass.transport == SearchTransport::IPv6 && plan.answers.UseSubnet == 0) {
      state.ExpandIPv6RangeBounds();
    }
    if (!KeepsAnswer(pass, szAddress, plan.answers)) {
      done();
      return;
    }
    answer.szAddress = std::move(szAddress);
    ++progress.responders;
    Report();
    // Without the language library the identification reads nothing; its message comes
    // when the answer is released.
    if (state.Language() == nullptr) {
      done();
      return;
    }
    StartDeviceIdentification(requests, answer.szAddress->c_str(), SnmpVersionOf(pass),
                              identifyCredentials, plan.identifyTimeoutSeconds, qv7720Names,
                              plan.families,
                              [self = shared_from_this(), &answer,
                               done = std::move(done)](std::optional<DeviceIdentity> identity) {
                                answer.identity = std::move(identity);
                                done();
                              });
  }

  // The answer's turn in the sequential order has come.
  void Release(RunAnswer& answer) {
    if (detached || !answer.szAddress) return;
    const SearchPass& pass = plan.passes[answer.pass];
    const char* szAddress = answer.szAddress->c_str();
    WriteHandOverDebugLine(pass, *answer.szAddress);
    if (state.Language() == nullptr) {
      // Nothing was read for it: the caller tells the user, once per such answer.
      ++progress.withoutLanguageLibrary;
      Report();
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

  SearchPlan plan;
  IdentifyCredentials identifyCredentials;  // points into plan.credentials
  QV7720ModelNames qv7720Names;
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

void DiscoveryRun::Start() { Start(PlanSearch(impl_->state)); }

void DiscoveryRun::StartWithVersionMode(int versionMode) {
  Start(PlanSearch(impl_->state, versionMode));
}

void DiscoveryRun::Start(SearchPlan plan) { impl_->Start(std::move(plan), maxInFlight); }

bool DiscoveryRun::Finished() const { return impl_->Finished(); }

DiscoveryRun::Progress DiscoveryRun::CurrentProgress() const { return impl_->progress; }

void DiscoveryRun::Run() {
  if (impl_->started && impl_->search) impl_->snmp.RunUntilIdle();
}

}  // namespace ps
