// The interfaces a discovery goes out on. FF02::1 names no interface, so the IPv6 discovery
// sends it once on each interface that is up, has IPv6 and can multicast. The IPv4 limited
// broadcast 255.255.255.255 goes, on Linux, only where the routing table sends it (and
// nowhere when there is no default route), so it too is sent once on each interface that is
// up, can broadcast and has an IPv4 address.
#pragma once

#include <netinet/in.h>

#include <array>
#include <cstdint>
#include <vector>

#include "snmp/peer_address.h"

namespace ps::snmp {

// Interface indexes in the order getifaddrs lists them, each once; loopback excluded.
std::vector<std::uint32_t> IPv6MulticastInterfaces();

struct IPv4Interface {
  std::uint32_t index = 0;
  in_addr address{};  // the interface's first IPv4 address: the broadcast's source
};

// In getifaddrs order, each interface once; loopback excluded.
std::vector<IPv4Interface> IPv4BroadcastInterfaces();

// One address of an interface that is up, with its prefix length: what a search needs to tell
// the networks a broadcast reaches from those it does not.
struct InterfaceAddress {
  AddressFamily family = AddressFamily::kIPv4;  // kIPv4 or kIPv6
  std::array<std::uint8_t, 16> bytes{};         // network order; IPv4 in the first 4
  int prefixLength = 0;
};

// Every IPv4 and IPv6 address of the interfaces that are up, in getifaddrs order; loopback
// excluded.
std::vector<InterfaceAddress> InterfaceAddresses();

}  // namespace ps::snmp
