// The interfaces a discovery goes out on. FF02::1 names no interface, so the IPv6 discovery
// sends it once on each interface that is up, has IPv6 and can multicast. The IPv4 limited
// broadcast 255.255.255.255 goes, on Linux, only where the routing table sends it (and
// nowhere when there is no default route), so it too is sent once on each interface that is
// up, can broadcast and has an IPv4 address.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <vector>

namespace ps::snmp {

// Interface indexes in the order getifaddrs lists them, each once; loopback excluded.
std::vector<std::uint32_t> IPv6MulticastInterfaces();

struct IPv4Interface {
  std::uint32_t index = 0;
  in_addr address{};  // the interface's first IPv4 address: the broadcast's source
};

// In getifaddrs order, each interface once; loopback excluded.
std::vector<IPv4Interface> IPv4BroadcastInterfaces();

}  // namespace ps::snmp
