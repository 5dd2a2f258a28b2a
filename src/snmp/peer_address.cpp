// Parsing and printing of peer addresses (see peer_address.h for the forms).
#include "snmp/peer_address.h"

#include <arpa/inet.h>
#include <net/if.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <span>

#include "platform/hex_text.h"

namespace ps::snmp {

namespace {

// The cast matters: a negative char would be undefined behaviour for isxdigit.
bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Empty text counts as no number, and signs and spaces are refused, so callers can hand the text
// straight to from_chars.
bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

// Accepts 1 to 65535. At most five digits means a value of at most 99999, so from_chars cannot
// overflow and its result needs no check. "00161" gives 161, while "0", "70000" and the
// six-character "000161" are refused.
std::optional<std::uint16_t> ParsePort(std::string_view text) {
  if (!AllDigits(text) || text.size() > 5) return std::nullopt;
  unsigned value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (value == 0 || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

// Splits "host/port" or "host:port" at the last separator of the given kind.
struct HostAndPort {
  std::string_view host;
  std::optional<std::string_view> port;
};

HostAndPort SplitAt(std::string_view text, char separator) {
  const auto at = text.rfind(separator);
  if (at == std::string_view::npos) return {text, std::nullopt};
  return {text.substr(0, at), text.substr(at + 1)};
}

// An interface given by name ("eth0") or by number ("3"); 0 when there is none such.
std::uint32_t ScopeIndex(std::string_view scope) {
  if (AllDigits(scope)) {
    unsigned value = 0;
    const auto [ptr, ec] = std::from_chars(scope.data(), scope.data() + scope.size(), value);
    // A number too large for 32 bits sets ec and becomes 0. Other numbers are returned without
    // asking whether such an interface exists.
    return ec == std::errc() && ptr == scope.data() + scope.size() ? value : 0;
  }
  // IF_NAMESIZE includes the terminating null, so a name of that length cannot exist.
  if (scope.empty() || scope.size() >= IF_NAMESIZE) return 0;
  // if_nametoindex needs a terminated string, which a string_view does not promise.
  const std::string name(scope);
  return if_nametoindex(name.c_str());
}

// Falls back to the number when the interface has no name any more. ScopeIndex reads either form.
std::string ScopeText(std::uint32_t scopeId) {
  char name[IF_NAMESIZE] = {};
  if (if_indextoname(scopeId, name) != nullptr) return name;
  return std::to_string(scopeId);
}

// Needs exactly two digits per byte and checks them all before writing, so `out` is untouched on
// failure and from_chars cannot fail. With count 2, "0A1B" gives 0x0A and 0x1B.
bool ParseHexBytes(std::string_view text, std::uint8_t* out, std::size_t count) {
  if (text.size() != count * 2 || !std::all_of(text.begin(), text.end(), IsHexDigit)) return false;
  for (std::size_t i = 0; i < count; ++i) {
    unsigned value = 0;
    std::from_chars(text.data() + 2 * i, text.data() + 2 * i + 2, value, 16);
    out[i] = static_cast<std::uint8_t>(value);
  }
  return true;
}

}  // namespace

// Writes all eight groups and never shortens zeros to "::", so an address has a single spelling.
// The bytes are already in network order and print as they lie.
std::string FullIPv6Text(const in6_addr& address) {
  std::string text;
  for (int group = 0; group < 8; ++group) {
    if (group > 0) text += ':';
    text += platform::HexText(std::span(address.s6_addr + 2 * group, 2));
  }
  return text;
}

// Tries IPX first, then IPv6, then IPv4. The order matters: an IPX address with one ':' would
// otherwise be taken for an IPv4 host and port. Only literal addresses are accepted, so parsing
// never waits for a name lookup.
std::optional<PeerAddress> PeerAddress::Parse(std::string_view text, std::uint16_t defaultPort) {
  PeerAddress peer;
  std::string_view host;
  std::optional<std::string_view> portText;

  // IPX: network and node (8 and 12 hexadecimal digits) joined by ':' or '-'.
  {
    const auto [ipxPart, socketText] = SplitAt(text, '/');
    // 8 network digits, one separator and 12 node digits make 21 characters, with the separator at
    // index 8 and the node from index 9.
    if (ipxPart.size() == 21 && (ipxPart[8] == ':' || ipxPart[8] == '-') &&
        ParseHexBytes(ipxPart.substr(0, 8), peer.ipxNetwork_.data(), 4) &&
        ParseHexBytes(ipxPart.substr(9), peer.ipxNode_.data(), 6)) {
      std::uint16_t socket = defaultPort;
      if (socketText) {
        const auto parsed = ParsePort(*socketText);
        // The text is already known to be IPX, so a bad socket number fails the whole parse
        // instead of trying the other forms.
        if (!parsed) return std::nullopt;
        socket = *parsed;
      }
      peer.family_ = AddressFamily::kIPX;
      peer.ipxSocket_ = socket;
      return peer;
    }
  }

  bool ipv6 = false;
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // For "[::1]/161" the bracket closes at index 4: the host is the 3 characters from index 1,
    // "::1", and the rest is "/161".
    host = text.substr(1, close - 1);
    const auto rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':' && rest.front() != '/') return std::nullopt;
      portText = rest.substr(1);
    }
    ipv6 = true;
  } else if (std::count(text.begin(), text.end(), ':') >= 2) {
    // Two or more colons without brackets mean a bare IPv6 address, where only '/' can introduce a
    // port. "::1:161" is therefore an address as a whole, while "::1/161" has port 161.
    const auto split = SplitAt(text, '/');
    host = split.host;
    portText = split.port;
    ipv6 = true;
  } else {
    const auto colon = SplitAt(text, ':');
    const auto slash = SplitAt(text, '/');
    if (colon.port && slash.port) return std::nullopt;
    const auto& split = colon.port ? colon : slash;
    host = split.host;
    portText = split.port;
  }

  std::uint16_t port = defaultPort;
  if (portText) {
    const auto parsed = ParsePort(*portText);
    if (!parsed) return std::nullopt;
    port = *parsed;
  }

  if (ipv6) {
    std::uint32_t scopeId = 0;
    // The scope has to be cut off before inet_pton, which does not accept it. A '%' with nothing
    // after it, an unknown name or number 0 fails the parse, rather than giving an address without
    // a scope.
    const auto percent = host.find('%');
    if (percent != std::string_view::npos) {
      scopeId = ScopeIndex(host.substr(percent + 1));
      if (scopeId == 0) return std::nullopt;
      host = host.substr(0, percent);
    }
    sockaddr_in6 sin6{};
    sin6.sin6_family = AF_INET6;
    sin6.sin6_port = htons(port);
    sin6.sin6_scope_id = scopeId;
    // inet_pton needs a terminated string, and `host` is a view into the middle of the text.
    const std::string hostText(host);
    if (host.empty() || inet_pton(AF_INET6, hostText.c_str(), &sin6.sin6_addr) != 1) {
      return std::nullopt;
    }
    peer.family_ = AddressFamily::kIPv6;
    std::memcpy(&peer.storage_, &sin6, sizeof sin6);
    return peer;
  }

  sockaddr_in sin{};
  sin.sin_family = AF_INET;
  sin.sin_port = htons(port);
  const std::string hostText(host);
  // inet_pton takes only four decimal parts, so host names and short forms such as "10.1" are
  // refused.
  if (host.empty() || inet_pton(AF_INET, hostText.c_str(), &sin.sin_addr) != 1) {
    return std::nullopt;
  }
  peer.family_ = AddressFamily::kIPv4;
  std::memcpy(&peer.storage_, &sin, sizeof sin);
  return peer;
}

// Copies just the structure of the family found, so `length` may be larger, as when a whole
// address union is passed. Too short a length or another family gives nullopt.
std::optional<PeerAddress> PeerAddress::FromSockaddr(const sockaddr* address, std::size_t length) {
  if (address == nullptr) return std::nullopt;
  PeerAddress peer;
  if (address->sa_family == AF_INET && length >= sizeof(sockaddr_in)) {
    peer.family_ = AddressFamily::kIPv4;
    std::memcpy(&peer.storage_, address, sizeof(sockaddr_in));
    return peer;
  }
  if (address->sa_family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
    peer.family_ = AddressFamily::kIPv6;
    std::memcpy(&peer.storage_, address, sizeof(sockaddr_in6));
    return peer;
  }
  return std::nullopt;
}

PeerAddress PeerAddress::Ipx(const IpxNetwork& network, const IpxNode& node, std::uint16_t socket) {
  PeerAddress peer;
  peer.family_ = AddressFamily::kIPX;
  peer.ipxNetwork_ = network;
  peer.ipxNode_ = node;
  peer.ipxSocket_ = socket;
  return peer;
}

// The socket structures hold the port in network order and ipxSocket_ in host order, so only the
// first two are converted.
std::uint16_t PeerAddress::port() const {
  switch (family_) {
    case AddressFamily::kIPv4:
      return ntohs(reinterpret_cast<const sockaddr_in*>(&storage_)->sin_port);
    case AddressFamily::kIPv6:
      return ntohs(reinterpret_cast<const sockaddr_in6*>(&storage_)->sin6_port);
    case AddressFamily::kIPX:
      return ipxSocket_;
  }
  return 0;
}

// Leaves this address unchanged; the IPv6 scope and the host are carried over.
PeerAddress PeerAddress::WithPort(std::uint16_t port) const {
  PeerAddress copy = *this;
  switch (family_) {
    case AddressFamily::kIPv4:
      reinterpret_cast<sockaddr_in*>(&copy.storage_)->sin_port = htons(port);
      break;
    case AddressFamily::kIPv6:
      reinterpret_cast<sockaddr_in6*>(&copy.storage_)->sin6_port = htons(port);
      break;
    case AddressFamily::kIPX:
      copy.ipxSocket_ = port;
      break;
  }
  return copy;
}

std::uint32_t PeerAddress::ScopeId() const {
  if (family_ != AddressFamily::kIPv6) return 0;
  return reinterpret_cast<const sockaddr_in6*>(&storage_)->sin6_scope_id;
}

std::string PeerAddress::HostText() const {
  switch (family_) {
    case AddressFamily::kIPv4: {
      char text[INET_ADDRSTRLEN] = {};
      inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&storage_)->sin_addr, text,
                sizeof text);
      return text;
    }
    case AddressFamily::kIPv6: {
      const auto* sin6 = reinterpret_cast<const sockaddr_in6*>(&storage_);
      std::string text = FullIPv6Text(sin6->sin6_addr);
      // Scope 0 means that no interface was given, so nothing is appended.
      if (sin6->sin6_scope_id != 0) text += "%" + ScopeText(sin6->sin6_scope_id);
      return text;
    }
    case AddressFamily::kIPX:
      return platform::HexText(ipxNetwork_) + ":" + platform::HexText(ipxNode_);
  }
  return {};
}

// Parse reads these forms back. IPv6 gets brackets to set its colons apart from the port, and IPX
// is joined by '-' here but by ':' in HostText.
std::string PeerAddress::PrintableText() const {
  const std::string port = std::to_string(this->port());
  switch (family_) {
    case AddressFamily::kIPv4:
      return HostText() + "/" + port;
    case AddressFamily::kIPv6:
      return "[" + HostText() + "]/" + port;
    case AddressFamily::kIPX:
      return platform::HexText(ipxNetwork_) + "-" + platform::HexText(ipxNode_) + "/" + port;
  }
  return {};
}

// Null for IPX, which has no sockaddr here; SocketAddressLength is 0 to match.
const sockaddr* PeerAddress::SocketAddress() const {
  return family_ == AddressFamily::kIPX ? nullptr : reinterpret_cast<const sockaddr*>(&storage_);
}

socklen_t PeerAddress::SocketAddressLength() const {
  switch (family_) {
    case AddressFamily::kIPv4:
      return sizeof(sockaddr_in);
    case AddressFamily::kIPv6:
      return sizeof(sockaddr_in6);
    case AddressFamily::kIPX:
      return 0;
  }
  return 0;
}

// Ports and addresses are compared in network order on both sides, so nothing is converted. An IPX
// peer never matches.
bool PeerAddress::SameEndpoint(const sockaddr* address, std::size_t length) const {
  if (address == nullptr) return false;
  if (family_ == AddressFamily::kIPv4) {
    if (address->sa_family != AF_INET || length < sizeof(sockaddr_in)) return false;
    const auto* mine = reinterpret_cast<const sockaddr_in*>(&storage_);
    const auto* theirs = reinterpret_cast<const sockaddr_in*>(address);
    return mine->sin_port == theirs->sin_port && mine->sin_addr.s_addr == theirs->sin_addr.s_addr;
  }
  if (family_ == AddressFamily::kIPv6) {
    if (address->sa_family != AF_INET6 || length < sizeof(sockaddr_in6)) return false;
    const auto* mine = reinterpret_cast<const sockaddr_in6*>(&storage_);
    const auto* theirs = reinterpret_cast<const sockaddr_in6*>(address);
    return mine->sin6_port == theirs->sin6_port &&
           std::memcmp(&mine->sin6_addr, &theirs->sin6_addr, sizeof(in6_addr)) == 0 &&
           (mine->sin6_scope_id == 0 || theirs->sin6_scope_id == 0 ||
            mine->sin6_scope_id == theirs->sin6_scope_id);
  }
  return false;
}

bool operator==(const PeerAddress& a, const PeerAddress& b) {
  if (a.family_ != b.family_) return false;
  if (a.family_ == AddressFamily::kIPX) {
    return a.ipxNetwork_ == b.ipxNetwork_ && a.ipxNode_ == b.ipxNode_ &&
           a.ipxSocket_ == b.ipxSocket_;
  }
  // The scopes must also be equal here. With the loose rule of SameEndpoint alone, scope 0 would
  // equal both 2 and 3 although those two differ, and equality would not be transitive.
  return a.SameEndpoint(b.SocketAddress(), b.SocketAddressLength()) && a.ScopeId() == b.ScopeId();
}

}  // namespace ps::snmp
