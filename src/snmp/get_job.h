// A GET or GETNEXT to one peer, version 1/2c or SNMPv3 (see request_loop.h for the steps).
// Internal to the engine.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "snmp/loop_job.h"
#include "snmp/net_snmp_session.h"
#include "snmp/request_loop.h"
#include "snmp/usm_key_cache.h"

namespace ps::snmp::detail {

class GetJob final : public LoopJob {
 public:
  // `keys` (the loop's) outlives the job.
  GetJob(Request request, RequestLoop::Completion completion, UsmKeyCache* keys);
  ~GetJob() override;

  void Start(Clock::time_point now) override;
  bool Finished() const override { return phase_ == Phase::kDone; }
  int Descriptor() const override;
  Clock::time_point NextWakeup(Clock::time_point now) const override;
  void OnReadable(Clock::time_point now) override;
  void OnTimer(Clock::time_point now) override;
  void Complete() override;

 private:
  enum class Phase { kIdle, kProbing, kWaitingForUser, kRequesting, kDone };

  static int OnPdu(int operation, netsnmp_session* session, int requestId, netsnmp_pdu* pdu,
                   void* magic);
  int HandlePdu(int operation, netsnmp_pdu* pdu);
  bool AcceptableReply(const netsnmp_pdu& pdu) const;
  void UseDiscoveredEngine(Clock::time_point now);
  void SendRequest(Clock::time_point now);
  void Finish(Response response);
  void Finish(Status status);
  void ReleaseUser();

  Request request_;
  RequestLoop::Completion completion_;
  UsmKeyCache* keys_;
  std::vector<OidSubIds> oids_;
  std::unique_ptr<NetSnmpSession> session_;
  Phase phase_ = Phase::kIdle;
  Clock::time_point deadline_{};
  std::chrono::microseconds attemptTimeout_{0};
  Response response_;
  std::string engineId_;
  bool engineJustDiscovered_ = false;  // set inside net-snmp's callback, acted on after it
  bool userHeld_ = false;
};

}  // namespace ps::snmp::detail
