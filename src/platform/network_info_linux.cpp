// The Linux backend of NetworkInfo: gethostname, getaddrinfo, getifaddrs and if_nameindex.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/ascii_case.h"
#include "platform/network_info.h"

namespace ps::platform {
namespace {

// The entries and the addresses they point to belong to the list as a whole, so anything kept past
// the owner's lifetime must be copied out first.
struct IfAddrsFreer {
  void operator()(ifaddrs* list) const { freeifaddrs(list); }
};
using UniqueIfAddrs = std::unique_ptr<ifaddrs, IfAddrsFreer>;

// The word struct is required wherever this type is named, because the function if_nameindex has
// the same name and hides it.
struct NameIndexFreer {
  void operator()(struct if_nameindex* list) const { if_freenameindex(list); }
};
using UniqueNameIndex = std::unique_ptr<struct if_nameindex, NameIndexFreer>;

struct AddrInfoFreer {
  void operator()(addrinfo* list) const { freeaddrinfo(list); }
};
using UniqueAddrInfo = std::unique_ptr<addrinfo, AddrInfoFreer>;

// A null result can be walked like an empty list: the loops over list.get() simply do not run.
// Only AllIPv4Records turns it into a distinct answer.
UniqueIfAddrs InterfaceAddresses() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return nullptr;
  return UniqueIfAddrs(list);
}

// A null address or one of another family gives 0.0.0.0. sin_addr is already in network order, so
// the plain copy puts the first octet in bytes[0].
IPv4Bytes BytesOf(const sockaddr* address) {
  IPv4Bytes bytes{};
  if (address != nullptr && address->sa_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(address);
    std::memcpy(bytes.data(), &in->sin_addr, 4);
  }
  return bytes;
}

bool IsLoopback(const IPv4Bytes& address) { return address[0] == 127; }

// The kernel's interface flags in Winsock's values.
DWORD WinsockFlags(unsigned int kernelFlags) {
  // Names with :: are the kernel's, those without are this namespace's; the values differ, so the
  // bits cannot be copied across. A loopback interface that is up has 0x1 | 0x8 from the kernel
  // and becomes 0x1 | 0x4 here. Kernel flags without a counterpart are dropped.
  DWORD flags = 0;
  if (kernelFlags & ::IFF_UP) flags |= IFF_UP;
  if (kernelFlags & ::IFF_BROADCAST) flags |= IFF_BROADCAST;
  if (kernelFlags & ::IFF_LOOPBACK) flags |= IFF_LOOPBACK;
  if (kernelFlags & ::IFF_POINTOPOINT) flags |= IFF_POINTTOPOINT;
  if (kernelFlags & ::IFF_MULTICAST) flags |= IFF_MULTICAST;
  return flags;
}

// Every IPv4 address of every interface; nullopt when the kernel gives no list.
std::optional<std::vector<InterfaceRecord>> AllIPv4Records() {
  UniqueIfAddrs list = InterfaceAddresses();
  if (!list) return std::nullopt;
  std::vector<InterfaceRecord> records;
  for (ifaddrs* entry = list.get(); entry != nullptr; entry = entry->ifa_next) {
    // getifaddrs also lists interfaces without an address (null ifa_addr) and entries of other
    // families. Interfaces that are down are kept, and their flags tell them apart.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    InterfaceRecord record;
    record.flags = WinsockFlags(entry->ifa_flags);
    record.address = BytesOf(entry->ifa_addr);
    record.netmask = BytesOf(entry->ifa_netmask);
    // ifa_broadaddr shares its storage with the peer address of a point-to-point link, so it is
    // read only under the broadcast flag; otherwise broadcast stays 0.0.0.0.
    if (entry->ifa_flags & ::IFF_BROADCAST) record.broadcast = BytesOf(entry->ifa_broadaddr);
    records.push_back(record);
  }
  return records;
}

std::vector<IPv4Bytes> ResolveIPv4(const std::string& name) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;  // one answer per address, not one per socket type
  addrinfo* found = nullptr;
  std::vector<IPv4Bytes> addresses;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0) return addresses;
  // Ownership starts only after success, since a failed getaddrinfo leaves no list to free.
  UniqueAddrInfo owner(found);
  for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    addresses.push_back(BytesOf(entry->ai_addr));
  }
  return addresses;
}

int PrefixLengthOf(const std::uint8_t* mask, std::size_t size) {
  int length = 0;
  for (std::size_t i = 0; i < size; ++i) length += __builtin_popcount(mask[i]);
  return length;
}

// One interface address as a network, or nullopt for another family, a missing netmask, an
// interface that is down and loopback.
std::optional<InterfaceNetwork> NetworkOf(const ifaddrs& entry) {
  if (entry.ifa_addr == nullptr || entry.ifa_netmask == nullptr) return std::nullopt;
  if (!(entry.ifa_flags & ::IFF_UP) || (entry.ifa_flags & ::IFF_LOOPBACK)) return std::nullopt;
  // The bytes start as zeros, so an IPv4 address leaves the last 12 at zero.
  InterfaceNetwork network;
  if (entry.ifa_addr->sa_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(entry.ifa_addr);
    const auto* mask = reinterpret_cast<const sockaddr_in*>(entry.ifa_netmask);
    std::memcpy(network.bytes.data(), &in->sin_addr, 4);
    network.prefixLength =
        PrefixLengthOf(reinterpret_cast<const std::uint8_t*>(&mask->sin_addr), 4);
    return network;
  }
  if (entry.ifa_addr->sa_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(entry.ifa_addr);
    const auto* mask = reinterpret_cast<const sockaddr_in6*>(entry.ifa_netmask);
    network.ipv6 = true;
    std::memcpy(network.bytes.data(), &in6->sin6_addr, 16);
    network.prefixLength =
        PrefixLengthOf(reinterpret_cast<const std::uint8_t*>(&mask->sin6_addr), 16);
    return network;
  }
  return std::nullopt;
}

// Holds no data: each call asks the system afresh, so two calls may differ when the network
// changes in between.
class LinuxNetworkInfo final : public NetworkInfo {
 public:
  bool CanOpenIPv4DatagramSocket() override {
    int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    close(probe);
    return true;
  }

  std::optional<std::string> HostName() override {
    // gethostname need not terminate a name it cuts; the zeroed buffer and the size one short keep
    // a final '\0' in any case.
    char name[260] = {};
    if (gethostname(name, sizeof name - 1) != 0) return std::nullopt;
    return std::string(name);
  }

  std::vector<IPv4Bytes> HostAddressesIPv4(const std::string& hostName) override {
    std::vector<IPv4Bytes> resolved = ResolveIPv4(hostName);
    std::optional<std::string> ownName = HostName();
    bool isOwnName = ownName && EqualsIgnoreAsciiCase(*ownName, hostName);
    // Stays true when nothing was resolved, so the computer's own name also gets the interface
    // addresses when the resolver does not know it.
    bool onlyLoopback = true;
    for (const IPv4Bytes& address : resolved) onlyLoopback = onlyLoopback && IsLoopback(address);
    if (!isOwnName || !onlyLoopback) return resolved;
    // Windows answers its own name with the interface addresses; Debian's /etc/hosts maps it
    // to 127.0.1.1. Put the interface addresses first so that a networked host is not taken
    // for one without a network.
    std::vector<IPv4Bytes> addresses;
    for (const InterfaceRecord& record :
         AllIPv4Records().value_or(std::vector<InterfaceRecord>{})) {
      // The flag excludes the loopback interface, the address test a 127.x.x.x address set on some
      // other interface.
      if (!(record.flags & IFF_LOOPBACK) && !IsLoopback(record.address)) {
        addresses.push_back(record.address);
      }
    }
    addresses.insert(addresses.end(), resolved.begin(), resolved.end());
    return addresses;
  }

  std::vector<sockaddr_in6> IPv6AddressList() override {
    std::vector<sockaddr_in6> addresses;
    UniqueIfAddrs list = InterfaceAddresses();
    for (ifaddrs* entry = list.get(); entry != nullptr; entry = entry->ifa_next) {
      if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET6) continue;
      // Copies the whole structure, so sin6_scope_id survives the freeing of the list.
      addresses.push_back(*reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr));
    }
    return addresses;
  }

  std::optional<std::vector<InterfaceRecord>> InterfaceList(std::size_t maxRecords) override {
    std::optional<std::vector<InterfaceRecord>> records = AllIPv4Records();
    // Only ever shortens: the first maxRecords records stay, in their order.
    if (records && records->size() > maxRecords) records->resize(maxRecords);
    return records;
  }

  std::vector<NamedInterface> InterfaceNames() override {
    std::vector<NamedInterface> interfaces;
    const UniqueNameIndex list(::if_nameindex());
    if (!list) return interfaces;
    // The array has no count; an entry with index 0 ends it.
    for (const struct if_nameindex* entry = list.get(); entry->if_index != 0; ++entry) {
      interfaces.push_back({entry->if_index, entry->if_name});
    }
    return interfaces;
  }

  std::vector<InterfaceNetwork> InterfaceNetworks() override {
    std::vector<InterfaceNetwork> networks;
    UniqueIfAddrs list = InterfaceAddresses();
    for (ifaddrs* entry = list.get(); entry != nullptr; entry = entry->ifa_next) {
      if (const std::optional<InterfaceNetwork> network = NetworkOf(*entry)) {
        networks.push_back(*network);
      }
    }
    return networks;
  }
};

}  // namespace

NetworkInfo& SystemNetworkInfo() {
  // Built on the first call, which the language makes safe across threads; every caller gets the
  // same object.
  static LinuxNetworkInfo backend;
  return backend;
}

std::string NumericHostText(const sockaddr_in6& address) {
  char host[500] = {};
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, host, sizeof host,
                  nullptr, 0, NI_NUMERICHOST) != 0) {
    return {};
  }
  return host;
}

std::string DottedText(const IPv4Bytes& address) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", unsigned{address[0]}, unsigned{address[1]},
                unsigned{address[2]}, unsigned{address[3]});
  return text;
}

}  // namespace ps::platform
