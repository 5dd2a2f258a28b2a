// A broadcast or multicast discovery on the request loop, and which answers make a
// responder.
//
// A responder is an address: its port is not part of it (the reads that follow go to port
// 161), and the copies of the request that went out on several interfaces reach one agent
// several times; every answer after the first from the same address is dropped, so a host
// that answers thousands of times is one responder. A link-local IPv6 address names a host
// only together with its link, and two agents on two links may share one (fe80::1 set by
// hand), so it is kept per interface: fe80::x%eth0 and fe80::x%eth1 are two responders,
// unless they also gave the same answer (the same sysDescr value, or the same engine ID),
// which makes them one agent heard over two interfaces of one link; the first keeps its
// place. A pass keeps at most maxResponders, and says so once on the debug log.
#include "snmp/broadcast_job.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/debug_log.h"
#include "snmp/broadcast_interfaces.h"

namespace ps::snmp::detail {

namespace {

// sysDescr.0: what the version 1 discovery asks every agent for.
const OidSubIds kSysDescr = {1, 3, 6, 1, 2, 1, 1, 1, 0};

// net-snmp's own timeout for the request is set past the wait, so that it never ends the
// request (and drops later answers) before our deadline does.
constexpr std::chrono::seconds kNetSnmpTimeoutMargin{5};

// Each wake-up drains this many datagrams at most before the loop looks at other sockets.
constexpr int kDatagramsPerWakeup = 1024;
// At the deadline the socket is drained of at most this many rounds of datagrams.
constexpr int kFinalReadRounds = 4;

bool IsMulticast(const PeerAddress& target) {
  if (target.family() != AddressFamily::kIPv6) return false;
  const auto* sin6 = reinterpret_cast<const sockaddr_in6*>(target.SocketAddress());
  return IN6_IS_ADDR_MULTICAST(&sin6->sin6_addr) && sin6->sin6_scope_id == 0;
}

bool IsLimitedBroadcast(const PeerAddress& target) {
  if (target.family() != AddressFamily::kIPv4) return false;
  const auto* sin = reinterpret_cast<const sockaddr_in*>(target.SocketAddress());
  return sin->sin_addr.s_addr == htonl(INADDR_BROADCAST);
}

// The address bytes of a UDP source, its interface for a link-local IPv6 one, and an IPX
// source's network and node.
std::string AddressIdentity(const PeerAddress& source, bool* linkLocal) {
  *linkLocal = false;
  std::string identity(1, static_cast<char>(source.family()));
  switch (source.family()) {
    case AddressFamily::kIPv4: {
      const auto* sin = reinterpret_cast<const sockaddr_in*>(source.SocketAddress());
      identity.append(reinterpret_cast<const char*>(&sin->sin_addr), sizeof sin->sin_addr);
      break;
    }
    case AddressFamily::kIPv6: {
      const auto* sin6 = reinterpret_cast<const sockaddr_in6*>(source.SocketAddress());
      identity.append(reinterpret_cast<const char*>(&sin6->sin6_addr), sizeof sin6->sin6_addr);
      *linkLocal = IN6_IS_ADDR_LINKLOCAL(&sin6->sin6_addr) && sin6->sin6_scope_id != 0;
      break;
    }
    case AddressFamily::kIPX:
      identity += source.HostText();
      break;
  }
  return identity;
}

// The value of the version 1 answer's first binding, as raw bytes ("" when it has none).
std::string_view FirstValueBytes(const netsnmp_pdu& pdu) {
  const netsnmp_variable_list* binding = pdu.variables;
  if (binding == nullptr || binding->val.string == nullptr || binding->type != ASN_OCTET_STR) {
    return {};
  }
  return {reinterpret_cast<const char*>(binding->val.string), binding->val_len};
}

}  // namespace

BroadcastJob::BroadcastJob(BroadcastRequest request, RequestLoop::BroadcastCompletion completion,
                           RequestLoop::ResponderCallback onResponder)
    : request_(std::move(request)),
      completion_(std::move(completion)),
      onResponder_(std::move(onResponder)) {}

void BroadcastJob::Start(Clock::time_point now) {
  deadline_ = now + request_.wait;

  SessionSettings settings;
  settings.version = request_.kind == DiscoveryKind::kV3Report ? Version::kV3 : Version::kV1;
  settings.community = request_.community;
  settings.attemptTimeout =
      std::chrono::duration_cast<std::chrono::microseconds>(request_.wait) + kNetSnmpTimeoutMargin;
  settings.retries = 0;
  settings.broadcast = true;
  settings.localPort = request_.localPort;
  Status failure = Status::kSendFailed;
  session_ = NetSnmpSession::Open(request_.target, settings, &failure);
  if (!session_) {
    finished_ = true;
    return;
  }

  result_.sent = SendDiscovery();
  // Nothing went out: there is nothing to wait for.
  if (!result_.sent) {
    finished_ = true;
    return;
  }
  if (request_.resends > 0 && request_.resendEvery > std::chrono::milliseconds::zero()) {
    resendsLeft_ = request_.resends;
    nextResend_ = now + request_.resendEvery;
  }
}

bool BroadcastJob::SendDiscovery() {
  if (IsMulticast(request_.target)) return SendToEveryMulticastInterface();
  if (IsLimitedBroadcast(request_.target)) return SendToEveryBroadcastInterface();
  return session_->Send(NewDiscoveryPdu(), &BroadcastJob::OnPdu, this);
}

// Every send stays pending for the whole wait (HandlePdu returns 0), so the answers to each
// of them reach HandlePdu and are taken once per responder.
void BroadcastJob::ResendIfDue(Clock::time_point now) {
  while (resendsLeft_ > 0 && nextResend_ < deadline_ && now >= nextResend_) {
    SendDiscovery();
    --resendsLeft_;
    nextResend_ += request_.resendEvery;
  }
}

netsnmp_pdu* BroadcastJob::NewDiscoveryPdu() const {
  if (request_.kind == DiscoveryKind::kV3Report) return NewEngineProbePdu();
  return NewRequestPdu(Operation::kGet, {kSysDescr});
}

// FF02::1 without an interface cannot be routed: one copy goes out on each interface, each
// addressed with that interface as its scope.
bool BroadcastJob::SendToEveryMulticastInterface() {
  bool sentAny = false;
  const auto* target = reinterpret_cast<const sockaddr_in6*>(request_.target.SocketAddress());
  for (const std::uint32_t index : IPv6MulticastInterfaces()) {
    netsnmp_pdu* pdu = NewDiscoveryPdu();
    auto* destination = static_cast<sockaddr_in6*>(std::calloc(1, sizeof(sockaddr_in6)));
    if (destination == nullptr) {
      snmp_free_pdu(pdu);
      continue;
    }
    *destination = *target;
    destination->sin6_scope_id = index;
    // The PDU's transport data names where net-snmp's UDP transport sends it; the PDU owns it.
    pdu->transport_data = destination;
    pdu->transport_data_length = sizeof(sockaddr_in6);
    if (session_->Send(pdu, &BroadcastJob::OnPdu, this)) sentAny = true;
  }
  return sentAny;
}

// 255.255.255.255 leaves only where a route sends it (nowhere without a default route): one
// copy goes out on each interface, from its own address. Without such interfaces the kernel
// is left to route the one copy.
bool BroadcastJob::SendToEveryBroadcastInterface() {
  const auto interfaces = IPv4BroadcastInterfaces();
  if (interfaces.empty()) return session_->Send(NewDiscoveryPdu(), &BroadcastJob::OnPdu, this);
  bool sentAny = false;
  const auto* target = reinterpret_cast<const sockaddr_in*>(request_.target.SocketAddress());
  for (const IPv4Interface& interface : interfaces) {
    netsnmp_pdu* pdu = NewDiscoveryPdu();
    auto* route =
        static_cast<netsnmp_indexed_addr_pair*>(std::calloc(1, sizeof(netsnmp_indexed_addr_pair)));
    if (route == nullptr) {
      snmp_free_pdu(pdu);
      continue;
    }
    route->remote_addr.sin = *target;
    route->local_addr.sin.sin_family = AF_INET;
    route->local_addr.sin.sin_addr = interface.address;
    route->if_index = static_cast<int>(interface.index);
    // net-snmp's UDP transport sends it with IP_PKTINFO: out of that interface, from that
    // address.
    pdu->transport_data = route;
    pdu->transport_data_length = sizeof(netsnmp_indexed_addr_pair);
    if (session_->Send(pdu, &BroadcastJob::OnPdu, this)) sentAny = true;
  }
  return sentAny;
}

int BroadcastJob::Descriptor() const { return session_ ? session_->Descriptor() : -1; }

Clock::time_point BroadcastJob::NextWakeup(Clock::time_point) const {
  if (resendsLeft_ > 0 && nextResend_ < deadline_) return nextResend_;
  return deadline_;
}

void BroadcastJob::OnReadable(Clock::time_point) {
  if (finished_ || !session_) return;
  session_->ReadWaiting(kDatagramsPerWakeup);
  ReportNewResponders();
}

// Outside net-snmp's read, so the caller's callback may do anything a completion may.
void BroadcastJob::ReportNewResponders() {
  if (!onResponder_) return;
  while (reported_ < result_.responders.size()) onResponder_(result_.responders[reported_++]);
}

void BroadcastJob::OnTimer(Clock::time_point now) {
  if (finished_) return;
  if (now < deadline_) return ResendIfDue(now);
  // Whatever arrived up to the deadline still counts; bounded, so that a peer that keeps
  // sending cannot hold the search past its wait.
  for (int round = 0; round < kFinalReadRounds && session_; ++round) {
    if (session_->ReadWaiting(kDatagramsPerWakeup) < kDatagramsPerWakeup) break;
  }
  ReportNewResponders();
  finished_ = true;
}

void BroadcastJob::Complete() {
  session_.reset();
  if (completion_) {
    auto completion = std::move(completion_);
    completion(result_);
  }
}

int BroadcastJob::OnPdu(int operation, netsnmp_session*, int, netsnmp_pdu* pdu, void* magic) {
  return static_cast<BroadcastJob*>(magic)->HandlePdu(operation, pdu);
}

// Returns 0 throughout: the request stays pending, so every further responder reaches here.
int BroadcastJob::HandlePdu(int operation, netsnmp_pdu* pdu) {
  if (finished_ || operation != NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE || pdu == nullptr) return 0;
  auto source = PduSource(*pdu, request_.target.family());
  if (!source) return 0;

  if (request_.kind == DiscoveryKind::kV1Get) {
    if (pdu->command != SNMP_MSG_RESPONSE || pdu->version != SNMP_VERSION_1 ||
        !CommunityMatches(*pdu, request_.community)) {
      return 0;
    }
    TakeResponder(*source, {}, FirstValueBytes(*pdu));
    return 0;
  }

  if (pdu->command != SNMP_MSG_REPORT || pdu->version != SNMP_VERSION_3) return 0;
  std::string engineId = SecurityEngineId(*pdu);
  const std::string answer = engineId;
  TakeResponder(*source, std::move(engineId), answer);
  // net-snmp adopts the first engine ID it sees for the session; forgetting it again keeps
  // the Reports of every other engine acceptable.
  netsnmp_session* session = session_->Session();
  std::free(session->securityEngineID);
  session->securityEngineID = nullptr;
  session->securityEngineIDLen = 0;
  return 0;
}

void BroadcastJob::TakeResponder(PeerAddress source, std::string engineId,
                                 std::string_view answer) {
  bool linkLocal = false;
  std::string identity = AddressIdentity(source, &linkLocal);
  std::string sameAnswer;  // link-local only: the address with its answer, on any interface
  if (linkLocal) {
    sameAnswer = "=" + identity;
    sameAnswer.append(answer);
    const std::uint32_t scope = source.ScopeId();
    identity.append(reinterpret_cast<const char*>(&scope), sizeof scope);
  }
  if (seen_.contains(identity) || (linkLocal && seen_.contains(sameAnswer))) return;
  if (result_.responders.size() >= request_.maxResponders) {
    if (!result_.capped) {
      result_.capped = true;
      const std::string line = "printscout: a discovery pass keeps at most " +
                               std::to_string(request_.maxResponders) +
                               " responders; later ones are dropped";
      platform::OutputDebugStringA(line.c_str());
    }
    return;
  }
  seen_.insert(std::move(identity));
  if (linkLocal) seen_.insert(std::move(sameAnswer));
  result_.responders.push_back(Responder{source, std::move(engineId)});
}

}  // namespace ps::snmp::detail
