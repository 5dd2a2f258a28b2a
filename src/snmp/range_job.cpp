// A range discovery on the request loop: the broadcast's request by unicast to each address,
// at a bounded rate and with a bounded number of addresses waiting; answers taken only from
// the address asked; ICMP errors end an address's wait early.
//
// Each request is a net-snmp request of its own on the job's one session, so net-snmp
// matches an answer to it by request id (version 1) or message id (SNMPv3); the job then
// checks that the answer came from that request's address. The session's requests time out
// in net-snmp a little after the job's own wait, so net-snmp holds at most the requests of
// about one wait (rate x wait), never the whole range.
#include "snmp/range_job.h"

#include <fcntl.h>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace ps::snmp::detail {

namespace {

// sysDescr.0: what the version 1 discovery asks every agent for, as the broadcast does.
const OidSubIds kSysDescr = {1, 3, 6, 1, 2, 1, 1, 1, 0};

// net-snmp forgets a request this long after the job's own wait for it has ended.
constexpr std::chrono::seconds kNetSnmpTimeoutMargin{1};
// How often net-snmp is let forget its timed-out requests (it walks all of them).
constexpr std::chrono::milliseconds kNetSnmpTimeoutInterval{100};
// Datagrams (answers or errors) handled per wake-up before the loop looks at other sockets.
constexpr int kDatagramsPerWakeup = 1024;
// Room for the answers of a fast range: as the broadcast's.
constexpr int kReceiveBuffer = 4 * 1024 * 1024;
// A loop that was held up sends at most this much of its backlog at once (in seconds of
// the rate): a late step never turns into a burst at many times the rate.
constexpr double kMaxBurstSeconds = 0.01;

bool SendCanBeRetried(int error) {
  return error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS || error == EINTR;
}

}  // namespace

RangeJob::RangeJob(RangeRequest request, RequestLoop::BroadcastCompletion completion,
                   RequestLoop::ResponderCallback onResponder)
    : request_(std::move(request)),
      completion_(std::move(completion)),
      onResponder_(std::move(onResponder)) {}

// The session goes first: net-snmp's requests point into slots_.
RangeJob::~RangeJob() { session_.reset(); }

std::string RangeJob::Key(const PeerAddress& address) {
  const sockaddr* socketAddress = address.SocketAddress();
  if (socketAddress == nullptr) return {};
  if (address.family() == AddressFamily::kIPv6) {
    const auto* sin6 = reinterpret_cast<const sockaddr_in6*>(socketAddress);
    return {reinterpret_cast<const char*>(&sin6->sin6_addr), sizeof sin6->sin6_addr};
  }
  const auto* sin = reinterpret_cast<const sockaddr_in*>(socketAddress);
  return {reinterpret_cast<const char*>(&sin->sin_addr), sizeof sin->sin_addr};
}

void RangeJob::Start(Clock::time_point now) {
  if (request_.next) pending_ = request_.next();
  if (!pending_ || pending_->family() != request_.family ||
      request_.family == AddressFamily::kIPX) {
    finished_ = true;
    return;
  }
  SessionSettings settings;
  settings.version = request_.kind == DiscoveryKind::kV3Report ? Version::kV3 : Version::kV1;
  settings.community = request_.community;
  settings.attemptTimeout =
      std::chrono::duration_cast<std::chrono::microseconds>(request_.wait + kNetSnmpTimeoutMargin);
  settings.retries = 0;
  Status failure = Status::kSendFailed;
  session_ = NetSnmpSession::Open(*pending_, settings, &failure);
  if (!session_) {
    finished_ = true;
    return;
  }
  PrepareSocket();
  const std::size_t slots = std::max<std::size_t>(request_.maxWaiting, 1);
  slots_.resize(slots);
  for (std::size_t index = slots; index-- > 0;) freeSlots_.push_back(index);
  scheduleStart_ = now;
  SendDue(now);
  FinishWhenDone();
}

// Non-blocking, so that a read never waits (an error-queue wake-up has no datagram to
// read); ICMP errors queued for reading; room for many answers at once.
void RangeJob::PrepareSocket() {
  const int descriptor = session_->Descriptor();
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags >= 0) fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
  const int on = 1;
  if (request_.family == AddressFamily::kIPv6) {
    setsockopt(descriptor, SOL_IPV6, IPV6_RECVERR, &on, sizeof on);
  } else {
    setsockopt(descriptor, SOL_IP, IP_RECVERR, &on, sizeof on);
  }
  int size = kReceiveBuffer;
  if (setsockopt(descriptor, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0) {
    setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  }
}

int RangeJob::Descriptor() const { return session_ ? session_->Descriptor() : -1; }

void RangeJob::SendDue(Clock::time_point now) {
  const double rate = std::max(request_.rate, 1U);
  const double elapsed = std::chrono::duration<double>(now - scheduleStart_).count();
  auto due = static_cast<std::uint64_t>(elapsed * rate) + 1;
  const auto burst = static_cast<std::uint64_t>(rate * kMaxBurstSeconds) + 1;
  if (due > scheduled_ + burst) scheduled_ = due - burst;
  while (scheduled_ < due && !freeSlots_.empty()) {
    if (!pending_) {
      if (exhausted_) return;
      pending_ = request_.next();
      if (!pending_) {
        exhausted_ = true;
        return;
      }
    }
    if (!SendTo(*pending_, now)) return;
    pending_.reset();
    ++scheduled_;
  }
}

netsnmp_pdu* RangeJob::NewDiscoveryPdu(const PeerAddress& address) const {
  netsnmp_pdu* pdu = request_.kind == DiscoveryKind::kV3Report
                         ? NewEngineProbePdu()
                         : NewRequestPdu(Operation::kGet, {kSysDescr});
  if (pdu == nullptr) return nullptr;
  // The PDU's transport data names where net-snmp's UDP transport sends it; the PDU owns it.
  if (address.family() == AddressFamily::kIPv6) {
    auto* destination = static_cast<sockaddr_in6*>(std::calloc(1, sizeof(sockaddr_in6)));
    if (destination == nullptr) return pdu;
    std::memcpy(destination, address.SocketAddress(), sizeof(sockaddr_in6));
    pdu->transport_data = destination;
    pdu->transport_data_length = sizeof(sockaddr_in6);
  } else {
    auto* route =
        static_cast<netsnmp_indexed_addr_pair*>(std::calloc(1, sizeof(netsnmp_indexed_addr_pair)));
    if (route == nullptr) return pdu;
    std::memcpy(&route->remote_addr.sin, address.SocketAddress(), sizeof(sockaddr_in));
    pdu->transport_data = route;
    pdu->transport_data_length = sizeof(netsnmp_indexed_addr_pair);
  }
  return pdu;
}

// An ICMP error queued for an earlier address also sets the socket's pending error, which
// fails the next send with it (EHOSTUNREACH for an address that has done nothing wrong): the
// pending error is taken first, and a send that fails all the same is tried again.
bool RangeJob::SendTo(const PeerAddress& address, Clock::time_point now) {
  const std::size_t index = freeSlots_.back();
  Slot& slot = slots_[index];
  constexpr int kAttempts = 3;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    slot = Slot{this, address, now + request_.wait, ++generation_, true};
    netsnmp_pdu* pdu = NewDiscoveryPdu(address);
    if (pdu == nullptr || pdu->transport_data == nullptr) {
      if (pdu != nullptr) snmp_free_pdu(pdu);
      slot.waiting = false;
      return false;
    }
    int pending = 0;
    socklen_t length = sizeof pending;
    getsockopt(session_->Descriptor(), SOL_SOCKET, SO_ERROR, &pending, &length);
    errno = 0;
    if (session_->Send(pdu, &RangeJob::OnPdu, &slot)) {
      freeSlots_.pop_back();
      byAddress_[Key(address)] = index;
      expiries_.push_back({index, slot.generation});
      ++result_.asked;
      result_.sent = true;
      return true;
    }
    slot.waiting = false;
    if (SendCanBeRetried(errno)) return false;
  }
  // No route, refused locally: this address has had its turn.
  ++result_.asked;
  ++result_.unreachable;
  return true;
}

void RangeJob::EndWait(Slot& slot) {
  if (!slot.waiting) return;
  slot.waiting = false;
  byAddress_.erase(Key(slot.address));
  freeSlots_.push_back(static_cast<std::size_t>(&slot - slots_.data()));
}

void RangeJob::ExpireWaits(Clock::time_point now) {
  while (!expiries_.empty()) {
    Slot& slot = slots_[expiries_.front().slot];
    if (slot.waiting && slot.generation == expiries_.front().generation) {
      if (slot.until > now) return;
      EndWait(slot);
    }
    expiries_.pop_front();
  }
}

void RangeJob::FinishWhenDone() {
  if (finished_) return;
  if (!pending_ && !exhausted_) {
    pending_ = request_.next();
    if (!pending_) exhausted_ = true;
  }
  if (exhausted_ && !pending_ && byAddress_.empty()) {
    finished_ = true;
    ReportNewResponders();
  }
}

Clock::time_point RangeJob::NextWakeup(Clock::time_point now) const {
  if (finished_) return now;
  auto wakeup = Clock::time_point::max();
  if ((pending_ || !exhausted_) && !freeSlots_.empty()) {
    const double rate = std::max(request_.rate, 1U);
    wakeup = scheduleStart_ + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(static_cast<double>(scheduled_) /
                                                                rate));
  }
  for (const Expiry& expiry : expiries_) {
    const Slot& slot = slots_[expiry.slot];
    if (slot.waiting && slot.generation == expiry.generation) {
      wakeup = std::min(wakeup, slot.until);
      break;  // in send order: the first live one ends first
    }
  }
  if (session_ && !expiries_.empty()) wakeup = std::min(wakeup, now + kNetSnmpTimeoutInterval);
  return wakeup;
}

void RangeJob::OnTimer(Clock::time_point now) {
  if (finished_) return;
  ExpireWaits(now);
  SendDue(now);
  if (session_) session_->HandleTimeouts();
  FinishWhenDone();
}

void RangeJob::OnReadable(Clock::time_point now) {
  if (finished_ || !session_) return;
  for (int handled = 0; handled < kDatagramsPerWakeup; ++handled) {
    pollfd waiting{session_->Descriptor(), POLLIN, 0};
    if (poll(&waiting, 1, 0) <= 0) break;
    if ((waiting.revents & POLLERR) != 0) {
      ReadErrorQueue();
    } else if ((waiting.revents & POLLIN) != 0) {
      session_->ReadWaiting(1);
    } else {
      break;
    }
  }
  ReportNewResponders();
  ExpireWaits(now);
  FinishWhenDone();
}

// Each ICMP error names the destination of the request that caused it: that address will
// not answer.
void RangeJob::ReadErrorQueue() {
  for (int round = 0; round < kDatagramsPerWakeup; ++round) {
    sockaddr_storage destination{};
    char data[64];
    char control[512];
    iovec vector{data, sizeof data};
    msghdr message{};
    message.msg_name = &destination;
    message.msg_namelen = sizeof destination;
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    if (recvmsg(session_->Descriptor(), &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0) return;
    bool fromIcmp = false;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
      const bool error = (header->cmsg_level == SOL_IP && header->cmsg_type == IP_RECVERR) ||
                         (header->cmsg_level == SOL_IPV6 && header->cmsg_type == IPV6_RECVERR);
      if (!error) continue;
      sock_extended_err extended{};
      std::memcpy(&extended, CMSG_DATA(header), sizeof extended);
      fromIcmp = extended.ee_origin == SO_EE_ORIGIN_ICMP ||
                 extended.ee_origin == SO_EE_ORIGIN_ICMP6 ||
                 extended.ee_origin == SO_EE_ORIGIN_LOCAL;
    }
    const auto address =
        PeerAddress::FromSockaddr(reinterpret_cast<const sockaddr*>(&destination),
                                  message.msg_namelen);
    if (!fromIcmp || !address) continue;
    const auto found = byAddress_.find(Key(*address));
    if (found == byAddress_.end()) continue;
    EndWait(slots_[found->second]);
    ++result_.unreachable;
  }
}

void RangeJob::ReportNewResponders() {
  if (!onResponder_) return;
  while (reported_ < result_.responders.size()) onResponder_(result_.responders[reported_++]);
}

void RangeJob::Complete() {
  session_.reset();
  if (completion_) {
    auto completion = std::move(completion_);
    completion(result_);
  }
}

int RangeJob::OnPdu(int operation, netsnmp_session*, int, netsnmp_pdu* pdu, void* magic) {
  auto* slot = static_cast<Slot*>(magic);
  return slot->job->HandlePdu(*slot, operation, pdu);
}

bool RangeJob::AcceptableAnswer(const Slot& slot, const netsnmp_pdu& pdu) const {
  const auto source = PduSource(pdu, request_.family);
  if (!source || !slot.waiting ||
      !slot.address.SameEndpoint(source->SocketAddress(), source->SocketAddressLength())) {
    return false;
  }
  if (request_.kind == DiscoveryKind::kV1Get) {
    return pdu.command == SNMP_MSG_RESPONSE && pdu.version == SNMP_VERSION_1 &&
           CommunityMatches(pdu, request_.community);
  }
  return pdu.command == SNMP_MSG_REPORT && pdu.version == SNMP_VERSION_3;
}

// 1 ends net-snmp's request: after the answer from its address. An answer from anywhere
// else leaves it waiting for the real one.
int RangeJob::HandlePdu(Slot& slot, int operation, netsnmp_pdu* pdu) {
  if (operation != NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE) return 1;
  if (finished_ || pdu == nullptr) return 0;
  if (request_.kind == DiscoveryKind::kV3Report && pdu->version == SNMP_VERSION_3) {
    // As the broadcast: net-snmp adopts the first engine ID it sees for the session;
    // forgetting it keeps every other engine's Report acceptable.
    netsnmp_session* session = session_->Session();
    std::free(session->securityEngineID);
    session->securityEngineID = nullptr;
    session->securityEngineIDLen = 0;
  }
  if (!AcceptableAnswer(slot, *pdu)) return 0;
  const auto source = PduSource(*pdu, request_.family);
  if (result_.responders.size() < request_.maxResponders) {
    result_.responders.push_back(Responder{
        *source, request_.kind == DiscoveryKind::kV3Report ? SecurityEngineId(*pdu) : ""});
  } else {
    result_.capped = true;
  }
  EndWait(slot);
  return 1;
}

}  // namespace ps::snmp::detail
