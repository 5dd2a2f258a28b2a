// The address of an SNMP peer and its texts: a UDP endpoint over IPv4 or IPv6 (a link-local
// IPv6 address keeps its interface, as "fe80::1%eth0"), or an IPX socket address.
//
// Texts read: "198.51.100.11", "198.51.100.11:161", "198.51.100.11/161"; IPv6 bare
// ("2001:db8::11", full or compressed, with or without "%scope"), bare with "/port"
// ("FF02::1/161"), or in brackets with ":port" or "/port"; IPX "NNNNNNNN:HHHHHHHHHHHH" or with
// "-", optionally followed by "/socket". Only numeric addresses are read: a host name is no
// address here (resolving it would block the one thread the library runs on).
//
// Texts written: the discovery's printable form, which the later steps of a search turn back
// into an address: "198.51.100.11/161", "[2001:0db8:0051:0000:0000:0000:0000:0011]/161",
// "[fe80:0000:0000:0000:1808:f7ff:fed8:a3e5%eth0]/161", "00000000-ffffffffffff/36879".
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ps::snmp {

enum class AddressFamily { kIPv4, kIPv6, kIPX };

using IpxNetwork = std::array<std::uint8_t, 4>;
using IpxNode = std::array<std::uint8_t, 6>;

inline constexpr std::uint16_t kSnmpPort = 161;

class PeerAddress {
 public:
  // 0.0.0.0 port 0, which reaches nothing, until an address is assigned.
  PeerAddress() { storage_.ss_family = AF_INET; }

  // nullopt when the text is none of the forms above, names an unknown interface as its scope
  // or gives a port outside 1..65535. defaultPort applies when the text names none.
  static std::optional<PeerAddress> Parse(std::string_view text,
                                          std::uint16_t defaultPort = kSnmpPort);
  // From a socket address of family AF_INET or AF_INET6 (the port is taken from it); nullopt
  // for anything else or a length too short for the family.
  static std::optional<PeerAddress> FromSockaddr(const sockaddr* address, std::size_t length);
  static PeerAddress Ipx(const IpxNetwork& network, const IpxNode& node, std::uint16_t socket);

  AddressFamily family() const { return family_; }
  // The UDP port, or the IPX socket number.
  std::uint16_t port() const;
  PeerAddress WithPort(std::uint16_t port) const;

  // The address without port: dotted IPv4; IPv6 in full form (eight four-digit lower-case
  // groups) with "%scope" when it has one; IPX as network ":" node in hexadecimal.
  std::string HostText() const;
  // The discovery's printable text (see the file comment).
  std::string PrintableText() const;

  // The socket address of a UDP peer; null for IPX.
  const sockaddr* SocketAddress() const;
  socklen_t SocketAddressLength() const;
  // The interface index of a scoped IPv6 address, else 0.
  std::uint32_t ScopeId() const;

  // True when the socket address names this endpoint: same family, address, port and, for
  // IPv6, scope (a reply without a scope matches a peer without one).
  bool SameEndpoint(const sockaddr* address, std::size_t length) const;
  const IpxNetwork& ipxNetwork() const { return ipxNetwork_; }
  const IpxNode& ipxNode() const { return ipxNode_; }

  friend bool operator==(const PeerAddress& a, const PeerAddress& b);

 private:
  AddressFamily family_ = AddressFamily::kIPv4;
  sockaddr_storage storage_{};
  IpxNetwork ipxNetwork_{};
  IpxNode ipxNode_{};
  std::uint16_t ipxSocket_ = 0;
};

// "2001:0db8:0051:0000:0000:0000:0000:0011": the full form of an IPv6 address.
std::string FullIPv6Text(const in6_addr& address);

}  // namespace ps::snmp
