// Interfaces for the discovery broadcasts and multicasts (see broadcast_interfaces.h).
#include "snmp/broadcast_interfaces.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace ps::snmp {

namespace {

using InterfaceList = std::unique_ptr<ifaddrs, decltype(&freeifaddrs)>;

InterfaceList ListInterfaces() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) list = nullptr;
  return InterfaceList(list, &freeifaddrs);
}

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

namespace {

int PrefixLengthOf(const std::uint8_t* mask, std::size_t size) {
  int length = 0;
  for (std::size_t i = 0; i < size; ++i) length += __builtin_popcount(mask[i]);
  return length;
}

}  // namespace

std::vector<InterfaceAddress> InterfaceAddresses() {
  std::vector<InterfaceAddress> addresses;
  const InterfaceList list = ListInterfaces();
  for (const ifaddrs* entry = list.get(); entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_netmask == nullptr) continue;
    const int family = entry->ifa_addr->sa_family;
    if ((family != AF_INET && family != AF_INET6) || !Usable(*entry, family, 0)) continue;
    InterfaceAddress address;
    if (family == AF_INET) {
      const auto* sin = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
      const auto* mask = reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask);
      std::memcpy(address.bytes.data(), &sin->sin_addr, 4);
      address.prefixLength =
          PrefixLengthOf(reinterpret_cast<const std::uint8_t*>(&mask->sin_addr), 4);
    } else {
      const auto* sin6 = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr);
      const auto* mask = reinterpret_cast<const sockaddr_in6*>(entry->ifa_netmask);
      address.family = AddressFamily::kIPv6;
      std::memcpy(address.bytes.data(), &sin6->sin6_addr, 16);
      address.prefixLength =
          PrefixLengthOf(reinterpret_cast<const std::uint8_t*>(&mask->sin6_addr), 16);
    }
    addresses.push_back(address);
  }
  return addresses;
}

}  // namespace ps::snmp
