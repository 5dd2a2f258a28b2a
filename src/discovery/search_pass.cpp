// The discovery passes' targets and how a pass becomes a broadcast of the SNMP engine (see
// search_pass.h).
#include "discovery/search_pass.h"

#include <algorithm>
#include <cstdint>

namespace ps {
namespace {

struct TransportTarget {
  const char* targetText;
  // 0 lets the system pick a free port.
  std::uint16_t localPort;
};

// By SearchTransport.
constexpr TransportTarget kTransportTargets[] = {
    {"00000000:ffffffffffff/36879", 0},  // Ipx
    {"255.255.255.255:161", 0},          // IPv4
    {"FF02::1/161", 161},                // IPv6
};

const TransportTarget& TargetOf(SearchTransport transport) {
  // The enum value is the index, unchecked: the rows must stay in the order of SearchTransport,
  // and a new transport needs a row.
  return kTransportTargets[static_cast<std::size_t>(transport)];
}

}  // namespace

int PassTargetResult(SearchTransport transport) {
  return snmp::PeerAddress::Parse(TargetOf(transport).targetText) ? 1 : -1;
}

std::optional<snmp::BroadcastRequest> BroadcastRequestOf(const SearchPass& pass) {
  if (pass.versionSelector != 1 && pass.versionSelector != 3) return std::nullopt;
  if (pass.kind == PassKind::kRemoteRange) return std::nullopt;
  const TransportTarget& transport = TargetOf(pass.transport);
  const bool directed = pass.kind == PassKind::kDirectedBroadcast;
  if (directed && (pass.transport != SearchTransport::IPv4 || pass.broadcastAddress.empty())) {
    return std::nullopt;
  }
  // A directed broadcast goes where the routes lead, from any port, as a unicast would.
  const auto target = snmp::PeerAddress::Parse(directed ? pass.broadcastAddress + ":161"
                                                        : std::string(transport.targetText));
  if (!target) return std::nullopt;
  snmp::BroadcastRequest request;
  request.target = *target;
  request.kind =
      pass.versionSelector == 3 ? snmp::DiscoveryKind::kV3Report : snmp::DiscoveryKind::kV1Get;
  request.community = pass.versionSelector == 1 ? pass.community : std::string();
  request.wait = std::chrono::seconds(std::max(pass.waitSeconds, 0));
  request.localPort = directed ? 0 : transport.localPort;
  request.resends = pass.resend.broadcastResends;
  request.resendEvery = pass.resend.broadcastResendEvery;
  return request;
}

}  // namespace ps
