// One net-snmp session over a UDP socket of its own, and the PDU helpers the request loop's
// jobs share. Internal to the SNMP engine: this header brings in net-snmp's headers (and
// their macros), so only the engine's own sources include it.
#pragma once

// net-snmp's configuration header comes first, then its other headers.
#include <net-snmp/net-snmp-config.h>

#include <net-snmp/net-snmp-includes.h>

#include <net-snmp/library/large_fd_set.h>
#include <net-snmp/library/snmpIPBaseDomain.h>
#include <net-snmp/library/snmpUDPDomain.h>
#include <net-snmp/library/snmpUDPIPv6Domain.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "snmp/peer_address.h"
#include "snmp/snmp_request.h"
#include "snmp/value_text.h"

namespace ps::snmp::detail {

using Clock = std::chrono::steady_clock;

// net-snmp's per-request callback: return 1 to end the request, 0 to keep it pending.
using PduCallback = int (*)(int operation, netsnmp_session* session, int requestId,
                            netsnmp_pdu* pdu, void* magic);

class UsmKeyCache;

struct SessionSettings {
  Version version = Version::kV1;
  std::string community;
  const UsmCredentials* usm = nullptr;  // version 3; null for the engine discovery's own
  UsmKeyCache* keys = nullptr;          // the loop's keys; null: derive them here
  std::chrono::microseconds attemptTimeout{1500000};
  int retries = 0;
  bool broadcast = false;       // SO_BROADCAST and a large receive buffer
  std::uint16_t localPort = 0;  // 0: any; else tried first, an ephemeral port if taken
};

class NetSnmpSession {
 public:
  // Opens a session to `peer` (IPv4, IPv6, or IPX through the installed provider). On failure
  // returns null and sets `failure`.
  static std::unique_ptr<NetSnmpSession> Open(const PeerAddress& peer,
                                              const SessionSettings& settings, Status* failure);
  ~NetSnmpSession();
  NetSnmpSession(const NetSnmpSession&) = delete;
  NetSnmpSession& operator=(const NetSnmpSession&) = delete;

  int Descriptor() const { return descriptor_; }
  // net-snmp's own copy of the session (engine IDs, keys); owned by the session.
  netsnmp_session* Session() const;
  // The local port the socket is bound to.
  std::uint16_t LocalPort() const;

  // Sends the PDU (ownership passes to net-snmp in every case); false when it failed.
  bool Send(netsnmp_pdu* pdu, PduCallback callback, void* magic);
  void SetAttemptTimeout(std::chrono::microseconds timeout);

  // When net-snmp next needs HandleTimeouts (a resend or a timed-out request); nullopt when
  // nothing is pending.
  std::optional<Clock::time_point> NextTimeout(Clock::time_point now) const;
  void HandleTimeouts();
  // Hands each datagram waiting on the socket to net-snmp, at most `maxDatagrams`, without
  // blocking. Returns the number read.
  int ReadWaiting(int maxDatagrams);

 private:
  NetSnmpSession(void* handle, int descriptor);

  void* handle_;
  int descriptor_;
  mutable netsnmp_large_fd_set fdSet_;
};

// Where a received PDU came from, as the session's transport recorded it (UDP over IPv4 or
// IPv6, or the IPX provider's transport).
std::optional<PeerAddress> PduSource(const netsnmp_pdu& pdu, AddressFamily family);
bool CommunityMatches(const netsnmp_pdu& pdu, const std::string& community);
// The agent's engine ID carried by an SNMPv3 message.
std::string SecurityEngineId(const netsnmp_pdu& pdu);

// A GET or GETNEXT with one NULL-valued binding per OID.
netsnmp_pdu* NewRequestPdu(Operation operation, const std::vector<OidSubIds>& oids);
// The SNMPv3 engine-ID discovery request: an unauthenticated GET without bindings, which an
// agent answers with a Report that names its engine.
netsnmp_pdu* NewEngineProbePdu();
// The status and bindings of a response PDU.
Response ResponseFromPdu(const netsnmp_pdu& pdu);

}  // namespace ps::snmp::detail
