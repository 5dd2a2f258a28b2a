// The interfaces a link-local multicast goes out on: FF02::1 names no interface, so the IPv6
// discovery sends it once on each interface that is up, has IPv6 and can multicast.
#pragma once

#include <cstdint>
#include <vector>

namespace ps::snmp {

// Interface indexes in the order getifaddrs lists them, each once; loopback excluded.
std::vector<std::uint32_t> IPv6MulticastInterfaces();

}  // namespace ps::snmp
