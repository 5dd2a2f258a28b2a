// One broadcast or multicast discovery on the request loop (see request_loop.h for the
// steps). Internal to the engine.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "snmp/loop_job.h"
#include "snmp/net_snmp_session.h"
#include "snmp/request_loop.h"

namespace ps::snmp::detail {

class BroadcastJob final : public LoopJob {
 public:
  BroadcastJob(BroadcastRequest request, RequestLoop::BroadcastCompletion completion,
               RequestLoop::ResponderCallback onResponder);

  void Start(Clock::time_point now) override;
  bool Finished() const override { return finished_; }
  int Descriptor() const override;
  Clock::time_point NextWakeup(Clock::time_point now) const override;
  void OnReadable(Clock::time_point now) override;
  void OnTimer(Clock::time_point now) override;
  void Complete() override;

 private:
  static int OnPdu(int operation, netsnmp_session* session, int requestId, netsnmp_pdu* pdu,
                   void* magic);
  int HandlePdu(int operation, netsnmp_pdu* pdu);
  netsnmp_pdu* NewDiscoveryPdu() const;
  // Sends the discovery to the target (once per interface where it needs it); true when any
  // copy went out.
  bool SendDiscovery();
  void ResendIfDue(Clock::time_point now);
  bool SendToEveryMulticastInterface();
  bool SendToEveryBroadcastInterface();
  void ReportNewResponders();
  // Adds the responder unless it is one already taken or the cap is reached. `answer` tells
  // agents apart that share a link-local address on different links.
  void TakeResponder(PeerAddress source, std::string engineId, std::string_view answer);

  BroadcastRequest request_;
  RequestLoop::BroadcastCompletion completion_;
  RequestLoop::ResponderCallback onResponder_;
  std::size_t reported_ = 0;  // responders already handed to onResponder_
  std::unique_ptr<NetSnmpSession> session_;
  Clock::time_point deadline_{};
  Clock::time_point nextResend_{};
  int resendsLeft_ = 0;
  bool finished_ = false;
  BroadcastResult result_;
  std::unordered_set<std::string> seen_;  // identities of the responders taken (see .cpp)
};

}  // namespace ps::snmp::detail
