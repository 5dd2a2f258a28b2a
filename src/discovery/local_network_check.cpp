// The discovery state's start-up for a run, and its inspection of the local network: which transports the computer can
// use (IPv4, IPv6, IPX through a NetWare client), its IPv4 address and its subnet mask.
// Nothing here reports to the user; every failure leaves the affected member at its value
// of "not available".
#include <cstring>

#include "discovery/discovery_state.h"
#include "discovery/netware_client.h"
#include "platform/ascii_case.h"

namespace ps {
namespace {

// The interface list holds room for 20 records (a 1520-byte buffer of 76-byte records).
constexpr std::size_t kInterfaceRecordsMax = 20;

bool IsLoopbackIPv6(const sockaddr_in6& address) {
  static const std::uint8_t kLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  return std::memcmp(address.sin6_addr.s6_addr, kLoopback, 16) == 0;
}

// An address that makes IPv6 usable: not the loopback, not the loopback pseudo-interface's
// "fe80::1%" address, and not an IPv4 address in IPv6 dress (a numeric text with a dot).
bool CountsForIPv6(const sockaddr_in6& address) {
  std::string text = platform::NumericHostText(address);
  if (text.find('.') != std::string::npos) return false;
  if (text.compare(0, 8, "fe80::1%") == 0 || text.compare(0, 8, "FE80::1%") == 0) return false;
  return !IsLoopbackIPv6(address);
}

}  // namespace

void DiscoveryState::PrepareSearch(SearchPurpose purpose) {
  purpose_ = purpose;
  switch (purpose) {
    case SearchPurpose::kInteractive:
      CheckInstalledProtocols();
      if (transports_.IPv4Available == 1) {
        GetSubnetMask();
      } else {
        transports_.SubnetMask = "0.0.0.0";
      }
      LoadSearchSettings();
      break;
    case SearchPurpose::kInstaller:
      transports_.IpxAvailable = CheckNetwareClient() == 1 ? 1 : 0;
      transports_.TcpIpAvailable = transports_.IPv4Available = transports_.IPv6Available = 1;
      settings_.TcpIpSearch = settings_.IpxSearch = settings_.IPv4Search = settings_.IPv6Search = 1;
      break;
  }
}

int DiscoveryState::CheckInstalledProtocols() {
  LocalTransports& t = transports_;
  t.TcpIpAvailable = 0;
  t.IpxAvailable = 0;
  t.IPv6Available = 0;
  t.IPv4Available = 0;

  if (network_->CanOpenIPv4DatagramSocket()) {
    std::optional<std::string> hostName = network_->HostName();
    std::vector<platform::IPv4Bytes> addresses;
    if (hostName) addresses = network_->HostAddressesIPv4(*hostName);
    if (!addresses.empty()) {
      std::string text = platform::DottedText(addresses.front());
      t.IPv4Available = (text == "127.0.0.1" || text == "0.0.0.0") ? 0 : 1;
      t.LocalAddress = text;
    }
  }

  for (const sockaddr_in6& address : network_->IPv6AddressList()) {
    if (CountsForIPv6(address)) t.IPv6Available = 1;
  }
  t.TcpIpAvailable = (t.IPv4Available == 1 || t.IPv6Available == 1) ? 1 : 0;

  int nNetware = CheckNetwareClient();
  t.IpxAvailable = t.IPv4Available == 0 ? 0 : nNetware;
  return nNetware;
}

void DiscoveryState::GetSubnetMask() {
  // The interface list is asked of an IPv4 datagram socket: without one, no list.
  if (!network_->CanOpenIPv4DatagramSocket()) return;
  std::optional<std::vector<platform::InterfaceRecord>> records =
      network_->InterfaceList(kInterfaceRecordsMax);
  if (!records) return;
  for (const platform::InterfaceRecord& record : *records) {
    if (record.flags & platform::IFF_LOOPBACK) continue;
    std::string mask = platform::DottedText(record.netmask);
    if (!platform::EqualsIgnoreAsciiCase(mask, "0.0.0.0")) {
      transports_.SubnetMask = mask;
      return;
    }
  }
}

int DiscoveryState::CheckNetwareClient() {
  platform::UniqueHMODULE client(platform::LoadLibraryA(kNetwareClientModule));
  if (!client) return 0;
  if (auto init = reinterpret_cast<NWCallsInitFunction>(
          platform::GetProcAddress(client.get(), kNetwareCallsInitEntry))) {
    init(nullptr, nullptr);
  }
  auto getVersion = reinterpret_cast<NWGetRequesterVersionFunction>(
      platform::GetProcAddress(client.get(), kNetwareRequesterVersionEntry));
  if (getVersion == nullptr) return 0;
  if (getVersion(&netware_.versionMajor, &netware_.versionMinor, &netware_.versionRevision) != 0) {
    netware_.callFailed = 1;
    return 0;
  }
  // The version bytes are unsigned, the thresholds signed settings.
  int nMajor = netware_.versionMajor;
  int nMinor = netware_.versionMinor;
  bool bPass = nMajor > netware_.requiredMajor ||
               (nMajor == netware_.requiredMajor && nMinor >= netware_.requiredMinor);
  return bPass ? 1 : 0;
}

}  // namespace ps
