// What the discovery learns about the computer's own network before it searches: the host
// name and the IPv4 addresses it resolves to (gethostname / gethostbyname), the IPv6 address
// list of the interfaces (SIO_ADDRESS_LIST_QUERY), numeric address texts (getnameinfo) and the
// IPv4 interface list with flags and netmasks (SIO_GET_INTERFACE_LIST), and the names of the
// interfaces (if_nameindex), and the networks of the interfaces that are up (getifaddrs).
//
// NetworkInfo is the interface; SystemNetworkInfo() is the Linux backend over gethostname,
// getaddrinfo, getifaddrs and if_nameindex (network_info_linux.cpp). Tests hand the discovery a
// fake to show cases a real namespace cannot (say, 25 interfaces with chosen masks).
#pragma once

#include <netinet/in.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32_types.h"

namespace ps::platform {

// An IPv4 address as four bytes in network order (first octet first).
using IPv4Bytes = std::array<std::uint8_t, 4>;

// Interface flags with their Winsock values (ws2ipdef.h), whatever the kernel's own values.
inline constexpr DWORD IFF_UP = 0x1;
inline constexpr DWORD IFF_BROADCAST = 0x2;
inline constexpr DWORD IFF_LOOPBACK = 0x4;
inline constexpr DWORD IFF_POINTTOPOINT = 0x8;
inline constexpr DWORD IFF_MULTICAST = 0x10;

// One IPv4 record of the interface list: an interface address with its flags, broadcast
// address and netmask. An interface with several IPv4 addresses gives one record each.
struct InterfaceRecord {
  DWORD flags = 0;  // the IFF_* values above
  IPv4Bytes address{};
  IPv4Bytes broadcast{};
  IPv4Bytes netmask{};
};

// A network interface of the computer: its name ("eth0") and its index (if_nametoindex).
struct NamedInterface {
  unsigned index = 0;
  std::string name;
};

// An address of an interface that is up, with its prefix length (from its netmask): what
// tells the networks a broadcast or multicast reaches from those beyond them.
struct InterfaceNetwork {
  bool ipv6 = false;
  std::array<std::uint8_t, 16> bytes{};  // network order; IPv4 in the first 4
  int prefixLength = 0;
};

class NetworkInfo {
 public:
  virtual ~NetworkInfo() = default;

  // The probe of the inspection: true when an IPv4 datagram socket can be opened (and is
  // closed again at once).
  virtual bool CanOpenIPv4DatagramSocket() = 0;

  // gethostname: the computer's host name, or nullopt when it cannot be read.
  virtual std::optional<std::string> HostName() = 0;

  // gethostbyname for IPv4: the addresses the name resolves to, in the resolver's order;
  // empty when the name does not resolve. For the computer's own host name the answer is what
  // Windows gives for it: when the resolver knows the name only as a loopback address (Debian
  // maps the host name to 127.0.1.1), the non-loopback interface addresses come first.
  virtual std::vector<IPv4Bytes> HostAddressesIPv4(const std::string& hostName) = 0;

  // SIO_ADDRESS_LIST_QUERY on an IPv6 socket: every IPv6 address of the computer's interfaces
  // (link-local ones with their interface in sin6_scope_id), in interface order. Empty when
  // the list cannot be had.
  virtual std::vector<sockaddr_in6> IPv6AddressList() = 0;

  // SIO_GET_INTERFACE_LIST on an IPv4 socket: at most maxRecords records in interface order,
  // loopback included; nullopt when the list cannot be had.
  virtual std::optional<std::vector<InterfaceRecord>> InterfaceList(std::size_t maxRecords) = 0;

  // if_nameindex: every network interface, with or without an address, in index order; what
  // the zone of a link-local address ("%eth0") may name. Empty when the list cannot be had.
  virtual std::vector<NamedInterface> InterfaceNames() = 0;

  // getifaddrs: every IPv4 and IPv6 address of the interfaces that are up, loopback
  // excluded, in interface order. Empty when the list cannot be had.
  virtual std::vector<InterfaceNetwork> InterfaceNetworks() = 0;
};

// The backend of this computer. Lives for the whole process.
NetworkInfo& SystemNetworkInfo();

// getnameinfo with NI_NUMERICHOST: "2001:db8::5", "fe80::1%eth0" (scope as the interface's
// name), "::ffff:1.2.3.4". Empty when the address cannot be turned into text.
std::string NumericHostText(const sockaddr_in6& address);

// "%d.%d.%d.%d" of the four bytes, each as an unsigned decimal.
std::string DottedText(const IPv4Bytes& address);

}  // namespace ps::platform
