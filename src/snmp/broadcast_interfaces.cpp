// Interfaces for the discovery broadcasts and multicasts (see broadcast_interfaces.h).
#include "snmp/broadcast_interfaces.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <memory>

namespace ps::snmp {

namespace {

using InterfaceList = std::unique_ptr<ifaddrs, decltype(&freeifaddrs)>;

InterfaceList ListInterfaces() {
  ifaddrs* list = nullptr;
  // A failed getifaddrs becomes a null list, so the callers' loops run zero times and a failure
  // looks just like a host without suitable interfaces.
  if (getifaddrs(&list) != 0) list = nullptr;
  return InterfaceList(list, &freeifaddrs);
}

// getifaddrs can list an entry without an address, so the null test must come before the family is
// read. All bits of `required` have to be set, not just one of them.
bool Usable(const ifaddrs& entry, int family, unsigned required) {
  return entry.ifa_addr != nullptr && entry.ifa_addr->sa_family == family &&
         (entry.ifa_flags & IFF_UP) != 0 && (entry.ifa_flags & required) == required &&
         (entry.ifa_flags & IFF_LOOPBACK) == 0;
}

}  // namespace

std::vector<std::uint32_t> IPv6MulticastInterfaces() {
  std::vector<std::uint32_t> indexes;
  const InterfaceList list = ListInterfaces();
  for (const ifaddrs* entry = list.get(); entry != nullptr; entry = entry->ifa_next) {
    if (!Usable(*entry, AF_INET6, IFF_MULTICAST)) continue;
    const std::uint32_t index = if_nametoindex(entry->ifa_name);
    // getifaddrs gives one entry per address, so an interface with a link-local and a global IPv6
    // address turns up twice and would get two copies. Index 0 means the name no longer resolves
    // to an interface.
    if (index != 0 && std::find(indexes.begin(), indexes.end(), index) == indexes.end()) {
      indexes.push_back(index);
    }
  }
  return indexes;
}

std::vector<IPv4Interface> IPv4BroadcastInterfaces() {
  std::vector<IPv4Interface> interfaces;
  const InterfaceList list = ListInterfaces();
  for (const ifaddrs* entry = list.get(); entry != nullptr; entry = entry->ifa_next) {
    if (!Usable(*entry, AF_INET, IFF_BROADCAST)) continue;
    const std::uint32_t index = if_nametoindex(entry->ifa_name);
    const bool known = std::any_of(interfaces.begin(), interfaces.end(),
                                   [index](const IPv4Interface& i) { return i.index == index; });
    if (index == 0 || known) continue;
    interfaces.push_back({index, reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr});
  }
  return interfaces;
}

}  // namespace ps::snmp
