// The SNMP engine: every SNMP request of the library runs on a RequestLoop, on the caller's
// thread, over net-snmp (libnetsnmp).
//
// Use: Submit GETs/GETNEXTs and broadcasts (from anywhere, also from a completion), then
// Run(), which returns when all of them, and everything their completions submitted, have
// finished. Each completion runs exactly once, inside Run() (or Step()), in the order the
// requests finish. A synchronous read is the one-request case (RunRequest). To overlap
// independent waits and still apply results in a fixed order, store each result by its index
// and apply them in that order (discovery/ordered_merger.h).
//
// Driven by a host instead of Run(): an event loop that must not block (a dialog's) watches
// Sockets() for reading and arms a timer for NextWakeup(); whenever a socket is readable or
// the timer fires it calls Step(Now()), which handles what is ready and returns at once, and
// then reads Sockets() and NextWakeup() anew (both change with every step). Nothing is ever
// ready before NextWakeup() unless a socket is readable, so the host neither blocks nor spins.
// Options::clock replaces the steady clock (a host's virtual clock): every deadline and
// timeout of the loop is measured on it, while net-snmp's resend timers stay on real time.
//
// Algorithm. One net-snmp session, with a UDP socket of its own, per request in flight (at
// most Options::maxInFlight; the rest wait in submission order). The loop polls every socket
// at once with the earliest timeout any session needs, hands each waiting datagram to
// net-snmp (snmp_sess_read2), and lets net-snmp resend what timed out (snmp_sess_timeout).
//  - GET/GETNEXT, version 1/2c: one PDU; the first acceptable response ends the request.
//  - GET/GETNEXT, SNMPv3: first an unauthenticated engine-ID discovery PDU (net-snmp's own
//    probe would block the thread); its Report names the agent's engine, the request's user
//    is registered for that engine (usm_user_table.h), then the request is sent. A
//    notInTimeWindow Report is answered by net-snmp with a resend after it learned the
//    agent's clock; any other Report (unknown user, wrong digest) ends the request at once.
//  - Broadcast, version 1: one GET of sysDescr.0 to 255.255.255.255:161 (SO_BROADCAST) once
//    on each IPv4 interface that can broadcast (from that interface's address, so that it
//    also goes out where no route leads), or to FF02::1 port 161 once on each IPv6 multicast
//    interface (with the interface as scope); every response with our
//    community is a responder, also one with an error status. SNMPv3: the engine-ID
//    discovery PDU; every Report is a responder. The request stays pending for the whole
//    wait (the callback returns 0), so every responder is taken, once, in order of first
//    arrival (repeated answers and answers to our other copies are dropped; at most
//    BroadcastRequest::maxResponders); the receive buffer is enlarged so hundreds of answers
//    within a millisecond are not dropped. The IPv6 discovery binds the local port it is asked for
//    (161) and falls back to an ephemeral port when that cannot be bound.
//  - Range, version 1 or SNMPv3: the broadcast's PDU sent by unicast to one address after
//    another from one unconnected, non-blocking socket, at most RangeRequest::rate a second
//    and at most maxWaiting addresses waiting at once. Each request is net-snmp's own (its
//    request id or message id matches the answer), and an answer counts only when it comes
//    from the address that request went to. IP_RECVERR/IPV6_RECVERR put the ICMP errors the
//    requests cause on the socket's error queue: each ends its address's wait. The range
//    ends when every address has been asked and none waits any more (at the latest one wait
//    after the last request went).
//
// SNMPv3 keys are derived from the pass phrases once per loop and credentials (a megabyte of
// hashing each) and wiped with the loop.
//
// Timeouts. A request's Target::timeout bounds it as a whole, engine discovery included: the
// first send and each of Target::retries resends get an equal share. A broadcast ends
// exactly at its wait; answers after it are dropped.
//
// Recall under loss. A lost datagram must not cost a device while time remains: a version
// 1/2c request with Target::resendEvery is sent again at that interval for as long as its
// timeout lasts (net-snmp's resend, same request ID, so a late answer to any send counts),
// and a broadcast with BroadcastRequest::resends goes out again every resendEvery during its
// wait (all sends stay pending; each responder is still taken once, in order of first
// arrival). Nothing is lost: the same responders and answers as without, at the cost of the
// repeated datagrams. ResendSchedule is the one setting of both that a search plan carries.
//
// Checks of our own, since net-snmp matches a version 1/2c reply by request id alone: a
// reply counts only when it comes from the peer's address and port (for a broadcast: from
// anywhere), has the request's SNMP version and, for version 1/2c, carries our community.
// Anything else (other sources, wrong community, unknown request ids, malformed or oversized
// datagrams) is dropped and the request keeps waiting until its timeout.
//
// Known agent quirks. net-snmp's snmpd drops a request sent to a broadcast or multicast
// address unless the request's destination is rewritten to the host's own address before it
// reaches the agent (the lab does this with an nftables rule). snmpsim answers SNMPv3 only
// when the request names a context (UsmCredentials::contextName). Agents answer a broadcast
// from their unicast address; several addresses of one agent give several responders.
//
// net-snmp is started once per process (net_snmp_library.h): no MIBs, no configuration files,
// no persistent state, no output, the caller's LC_CTYPE kept.
#pragma once

#include <poll.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "snmp/snmp_request.h"

namespace ps::snmp {

namespace detail {
struct LoopState;
}

class RequestLoop {
 public:
  using Clock = std::chrono::steady_clock;
  using ClockFunction = std::function<Clock::time_point()>;

  struct Options {
    // Requests (sockets) open at once; at least 1, and at most the descriptor limit less 128.
    std::size_t maxInFlight = 256;
    // The time the loop measures deadlines and timeouts on; empty: Clock::now. Run() waits
    // on it, so a virtual clock belongs with Step() (Run() would spin while it stands still).
    ClockFunction clock;
  };
  using Completion = std::function<void(const Response&)>;
  using BroadcastCompletion = std::function<void(const BroadcastResult&)>;
  using ResponderCallback = std::function<void(const Responder&)>;

  RequestLoop();
  explicit RequestLoop(Options options);
  // Drops unfinished work: its sockets are closed and its completions never run.
  ~RequestLoop();
  RequestLoop(const RequestLoop&) = delete;
  RequestLoop& operator=(const RequestLoop&) = delete;

  void Submit(Request request, Completion completion);
  // `onResponder`, when given, sees each responder as it arrives (in order of arrival, from
  // inside Run()); `completion` follows once with all of them when the wait ends.
  void SubmitBroadcast(BroadcastRequest request, BroadcastCompletion completion,
                       ResponderCallback onResponder = {});
  // A range discovery (RangeRequest), on one socket: it counts as one request in flight. Its
  // responders and completion come as a broadcast's do.
  void SubmitRange(RangeRequest request, BroadcastCompletion completion,
                   ResponderCallback onResponder = {});

  // Runs until nothing is left. A call from inside a completion returns at once: the outer
  // Run() carries on with whatever that completion submitted.
  void Run();

  // One step for a host's event loop: starts what is queued, handles every socket that is
  // readable and every timer that is due, runs the completions of what finished, and starts
  // what they submitted. When nothing was ready it waits for a socket or a timer, but never
  // past `deadline` (on the loop's clock): Step(Now()) does not wait at all. A call from
  // inside a completion, or during Run(), returns at once.
  void Step(Clock::time_point deadline);

  // The sockets the loop waits on, each with the events it waits for (POLLIN); revents is 0.
  // Valid until the next Step() or Run().
  std::vector<pollfd> Sockets() const;
  // When the loop must be stepped next although no socket became readable (a resend, a
  // timeout, the end of a broadcast's wait; Now() when submitted work waits to be started);
  // nullopt when nothing is outstanding.
  std::optional<Clock::time_point> NextWakeup() const;
  // The loop's clock.
  Clock::time_point Now() const;

  // Submitted and not yet completed.
  std::size_t Outstanding() const;

 private:
  std::unique_ptr<detail::LoopState> state_;
};

// The one-request cases: a loop of their own, run to the end.
Response RunRequest(Request request);
BroadcastResult RunBroadcast(BroadcastRequest request);

}  // namespace ps::snmp
