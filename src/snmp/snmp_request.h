// What a caller hands the request loop and what it gets back: the target of a request (peer,
// SNMP version, community or SNMPv3 USM credentials, timeout and retries), GET and GETNEXT
// requests, broadcast discovery requests, and their results.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "snmp/peer_address.h"

namespace ps::snmp {

enum class Version { kV1, kV2c, kV3 };

enum class SecurityLevel { kNoAuthNoPriv, kAuthNoPriv, kAuthPriv };
// kSha is HMAC-SHA-96 (SHA-1), the SHA of USM.
enum class AuthProtocol { kNone, kMd5, kSha };
enum class PrivProtocol { kNone, kDes, kAes128 };

// SNMPv3 user-based security. Passwords are the user's pass phrases (at least 8 characters,
// as USM requires); keys are derived from them for each agent's engine.
struct UsmCredentials {
  std::string securityName;
  SecurityLevel level = SecurityLevel::kNoAuthNoPriv;
  AuthProtocol auth = AuthProtocol::kNone;
  std::string authPassword;
  PrivProtocol priv = PrivProtocol::kNone;
  std::string privPassword;
  std::string contextName;
};

// The community of a version 1/2c request or broadcast that names no other.
inline constexpr const char* kDefaultCommunity = "public";
// How long a request waits for its answer, and a broadcast for its responders, unless told
// otherwise.
inline constexpr std::chrono::milliseconds kDefaultTimeout{3000};

struct Target {
  PeerAddress address;
  Version version = Version::kV1;
  std::string community = kDefaultCommunity;  // version 1 and 2c
  UsmCredentials usm;                         // version 3
  // The whole request ends within `timeout`: the first send and `retries` resends share it
  // equally. For SNMPv3 the engine discovery runs within it too.
  std::chrono::milliseconds timeout = kDefaultTimeout;
  int retries = 1;
  // Version 1/2c, when above zero: a request without an answer is sent again every
  // `resendEvery` while its timeout lasts, so the sends are as many as fit in it (never fewer
  // than 1 + retries). A repeated send keeps the request ID, so an answer to any of them
  // counts, once. SNMPv3 keeps to `retries`: each of its sends carries a new message ID, and
  // an answer to an earlier one would no longer be taken.
  std::chrono::milliseconds resendEvery{0};
};

enum class Operation { kGet, kGetNext };

struct Request {
  Target target;
  Operation operation = Operation::kGet;
  std::vector<std::string> oids;  // dotted decimals; one variable binding each, in order
};

enum class Status {
  kOk,              // a response without error status; see each binding for its value
  kErrorStatus,     // the agent answered with an error status (errorStatus, errorIndex)
  kTimeout,         // nothing acceptable arrived within the timeout
  kReport,          // an SNMPv3 agent answered with a Report (wrong user, password, ...)
  kBadAddress,      // an address that cannot be reached this way (IPX without a provider)
  kBadOid,          // an object identifier text that is none
  kBadCredentials,  // SNMPv3 settings that cannot be used (a pass phrase under 8 characters)
  kSendFailed,      // the request could not be sent (no route, socket errors)
};

struct VarBind {
  std::string oid;  // as the agent answered it, dotted decimals
  int type = 0;     // the ASN.1 type byte (0x04 OCTET STRING, 0x06 OBJECT IDENTIFIER, ...)
  std::optional<std::string> text;  // the value text; nullopt for no value (noSuchObject...)
};

// What an SNMPv3 agent's Report said (the usmStats counter it names), for Status::kReport:
// the user is not known, the authentication password is wrong (its digest does not match),
// the privacy password is wrong (the request could not be decrypted), the user has no such
// security level, or anything else.
enum class ReportKind {
  kNone,
  kUnknownUserName,           // usmStatsUnknownUserNames
  kWrongDigest,               // usmStatsWrongDigests
  kDecryptionError,           // usmStatsDecryptionErrors
  kUnsupportedSecurityLevel,  // usmStatsUnsupportedSecLevels
  kOther,
};

struct Response {
  Status status = Status::kTimeout;
  ReportKind report = ReportKind::kNone;  // set with Status::kReport
  long errorStatus = 0;
  long errorIndex = 0;
  std::vector<VarBind> varbinds;

  // The text of binding `index` when the request succeeded and that binding has a value.
  const std::string* ValueText(std::size_t index = 0) const {
    if (status != Status::kOk || index >= varbinds.size() || !varbinds[index].text) {
      return nullptr;
    }
    return &*varbinds[index].text;
  }
};

// A broadcast or multicast discovery: one request to every agent in reach, collecting every
// responder during `wait`.
enum class DiscoveryKind {
  kV1Get,     // SNMP version 1 GET of sysDescr.0 with the community; any response counts
  kV3Report,  // SNMPv3 engine-ID discovery; any Report counts
};

inline constexpr std::size_t kMaxBroadcastResponders = 4096;

struct BroadcastRequest {
  // 255.255.255.255 port 161, FF02::1 port 161 (sent once on every interface with IPv6 and
  // multicast), or an IPX broadcast.
  PeerAddress target;
  DiscoveryKind kind = DiscoveryKind::kV1Get;
  std::string community = kDefaultCommunity;
  std::chrono::milliseconds wait = kDefaultTimeout;
  // The local UDP port to send from; 0 for any. When it cannot be bound (a privileged port, or
  // one a local agent holds) an ephemeral port is used instead.
  std::uint16_t localPort = 0;
  // Responders kept at most; later new ones are dropped (far above any real network: it
  // bounds what a flood of forged sources costs the reads that follow).
  std::size_t maxResponders = kMaxBroadcastResponders;
  // Sent again `resends` times, every `resendEvery` after the first send, for agents whose
  // request or answer was lost on the way; a send that would fall at or past the end of the
  // wait is not made. Every responder still counts once, in order of first arrival.
  int resends = 0;
  std::chrono::milliseconds resendEvery{0};
};

// When a search sends again what got no answer while its time remains: its broadcasts
// (BroadcastRequest::resends, resendEvery) and the reads of the devices that answered
// (Target::resendEvery). All zero: each broadcast is sent once and each read as its own
// settings say.
struct ResendSchedule {
  int broadcastResends = 0;
  std::chrono::milliseconds broadcastResendEvery{0};
  std::chrono::milliseconds readResendEvery{0};

  friend bool operator==(const ResendSchedule&, const ResendSchedule&) = default;
};

struct Responder {
  PeerAddress address;   // where the answer came from
  std::string engineId;  // SNMPv3: the agent's engine ID (raw bytes); empty for version 1
};

// A range discovery: the broadcast's request (the same DiscoveryKind) sent by unicast to
// each address of a range, one address after another at a bounded rate. Each address waits
// `wait` after its request went; its wait ends early when it answers, or when an ICMP error
// says that nothing will (host or port unreachable, reported by the socket). Only an answer
// from the address asked (and its port) counts.
inline constexpr unsigned kDefaultRangeRate = 1000;  // requests per second: a /22 in ~1 s
inline constexpr std::size_t kMaxRangeWaiting = 8192;

struct RangeRequest {
  // IPv4 or IPv6: the family of every address `next` gives.
  AddressFamily family = AddressFamily::kIPv4;
  // The next address to ask (port 161 unless it names another), nullopt after the last. Called
  // from inside the loop, one address at a time, as the rate allows: the range is never held
  // as a list.
  std::function<std::optional<PeerAddress>()> next;
  DiscoveryKind kind = DiscoveryKind::kV1Get;
  std::string community = kDefaultCommunity;
  std::chrono::milliseconds wait = kDefaultTimeout;
  // Requests sent per second at most (0 counts as 1).
  unsigned rate = kDefaultRangeRate;
  // Addresses waiting at once at most: sending pauses while this many wait (so memory is
  // bounded by the requests in flight, whatever the size of the range).
  std::size_t maxWaiting = kMaxRangeWaiting;
  std::size_t maxResponders = kMaxBroadcastResponders;
};

struct BroadcastResult {
  bool sent = false;  // false when nothing could be sent (no socket, no interface, no IPX)
  // A range discovery only: addresses asked, and those an ICMP error or a failed send ended.
  std::size_t asked = 0;
  std::size_t unreachable = 0;
  // One per responder, in order of first arrival: an address (without its port) that answers
  // again, or answers another copy of the request (one per interface), is the responder it
  // was. A link-local IPv6 address counts once per interface, except that the same address
  // with the same answer (sysDescr, or engine ID) on a second interface is the same agent
  // heard twice (see broadcast_job.cpp).
  std::vector<Responder> responders;
  bool capped = false;  // maxResponders was reached and later responders were dropped
};

}  // namespace ps::snmp
