// Network facts of a test's choosing for the local network inspection: the host name and its
// addresses, the IPv6 address list, the interface list and the interface names, and whether
// an IPv4 datagram socket opens, and the networks of the interfaces that are up.
#pragma once

#include <arpa/inet.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/network_info.h"

namespace ps::test {

class FakeNetwork : public platform::NetworkInfo {
 public:
  bool socketOk = true;
  std::optional<std::string> hostName = "printhost";
  std::vector<platform::IPv4Bytes> hostAddresses;
  std::vector<sockaddr_in6> ipv6;
  std::optional<std::vector<platform::InterfaceRecord>> interfaces =
      std::vector<platform::InterfaceRecord>{};
  std::size_t askedRecords = 0;
  std::vector<platform::NamedInterface> names = {{1, "lo"}};
  std::vector<platform::InterfaceNetwork> networks;

  bool CanOpenIPv4DatagramSocket() override { return socketOk; }
  std::optional<std::string> HostName() override { return hostName; }
  std::vector<platform::IPv4Bytes> HostAddressesIPv4(const std::string&) override {
    return hostAddresses;
  }
  std::vector<sockaddr_in6> IPv6AddressList() override { return ipv6; }
  std::optional<std::vector<platform::InterfaceRecord>> InterfaceList(
      std::size_t maxRecords) override {
    askedRecords = maxRecords;
    if (interfaces && interfaces->size() > maxRecords) {
      return std::vector<platform::InterfaceRecord>(interfaces->begin(),
                                                    interfaces->begin() + maxRecords);
    }
    return interfaces;
  }
  std::vector<platform::NamedInterface> InterfaceNames() override { return names; }
  std::vector<platform::InterfaceNetwork> InterfaceNetworks() override { return networks; }

  // The host has this one address, on one broadcast interface with this mask.
  void UseOneInterface(platform::IPv4Bytes address, platform::IPv4Bytes mask);

  void AddIPv6(const char* text, unsigned scope = 0) {
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    inet_pton(AF_INET6, text, &address.sin6_addr);
    address.sin6_scope_id = scope;
    ipv6.push_back(address);
  }
};

inline platform::InterfaceRecord Interface(platform::IPv4Bytes address, platform::IPv4Bytes mask,
                                           bool loopback = false) {
  platform::InterfaceRecord record;
  record.flags = platform::IFF_UP | (loopback ? platform::IFF_LOOPBACK : platform::IFF_BROADCAST);
  record.address = address;
  record.netmask = mask;
  return record;
}

inline void FakeNetwork::UseOneInterface(platform::IPv4Bytes address, platform::IPv4Bytes mask) {
  hostAddresses = {address};
  interfaces = std::vector<platform::InterfaceRecord>{Interface(address, mask)};
}

}  // namespace ps::test
