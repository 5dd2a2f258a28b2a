// SearchSnmp over a request loop of the SNMP engine: the passes' broadcasts and the reads'
// requests share the loop, so they all wait together.
#include <chrono>
#include <optional>

#include "discovery/range_pass.h"
#include "discovery/search_snmp.h"

namespace ps {
namespace {

// Sockets open at once; the search bounds its own requests below this.
constexpr std::size_t kLoopRequestsMax = 512;

class LoopSearchSnmp final : public SearchSnmp {
 public:
  explicit LoopSearchSnmp(snmp::RequestLoop& loop) : loop_(loop) {}

  void StartPass(const SearchPass& pass, ResponderHandler onResponder,
                 DoneHandler onDone) override {
    readResendEvery_ = pass.resend.readResendEvery;
    SubmitSearchPass(loop_, pass, std::move(onResponder), std::move(onDone));
  }
  // The reads are those of the devices the passes found: they resend as the passes' plan says.
  void StartRequest(const snmp::Request& request, ResponseHandler onResponse) override {
    snmp::Request read = request;
    if (read.target.resendEvery == std::chrono::milliseconds::zero()) {
      read.target.resendEvery = readResendEvery_;
    }
    loop_.Submit(std::move(read), std::move(onResponse));
  }
  void RunUntilIdle() override { loop_.Run(); }

 private:
  snmp::RequestLoop& loop_;
  std::chrono::milliseconds readResendEvery_{0};
};

// The same with the loop as a member.
class OwnLoopSearchSnmp final : public SearchSnmp {
 public:
  void StartPass(const SearchPass& pass, ResponderHandler onResponder,
                 DoneHandler onDone) override {
    snmp_.StartPass(pass, std::move(onResponder), std::move(onDone));
  }
  void StartRequest(const snmp::Request& request, ResponseHandler onResponse) override {
    snmp_.StartRequest(request, std::move(onResponse));
  }
  void RunUntilIdle() override { snmp_.RunUntilIdle(); }

 private:
  snmp::RequestLoop loop_{snmp::RequestLoop::Options{kLoopRequestsMax}};
  LoopSearchSnmp snmp_{loop_};
};

}  // namespace

void SubmitSearchPass(snmp::RequestLoop& loop, const SearchPass& pass,
                      SearchSnmp::ResponderHandler onResponder, SearchSnmp::DoneHandler onDone) {
  std::optional<snmp::BroadcastRequest> request = BroadcastRequestOf(pass);
  std::optional<snmp::RangeRequest> range = RangeRequestOf(pass);
  if (!request && !range) {
    if (onDone) onDone();
    return;
  }
  snmp::RequestLoop::ResponderCallback eachResponder;
  if (onResponder) {
    eachResponder = [onResponder = std::move(onResponder)](const snmp::Responder& responder) {
      onResponder(DiscoveredAddress(responder));
    };
  }
  auto completion = [onDone = std::move(onDone)](const snmp::BroadcastResult&) {
    if (onDone) onDone();
  };
  // A range pass's responders come in the same shape as a broadcast's.
  if (range) {
    loop.SubmitRange(std::move(*range), std::move(completion), std::move(eachResponder));
  } else {
    loop.SubmitBroadcast(std::move(*request), std::move(completion), std::move(eachResponder));
  }
}

std::unique_ptr<SearchSnmp> MakeSearchSnmp() { return std::make_unique<OwnLoopSearchSnmp>(); }

std::unique_ptr<SearchSnmp> MakeSearchSnmpOn(snmp::RequestLoop& loop) {
  return std::make_unique<LoopSearchSnmp>(loop);
}

}  // namespace ps
