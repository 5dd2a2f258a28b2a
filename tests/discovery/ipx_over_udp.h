// An IPX transport for the lab tests, carried over UDP: Linux has no IPX, so a test that
// wants to see the installer's IPX pass installs this provider. IPX network 00000001 stands
// for the lab's IPv4 network: node 0000AABBCCDD is the printer at IPv4 AA.BB.CC.DD (socket
// 161), and the broadcast node ffffffffffff is the IPv4 broadcast 255.255.255.255. Every
// lab printer therefore also answers the IPX broadcast, from its IPX address.
#pragma once

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/library/snmpUDPDomain.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "snmp/ipx_transport.h"

namespace ps::test {

class IpxOverUdp final : public snmp::IpxTransportProvider {
 public:
  static constexpr snmp::IpxNetwork kNetwork = {0, 0, 0, 1};

  netsnmp_transport_s* OpenTransport(const snmp::PeerAddress& peer) override {
    const snmp::IpxNode& node = peer.ipxNode();
    char target[64];
    bool broadcast = true;
    for (std::uint8_t b : node) broadcast = broadcast && b == 0xff;
    if (broadcast) {
      std::snprintf(target, sizeof target, "udp:255.255.255.255:161");
    } else {
      std::snprintf(target, sizeof target, "udp:%u.%u.%u.%u:161", unsigned{node[2]},
                    unsigned{node[3]}, unsigned{node[4]}, unsigned{node[5]});
    }
    return netsnmp_tdomain_transport(target, 0, "udp");
  }

  std::optional<snmp::PeerAddress> SourceOf(const void* transportData, int length) override {
    if (transportData == nullptr ||
        (length != static_cast<int>(sizeof(netsnmp_indexed_addr_pair)) &&
         length != static_cast<int>(sizeof(netsnmp_addr_pair)))) {
      return std::nullopt;
    }
    const auto* pair = static_cast<const netsnmp_addr_pair*>(transportData);
    if (pair->remote_addr.sa.sa_family != AF_INET) return std::nullopt;
    snmp::IpxNode node{};
    std::memcpy(node.data() + 2, &pair->remote_addr.sin.sin_addr, 4);
    return snmp::PeerAddress::Ipx(kNetwork, node, snmp::kSnmpPort);
  }
};

// The IPX text of a lab printer's IPv4 address, as the installer reports it.
inline std::string IpxTextOf(const std::string& ipv4) {
  unsigned a = 0, b = 0, c = 0, d = 0;
  std::sscanf(ipv4.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d);
  char text[32];
  std::snprintf(text, sizeof text, "00000001:0000%02x%02x%02x%02x", a, b, c, d);
  return text;
}

// Installs the provider for the scope.
class ScopedIpxOverUdp {
 public:
  ScopedIpxOverUdp() { snmp::InstallIpxTransport(std::make_unique<IpxOverUdp>()); }
  ~ScopedIpxOverUdp() { snmp::InstallIpxTransport(nullptr); }
  ScopedIpxOverUdp(const ScopedIpxOverUdp&) = delete;
  ScopedIpxOverUdp& operator=(const ScopedIpxOverUdp&) = delete;
};

}  // namespace ps::test
