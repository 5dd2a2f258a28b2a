// One range discovery on the request loop: the broadcast's request sent by unicast to each
// address of a range (see request_loop.h for the steps). Internal to the engine.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "snmp/loop_job.h"
#include "snmp/net_snmp_session.h"
#include "snmp/request_loop.h"

namespace ps::snmp::detail {

class RangeJob final : public LoopJob {
 public:
  RangeJob(RangeRequest request, RequestLoop::BroadcastCompletion completion,
           RequestLoop::ResponderCallback onResponder);
  ~RangeJob() override;

  void Start(Clock::time_point now) override;
  bool Finished() const override { return finished_; }
  int Descriptor() const override;
  Clock::time_point NextWakeup(Clock::time_point now) const override;
  void OnReadable(Clock::time_point now) override;
  void OnTimer(Clock::time_point now) override;
  void Complete() override;

 private:
  // One address waiting for its answer. The slots live as long as the job, so the pointer
  // net-snmp keeps with each request stays valid; a slot reused for a later address turns
  // a stale answer into one from the wrong address, which is dropped.
  struct Slot {
    RangeJob* job = nullptr;
    PeerAddress address;
    Clock::time_point until{};
    std::uint64_t generation = 0;
    bool waiting = false;
  };
  struct Expiry {
    std::size_t slot;
    std::uint64_t generation;
  };

  static int OnPdu(int operation, netsnmp_session* session, int requestId, netsnmp_pdu* pdu,
                   void* magic);
  int HandlePdu(Slot& slot, int operation, netsnmp_pdu* pdu);
  bool AcceptableAnswer(const Slot& slot, const netsnmp_pdu& pdu) const;
  void PrepareSocket();
  void SendDue(Clock::time_point now);
  // false: the socket cannot take more now (try again later); the address is kept.
  bool SendTo(const PeerAddress& address, Clock::time_point now);
  netsnmp_pdu* NewDiscoveryPdu(const PeerAddress& address) const;
  void EndWait(Slot& slot);
  void ExpireWaits(Clock::time_point now);
  void ReadErrorQueue();
  void ReportNewResponders();
  void FinishWhenDone();
  static std::string Key(const PeerAddress& address);

  RangeRequest request_;
  RequestLoop::BroadcastCompletion completion_;
  RequestLoop::ResponderCallback onResponder_;
  std::unique_ptr<NetSnmpSession> session_;
  std::vector<Slot> slots_;
  std::vector<std::size_t> freeSlots_;
  std::deque<Expiry> expiries_;                       // in send order: all wait alike
  std::unordered_map<std::string, std::size_t> byAddress_;  // waiting addresses' slots
  std::optional<PeerAddress> pending_;                 // taken from `next`, not yet sent
  bool exhausted_ = false;                             // `next` gave its last address
  Clock::time_point scheduleStart_{};
  std::uint64_t scheduled_ = 0;  // requests sent since scheduleStart_
  std::uint64_t generation_ = 0;
  std::size_t reported_ = 0;
  bool finished_ = false;
  BroadcastResult result_;
};

}  // namespace ps::snmp::detail
