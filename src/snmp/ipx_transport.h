// Where SNMP over IPX would come from. Linux has had no IPX stack since kernel 4.18, so no
// provider is installed by default: IPX peers then cannot be reached, an IPX broadcast sends
// nothing and finds nothing, and an IPX GET reports no answer (Status::kBadAddress). A
// provider (a NetWare client module, or a test) hands the engine a net-snmp transport for an
// IPX peer, and everything else works as over UDP.
#pragma once

#include <memory>
#include <optional>

#include "snmp/peer_address.h"

struct netsnmp_transport_s;  // net-snmp's netsnmp_transport

namespace ps::snmp {

class IpxTransportProvider {
 public:
  virtual ~IpxTransportProvider() = default;
  // A client transport to `peer` (its broadcast node for a discovery), owned by the caller
  // (net-snmp's session takes it over); null when none can be opened.
  virtual netsnmp_transport_s* OpenTransport(const PeerAddress& peer) = 0;
  // The sender of a received datagram, from the transport data the provider's transport
  // recorded for it.
  virtual std::optional<PeerAddress> SourceOf(const void* transportData, int length) = 0;
};

// The installed provider, or null (the default on Linux).
IpxTransportProvider* InstalledIpxTransport();
// Installs a provider for the rest of the process (null removes it).
void InstallIpxTransport(std::unique_ptr<IpxTransportProvider> provider);

}  // namespace ps::snmp
