// A net-snmp session on its own UDP socket, opened from a socket address (no name lookups,
// no peer-name parsing), and the PDU helpers of the request loop's jobs.
#include "snmp/net_snmp_session.h"

#include <poll.h>
#include <sys/socket.h>

#include <cstring>

#include "snmp/ipx_transport.h"
#include "snmp/net_snmp_library.h"
#include "snmp/usm_key_cache.h"

namespace ps::snmp::detail {

namespace {

// Room for hundreds of answers that arrive within a millisecond: the kernel charges each
// datagram well over its size, and the default buffer (about 200 KiB) drops answers of a
// busy subnet.
constexpr int kBroadcastReceiveBuffer = 8 * 1024 * 1024;

// Best effort: both results may be ignored, since a smaller buffer only means that more answers of
// a large burst can be dropped.
void EnlargeReceiveBuffer(int descriptor) {
  int size = kBroadcastReceiveBuffer;
  // SO_RCVBUFFORCE passes net.core.rmem_max when privileged; otherwise take what is allowed.
  if (setsockopt(descriptor, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0) {
    setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  }
}

// Not for IPX peers, whose SocketAddress() is null. The zeroed endpoint keeps the bytes beyond the
// copied sockaddr defined.
netsnmp_ep EndpointOf(const PeerAddress& peer) {
  netsnmp_ep ep{};
  std::memcpy(&ep.a, peer.SocketAddress(), peer.SocketAddressLength());
  return ep;
}

netsnmp_ep AnyLocalEndpoint(AddressFamily family, std::uint16_t port) {
  netsnmp_ep ep{};
  if (family == AddressFamily::kIPv6) {
    ep.a.sin6.sin6_family = AF_INET6;
    ep.a.sin6.sin6_addr = in6addr_any;
    ep.a.sin6.sin6_port = htons(port);
  } else {
    ep.a.sin.sin_family = AF_INET;
    ep.a.sin.sin_addr.s_addr = htonl(INADDR_ANY);
    ep.a.sin.sin_port = htons(port);
  }
  return ep;
}

// The source endpoint is passed on only for a nonzero port; with null the system picks the local
// port. The 0 argument asks for a client transport to the remote address rather than a listening
// one.
netsnmp_transport* OpenTransport(const PeerAddress& peer, std::uint16_t localPort) {
  const netsnmp_ep remote = EndpointOf(peer);
  const netsnmp_ep local = AnyLocalEndpoint(peer.family(), localPort);
  const netsnmp_ep* source = localPort != 0 ? &local : nullptr;
  if (peer.family() == AddressFamily::kIPv6) {
    return netsnmp_udp6_transport_with_source(&remote, 0, source);
  }
  return netsnmp_udp_transport_with_source(&remote, 0, source);
}

// Points into net-snmp's static OID arrays, so nothing here is owned or freed.
struct ProtocolOid {
  const oid* subIds;
  std::size_t length;
};

// OID_LENGTH divides array sizes, so it must be applied to the array itself here; on the subIds
// pointer it would give a wrong length.
ProtocolOid AuthProtocolOid(AuthProtocol protocol) {
  switch (protocol) {
    case AuthProtocol::kMd5:
      return {usmHMACMD5AuthProtocol, OID_LENGTH(usmHMACMD5AuthProtocol)};
    case AuthProtocol::kSha:
      return {usmHMACSHA1AuthProtocol, OID_LENGTH(usmHMACSHA1AuthProtocol)};
    case AuthProtocol::kNone:
      break;
  }
  return {usmNoAuthProtocol, OID_LENGTH(usmNoAuthProtocol)};
}

ProtocolOid PrivProtocolOid(PrivProtocol protocol) {
  switch (protocol) {
    case PrivProtocol::kDes:
      return {usmDESPrivProtocol, OID_LENGTH(usmDESPrivProtocol)};
    case PrivProtocol::kAes128:
      return {usmAESPrivProtocol, OID_LENGTH(usmAESPrivProtocol)};
    case PrivProtocol::kNone:
      break;
  }
  return {usmNoPrivProtocol, OID_LENGTH(usmNoPrivProtocol)};
}

// Computes the key Ku from the pass phrase, before it is tied to an agent's engine. keyLength
// works both ways: the caller sets it to the room in `key`, and it returns as the length used.
// generate_Ku refuses pass phrases shorter than 8 characters, which Open then reports as bad
// credentials.
bool DeriveKey(UsmKeyCache* keys, const ProtocolOid& hash, const std::string& passPhrase,
               u_char* key, std::size_t* keyLength) {
  if (keys != nullptr) return keys->Derive(hash.subIds, hash.length, passPhrase, key, keyLength);
  return generate_Ku(hash.subIds, hash.length, reinterpret_cast<const u_char*>(passPhrase.data()),
                     passPhrase.size(), key, keyLength) == SNMPERR_SUCCESS;
}

// Fills the USM part of a session from the credentials. The pointers stay valid while the
// credentials live; snmp_sess_add copies what it keeps.
bool ApplyUsm(netsnmp_session& session, const UsmCredentials& usm, UsmKeyCache* keys) {
  session.securityModel = SNMP_SEC_MODEL_USM;
  session.securityName = const_cast<char*>(usm.securityName.c_str());
  session.securityNameLen = usm.securityName.size();
  // An empty context name leaves the session's field as snmp_sess_init set it.
  if (!usm.contextName.empty()) {
    session.contextName = const_cast<char*>(usm.contextName.c_str());
    session.contextNameLen = usm.contextName.size();
  }
  // Without authentication the security name is all that is needed, so that case returns at once.
  // The other two go on to the keys.
  switch (usm.level) {
    case SecurityLevel::kNoAuthNoPriv:
      session.securityLevel = SNMP_SEC_LEVEL_NOAUTH;
      return true;
    case SecurityLevel::kAuthNoPriv:
      session.securityLevel = SNMP_SEC_LEVEL_AUTHNOPRIV;
      break;
    case SecurityLevel::kAuthPriv:
      session.securityLevel = SNMP_SEC_LEVEL_AUTHPRIV;
      break;
  }
  // A level that asks for authentication but names no protocol is refused here, not lowered to an
  // unauthenticated session.
  if (usm.auth == AuthProtocol::kNone) return false;
  const ProtocolOid auth = AuthProtocolOid(usm.auth);
  session.securityAuthProto = const_cast<oid*>(auth.subIds);
  session.securityAuthProtoLen = auth.length;
  // Capacity of the key buffer; DeriveKey replaces it with the real length, so it must be set
  // before the call.
  session.securityAuthKeyLen = USM_AUTH_KU_LEN;
  if (!DeriveKey(keys, auth, usm.authPassword, session.securityAuthKey,
                 &session.securityAuthKeyLen)) {
    return false;
  }
  if (usm.level != SecurityLevel::kAuthPriv) return true;
  if (usm.priv == PrivProtocol::kNone) return false;
  const ProtocolOid priv = PrivProtocolOid(usm.priv);
  session.securityPrivProto = const_cast<oid*>(priv.subIds);
  session.securityPrivProtoLen = priv.length;
  // Again the capacity first, as for the authentication key.
  session.securityPrivKeyLen = USM_PRIV_KU_LEN;
  // USM derives the privacy key with the authentication protocol's hash.
  return DeriveKey(keys, auth, usm.privPassword, session.securityPrivKey,
                   &session.securityPrivKeyLen);
}

long NetSnmpVersion(Version version) {
  switch (version) {
    case Version::kV1:
      return SNMP_VERSION_1;
    case Version::kV2c:
      return SNMP_VERSION_2c;
    case Version::kV3:
      return SNMP_VERSION_3;
  }
  // Reached only by a value outside the enumeration.
  return SNMP_VERSION_1;
}

}  // namespace

// Fills a local netsnmp_session, opens the transport, sets the socket options and then lets
// snmp_sess_add build the session that is kept. Credentials are checked before the transport is
// opened, so bad ones cost no socket. `failure` is written only when null is returned.
std::unique_ptr<NetSnmpSession> NetSnmpSession::Open(const PeerAddress& peer,
                                                     const SessionSettings& settings,
                                                     Status* failure) {
  // Must come before the first net-snmp call below, so that the library's settings are in place
  // when the session is set up.
  EnsureNetSnmpStarted();
  IpxTransportProvider* ipx = InstalledIpxTransport();
  if (peer.family() == AddressFamily::kIPX && ipx == nullptr) {
    *failure = Status::kBadAddress;
    return nullptr;
  }

  netsnmp_session session;
  // Sets net-snmp's defaults in every field, so it has to run before the assignments that follow.
  snmp_sess_init(&session);
  session.version = NetSnmpVersion(settings.version);
  session.retries = settings.retries;
  // net-snmp counts this in microseconds, as attemptTimeout does: the default 1500000 is 1.5
  // seconds per attempt.
  session.timeout = static_cast<long>(settings.attemptTimeout.count());
  session.callback = nullptr;
  if (settings.version == Version::kV3) {
    // The engine discovery is ours, asynchronous; net-snmp's own would block.
    session.flags |= SNMP_FLAGS_DONT_PROBE;
    // Null credentials are valid for version 3: the engine discovery runs before any user can be
    // authenticated, with the empty user and no security.
    if (settings.usm != nullptr) {
      if (!ApplyUsm(session, *settings.usm, settings.keys)) {
        *failure = Status::kBadCredentials;
        return nullptr;
      }
    } else {
      session.securityModel = SNMP_SEC_MODEL_USM;
      session.securityLevel = SNMP_SEC_LEVEL_NOAUTH;
      session.securityName = const_cast<char*>("");
      session.securityNameLen = 0;
    }
  } else {
    // Borrowed from `settings`, which outlives the snmp_sess_add call that copies it. The explicit
    // length means the text needs no terminator.
    session.community = reinterpret_cast<u_char*>(const_cast<char*>(settings.community.c_str()));
    session.community_len = settings.community.size();
  }

  netsnmp_transport* transport = nullptr;
  if (peer.family() == AddressFamily::kIPX) {
    transport = ipx->OpenTransport(peer);
  } else {
    transport = OpenTransport(peer, settings.localPort);
    // The wanted port may be taken by another socket. A second try with port 0 gives up the fixed
    // port rather than the request, so a caller that needs the real port must ask LocalPort().
    if (transport == nullptr && settings.localPort != 0) transport = OpenTransport(peer, 0);
  }
  if (transport == nullptr) {
    *failure = Status::kSendFailed;
    return nullptr;
  }
  // Read now because the transport belongs to net-snmp after snmp_sess_add and must not be touched
  // here again.
  const int descriptor = transport->sock;
  // Without SO_BROADCAST the kernel refuses to send to an IPv4 broadcast address. The buffer is
  // enlarged before the first datagram goes out, so it is ready for the first answers.
  if (settings.broadcast) {
    const int on = 1;
    setsockopt(descriptor, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    EnlargeReceiveBuffer(descriptor);
  }

  // snmp_sess_add owns the transport from here on, also when it fails.
  void* handle = snmp_sess_add(&session, transport, nullptr, nullptr);
  if (handle == nullptr) {
    *failure = Status::kSendFailed;
    return nullptr;
  }
  // snmp_sess_add clears the flag once the session is open, and the first SNMPv3 send would
  // then probe the engine synchronously, blocking the loop: set it again for good.
  if (settings.version == Version::kV3) snmp_sess_session(handle)->flags |= SNMP_FLAGS_DONT_PROBE;
  // The constructor is private, which rules out std::make_unique.
  return std::unique_ptr<NetSnmpSession>(new NetSnmpSession(handle, descriptor));
}

NetSnmpSession::NetSnmpSession(void* handle, int descriptor)
    : handle_(handle), descriptor_(descriptor) {
  // A plain fd_set ends at FD_SETSIZE, usually 1024. This set is sized by the descriptor instead:
  // descriptor 1500 needs 1501 bits, numbered 0 to 1500.
  netsnmp_large_fd_set_init(&fdSet_, descriptor + 1);
}

NetSnmpSession::~NetSnmpSession() {
  // Closes the socket together with the session, so descriptor_ must not be closed separately.
  snmp_sess_close(handle_);
  netsnmp_large_fd_set_cleanup(&fdSet_);
}

netsnmp_session* NetSnmpSession::Session() const { return snmp_sess_session(handle_); }

// Asks the kernel, so it also finds an ephemeral port. Returns 0 when the socket has no readable
// address or one that is neither IPv4 nor IPv6.
std::uint16_t NetSnmpSession::LocalPort() const {
  sockaddr_storage local{};
  socklen_t length = sizeof local;
  if (getsockname(descriptor_, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
  const auto address = PeerAddress::FromSockaddr(reinterpret_cast<sockaddr*>(&local), length);
  return address ? address->port() : 0;
}

bool NetSnmpSession::Send(netsnmp_pdu* pdu, PduCallback callback, void* magic) {
  // A result of 0 means failure, and net-snmp then leaves the PDU with the caller. Freeing it here
  // lets callers treat the PDU as gone after Send, whatever the result.
  if (snmp_sess_async_send(handle_, pdu, callback, magic) == 0) {
    snmp_free_pdu(pdu);
    return false;
  }
  return true;
}

// Changes the copy that net-snmp keeps; the structure Open filled was a local one.
void NetSnmpSession::SetAttemptTimeout(std::chrono::microseconds timeout) {
  Session()->timeout = static_cast<long>(timeout.count());
}

std::optional<Clock::time_point> NetSnmpSession::NextTimeout(Clock::time_point now) const {
  int descriptors = 0;
  // Going in, 1 says that no time limit is set yet. net-snmp clears it when a request is pending
  // and stores the remaining time in `timeout`: 1 second and 500000 microseconds give now plus 1.5
  // seconds.
  int block = 1;
  timeval timeout{0, 0};
  // fdSet_ is scratch space shared with ReadWaiting. Both empty it before use, and its contents
  // carry no meaning between calls; here only the timeout matters.
  NETSNMP_LARGE_FD_ZERO(&fdSet_);
  snmp_sess_select_info2(handle_, &descriptors, &fdSet_, &timeout, &block);
  if (block != 0) return std::nullopt;
  return now + std::chrono::seconds(timeout.tv_sec) + std::chrono::microseconds(timeout.tv_usec);
}

void NetSnmpSession::HandleTimeouts() { snmp_sess_timeout(handle_); }

// Asks poll with a zero timeout before each read, as a read on an empty socket could block the
// loop. The limit bounds the time one busy socket can take; datagrams beyond it stay queued for a
// later call.
int NetSnmpSession::ReadWaiting(int maxDatagrams) {
  int read = 0;
  while (read < maxDatagrams) {
    pollfd waiting{descriptor_, POLLIN, 0};
    // POLLERR counts as readable because reading also collects a pending socket error, which poll
    // would otherwise keep reporting.
    if (poll(&waiting, 1, 0) <= 0 || (waiting.revents & (POLLIN | POLLERR)) == 0) break;
    NETSNMP_LARGE_FD_ZERO(&fdSet_);
    // net-snmp reads a session only if its descriptor is in the set, so the set is rebuilt for
    // each datagram.
    netsnmp_large_fd_setfd(descriptor_, &fdSet_);
    snmp_sess_read2(handle_, &fdSet_);
    ++read;
  }
  return read;
}

std::optional<PeerAddress> PduSource(const netsnmp_pdu& pdu, AddressFamily family) {
  if (pdu.transport_data == nullptr || pdu.transport_data_length <= 0) return std::nullopt;
  if (family == AddressFamily::kIPX) {
    IpxTransportProvider* ipx = InstalledIpxTransport();
    // The provider can have been removed since the session was opened.
    if (ipx == nullptr) return std::nullopt;
    return ipx->SourceOf(pdu.transport_data, pdu.transport_data_length);
  }
  const auto length = static_cast<std::size_t>(pdu.transport_data_length);
  // UDP over IPv4 and IPv6 record an address pair (remote first); older builds a bare address.
  if (length == sizeof(netsnmp_indexed_addr_pair) || length == sizeof(netsnmp_addr_pair)) {
    // One cast serves both lengths, as only the remote address at the start is used. The size
    // passed on is that of the whole address union, so FromSockaddr decides by the family stored
    // in it.
    const auto* pair = static_cast<const netsnmp_addr_pair*>(pdu.transport_data);
    return PeerAddress::FromSockaddr(&pair->remote_addr.sa, sizeof pair->remote_addr);
  }
  return PeerAddress::FromSockaddr(static_cast<const sockaddr*>(pdu.transport_data), length);
}

// Lengths are compared first, so memcmp stays within both buffers. Two empty communities match
// without looking at the pointer, which may be null then.
bool CommunityMatches(const netsnmp_pdu& pdu, const std::string& community) {
  if (pdu.community_len != community.size()) return false;
  return community.empty() || (pdu.community != nullptr &&
                               std::memcmp(pdu.community, community.data(), community.size()) == 0);
}

// The ID is binary and can contain zero bytes, hence the explicit length. An empty string means
// that the message carried none.
std::string SecurityEngineId(const netsnmp_pdu& pdu) {
  if (pdu.securityEngineID == nullptr || pdu.securityEngineIDLen == 0) return {};
  return std::string(reinterpret_cast<const char*>(pdu.securityEngineID), pdu.securityEngineIDLen);
}

// Bindings keep the order of `oids`. The caller owns the PDU until it is passed to Send.
netsnmp_pdu* NewRequestPdu(Operation operation, const std::vector<OidSubIds>& oids) {
  netsnmp_pdu* pdu =
      snmp_pdu_create(operation == Operation::kGetNext ? SNMP_MSG_GETNEXT : SNMP_MSG_GET);
  for (const auto& subIds : oids) {
    // net-snmp's oid type can be wider than the 32-bit sub-identifiers, so they are converted one
    // by one instead of casting the array. The temporary may go after the call, which copies the
    // name.
    std::vector<oid> name(subIds.begin(), subIds.end());
    snmp_add_null_var(pdu, name.data(), name.size());
  }
  return pdu;
}

namespace {

// The discovery request names the empty user (not the request's own, whom the agent's Report
// would not authenticate against yet), and net-snmp reads that Report only when its user list
// has an empty user without keys. One such entry serves every discovery.
void EnsureEmptyUsmUser() {
  // The static initialiser runs once even when several threads arrive together; later calls do
  // nothing.
  static const bool added = [] {
    // An entry that is already in the list is reused, so no duplicate is added.
    if (usm_get_user(nullptr, 0, const_cast<char*>("")) != nullptr) return true;
    usmUser* user = usm_create_user();
    if (user == nullptr) return false;
    // The names must come from malloc, because net-snmp releases a user's strings with free.
    user->name = strdup("");
    user->secName = strdup("");
    usm_add_user(user);
    return true;
  }();
  (void)added;
}

}  // namespace

// The empty user is added before the PDU is built, so it is in place by the time an agent's Report
// can arrive.
netsnmp_pdu* NewEngineProbePdu() {
  EnsureEmptyUsmUser();
  netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GET);
  pdu->version = SNMP_VERSION_3;
  pdu->securityModel = SNMP_SEC_MODEL_USM;
  pdu->securityLevel = SNMP_SEC_LEVEL_NOAUTH;
  // A name of length 0 that is not null is kept as it is; a null one becomes the session's.
  pdu->securityName = strdup("");
  pdu->securityNameLen = 0;
  return pdu;
}

// Bindings are converted for error responses too. errorIndex is passed on unchanged; SNMP counts
// it from 1, so 2 refers to varbinds[1].
Response ResponseFromPdu(const netsnmp_pdu& pdu) {
  Response response;
  response.errorStatus = pdu.errstat;
  response.errorIndex = pdu.errindex;
  response.status = pdu.errstat == SNMP_ERR_NOERROR ? Status::kOk : Status::kErrorStatus;
  for (const netsnmp_variable_list* binding = pdu.variables; binding != nullptr;
       binding = binding->next_variable) {
    VarBind varbind;
    OidSubIds name;
    // A null name yields an empty OID. The cast loses nothing for valid SNMP, whose
    // sub-identifiers fit in 32 bits.
    for (std::size_t i = 0; i < binding->name_length && binding->name != nullptr; ++i) {
      name.push_back(static_cast<std::uint32_t>(binding->name[i]));
    }
    varbind.oid = OidText(name);
    varbind.type = binding->type;
    varbind.text = ValueText(*binding);
    response.varbinds.push_back(std::move(varbind));
  }
  return response;
}

}  // namespace ps::snmp::detail
