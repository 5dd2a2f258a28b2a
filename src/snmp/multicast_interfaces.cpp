// Interfaces for the IPv6 link-local multicast (see multicast_interfaces.h).
#include "snmp/multicast_interfaces.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>

namespace ps::snmp {

std::vector<std::uint32_t> IPv6MulticastInterfaces() {
  std::vector<std::uint32_t> indexes;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return indexes;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    // An interface without an address has a null ifa_addr, so that test must come before the
    // family is read.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET6) continue;
    const unsigned flags = entry->ifa_flags;
    if ((flags & IFF_UP) == 0 || (flags & IFF_MULTICAST) == 0 || (flags & IFF_LOOPBACK) != 0) {
      continue;
    }
    const std::uint32_t index = if_nametoindex(entry->ifa_name);
    // getifaddrs lists one entry per address, so an interface with two IPv6 addresses turns up
    // twice. Index 0 means the name no longer resolves, as when the interface went away after the
    // listing.
    if (index != 0 && std::find(indexes.begin(), indexes.end(), index) == indexes.end()) {
      indexes.push_back(index);
    }
  }
  freeifaddrs(list);
  return indexes;
}

}  // namespace ps::snmp
