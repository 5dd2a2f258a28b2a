// The discovery broadcasts over the SNMP engine (see broadcast_discovery.h).
#include "discovery/broadcast_discovery.h"

#include <algorithm>
#include <chrono>

namespace ps {

namespace {

struct Pass {
  const char* targetText;
  std::uint16_t localPort;
};

constexpr Pass kIPv4Pass{"255.255.255.255:161", 0};
constexpr Pass kIPv6Pass{"FF02::1/161", 161};
constexpr Pass kIpxPass{"00000000:ffffffffffff/36879", 0};

int SubmitPass(const Pass& pass, snmp::RequestLoop& loop, int waitSeconds,
               SnmpCollection& addresses, int versionSelector, const char* community,
               std::function<void()> onDone) {
  const auto target = snmp::PeerAddress::Parse(pass.targetText);
  const int result = target ? 1 : -1;

  const bool send = target && (versionSelector == 1 || versionSelector == 3);
  if (!send) {
    if (onDone) onDone();
    return result;
  }
  snmp::BroadcastRequest request;
  request.target = *target;
  request.kind =
      versionSelector == 3 ? snmp::DiscoveryKind::kV3Report : snmp::DiscoveryKind::kV1Get;
  // The community is read for version 1 only; a null text counts as empty.
  request.community = versionSelector == 1 && community != nullptr ? community : "";
  request.wait = std::chrono::seconds(std::max(waitSeconds, 0));
  request.localPort = pass.localPort;
  loop.SubmitBroadcast(
      std::move(request),
      [onDone = std::move(onDone)](const snmp::BroadcastResult&) {
        if (onDone) onDone();
      },
      [&addresses](const snmp::Responder& responder) {
        addresses.append(DiscoveredAddress(responder));
      });
  return result;
}

int RunPass(const Pass& pass, int waitSeconds, SnmpCollection& addresses, int versionSelector,
            const char* community) {
  snmp::RequestLoop loop;
  const int result = SubmitPass(pass, loop, waitSeconds, addresses, versionSelector, community, {});
  loop.Run();
  return result;
}

}  // namespace

DiscoveredAddress::DiscoveredAddress(snmp::Responder responder)
    : responder_(std::move(responder)), printable_(responder_.address.PrintableText()) {}

int BroadcastDiscoverIPv4(int waitSeconds, SnmpCollection& addresses, int versionSelector,
                          const char* community) {
  return RunPass(kIPv4Pass, waitSeconds, addresses, versionSelector, community);
}

int BroadcastDiscoverIPv6(int waitSeconds, SnmpCollection& addresses, int versionSelector,
                          const char* community) {
  return RunPass(kIPv6Pass, waitSeconds, addresses, versionSelector, community);
}

int BroadcastDiscoverIPX(int waitSeconds, SnmpCollection& addresses, int versionSelector,
                         const char* community) {
  return RunPass(kIpxPass, waitSeconds, addresses, versionSelector, community);
}

int SubmitBroadcastDiscoverIPv4(snmp::RequestLoop& loop, int waitSeconds, SnmpCollection& addresses,
                                int versionSelector, const char* community,
                                std::function<void()> onDone) {
  return SubmitPass(kIPv4Pass, loop, waitSeconds, addresses, versionSelector, community,
                    std::move(onDone));
}

int SubmitBroadcastDiscoverIPv6(snmp::RequestLoop& loop, int waitSeconds, SnmpCollection& addresses,
                                int versionSelector, const char* community,
                                std::function<void()> onDone) {
  return SubmitPass(kIPv6Pass, loop, waitSeconds, addresses, versionSelector, community,
                    std::move(onDone));
}

int SubmitBroadcastDiscoverIPX(snmp::RequestLoop& loop, int waitSeconds, SnmpCollection& addresses,
                               int versionSelector, const char* community,
                               std::function<void()> onDone) {
  return SubmitPass(kIpxPass, loop, waitSeconds, addresses, versionSelector, community,
                    std::move(onDone));
}

}  // namespace ps
