// The process's IPX transport provider, if any (see ipx_transport.h).
#include "snmp/ipx_transport.h"

namespace ps::snmp {

namespace {
std::unique_ptr<IpxTransportProvider>& Provider() {
  static std::unique_ptr<IpxTransportProvider> provider;
  return provider;
}
}  // namespace

IpxTransportProvider* InstalledIpxTransport() { return Provider().get(); }

void InstallIpxTransport(std::unique_ptr<IpxTransportProvider> provider) {
  Provider() = std::move(provider);
}

}  // namespace ps::snmp
