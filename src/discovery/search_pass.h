// How a discovery pass is sent: one SNMP discovery request to every agent in reach over one
// transport, collecting every responder within the wait. This is the one place that holds the
// targets, the local ports, the community, the wait and the meaning of the version selector;
// every search (the installer's, the dialog's, the tool's broadcast command, the benchmarks)
// describes its passes with a SearchPass and sends them through SearchSnmp (search_snmp.h).
//
// | Transport | Local socket                     | Target                                     |
// | Ipx       | IPX (no provider on Linux)       | "00000000:ffffffffffff/36879"              |
// | IPv4      | UDP over IPv4, any port          | "255.255.255.255:161", on every interface  |
// |           |                                  | that can broadcast                         |
// | IPv6      | UDP over IPv6, port 161 (an      | "FF02::1/161", on every interface with     |
// |           | ephemeral port when 161 cannot   | IPv6 multicast                             |
// |           | be bound)                        |                                            |
//
// versionSelector 1 sends an SNMP version 1 GET of sysDescr.0 carrying the community: every
// agent that answers it, with a value or an error status, is a responder. 3 sends an SNMPv3
// engine-ID discovery request (the community is not read): every agent that answers with a
// Report is a responder. Any other value sends nothing.
//
// Linux sends 255.255.255.255 only where the routing table leads, and nowhere on a host
// without a default route, where the search would silently find nothing; so the broadcast
// goes out once on each interface that can broadcast, from the interface's own address.
//
// The IPv6 search binding port 161 matches agents that answer to port 161 only; on Linux the
// port is privileged and may be held by a local agent, and failing then would silently find
// nothing, so the search falls back to an ephemeral port.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "snmp/snmp_request.h"

namespace ps {
class RangePlan;
}

namespace ps {

// The transports, in the order a search reports their answers.
enum class SearchTransport { Ipx = 0, IPv4 = 1, IPv6 = 2 };

// The wait of every search's passes, in seconds.
inline constexpr int kSearchWaitSeconds = static_cast<int>(
    std::chrono::duration_cast<std::chrono::seconds>(snmp::kDefaultTimeout).count());
// The community of every search's version 1 passes.
inline constexpr const char* kSearchCommunity = snmp::kDefaultCommunity;
// What every planned search sends again while its time remains, for datagrams lost on the
// way (search_plan.h gives it to each pass): each pass's broadcast twice more, a second and
// two seconds after the first (within the 3-second wait; a device missed by one send in ten
// is then missed by one in a thousand), and each read of an answering device every half
// second while its timeout lasts.
inline constexpr snmp::ResendSchedule kSearchResend{
    .broadcastResends = 2,
    .broadcastResendEvery = std::chrono::seconds(1),
    .readResendEvery = std::chrono::milliseconds(500)};

// How a pass reaches the agents: the transport's own broadcast or multicast (the table above),
// or beyond the local networks (range_pass.h) a directed broadcast or unicast requests to the
// remote addresses of a range. The plan (search_plan.h) gives them and SearchSnmp sends them.
enum class PassKind {
  kBroadcast,          // the transport's broadcast or multicast
  kDirectedBroadcast,  // IPv4: to broadcastAddress port 161, which a router may forward
  kRemoteRange,        // unicast to each remote address of `remote` of the transport's family
};

struct SearchPass {
  PassKind kind = PassKind::kBroadcast;
  SearchTransport transport = SearchTransport::IPv4;
  int versionSelector = 1;                   // 1: version 1 GET, 3: SNMPv3 discovery
  int waitSeconds = kSearchWaitSeconds;      // a negative wait counts as 0
  std::string community = kSearchCommunity;  // read for selector 1 only
  // The broadcast's resends, and those of the reads the search makes of its responders
  // (search_snmp.h): the plan's schedule. A pass made outside a plan sends once.
  snmp::ResendSchedule resend;
  std::string broadcastAddress;              // kDirectedBroadcast: "203.0.113.255"
  std::shared_ptr<const RangePlan> remote;   // kRemoteRange; shared by the passes of a plan
  unsigned rate = 0;                         // kRemoteRange: requests per second
};

// 1 when the transport's target text is a valid address, -1 when it is not (the pass is then
// attempted all the same, and finds nothing).
int PassTargetResult(SearchTransport transport);

// The broadcast the pass sends; nullopt when it sends nothing (a selector other than 1 and 3,
// or a target that is no address) and for a range pass (range_pass.h: RangeRequestOf).
std::optional<snmp::BroadcastRequest> BroadcastRequestOf(const SearchPass& pass);

}  // namespace ps
