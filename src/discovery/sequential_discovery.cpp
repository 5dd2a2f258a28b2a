// The discovery run's sequential algorithm, blocking: the passes one after another, each with
// its full broadcast wait, and every kept responder identified one after another with
// IdentifyDevice. The concurrent run (discovery_run.cpp) gives exactly its rows in its order;
// tests and the benchmark compare the two. Each local broadcast and each read here goes out
// once (the plan's resends are not made), so this stays the algorithm as it always ran; where
// nothing is lost the concurrent run's resends add no responder and no row. The passes beyond
// the local networks (directed broadcasts, range passes) are sent as the concurrent run sends
// them, each on a request loop of its own that runs until the pass ends.
#include "discovery/broadcast_discovery.h"
#include "discovery/discovery_run.h"
#include "discovery/discovery_state.h"
#include "discovery/search_plan.h"
#include "discovery/search_snmp.h"
#include "snmp/request_loop.h"

namespace ps {
namespace {

using BroadcastFunction = int (*)(int waitSeconds, SnmpCollection& addresses, int versionSelector,
                                  const char* community);

// By SearchTransport.
constexpr BroadcastFunction kBroadcasts[] = {BroadcastDiscoverIPX, BroadcastDiscoverIPv4,
                                             BroadcastDiscoverIPv6};

BroadcastFunction BroadcastOf(SearchTransport transport) {
  return kBroadcasts[static_cast<std::size_t>(transport)];
}

// The responders of one pass, in order of arrival; blocks for the pass's whole wait.
void SendPass(const SearchPass& pass, SnmpCollection& addresses) {
  if (pass.kind == PassKind::kBroadcast) {
    BroadcastOf(pass.transport)(pass.waitSeconds, addresses, pass.versionSelector,
                                pass.community.c_str());
    return;
  }
  snmp::RequestLoop loop;
  SubmitSearchPass(loop, pass,
                   [&addresses](const DiscoveredAddress& found) { addresses.append(found); }, {});
  loop.Run();
}

}  // namespace

std::size_t RunSequentialDiscovery(DiscoveryState& state, int versionMode) {
  const SearchPlan plan =
      PlanSearch(state, versionMode == 0 ? std::nullopt : std::optional<int>(versionMode));
  std::size_t withoutLanguageLibrary = 0;
  if (!plan.searches) return withoutLanguageLibrary;
  const IdentifyCredentials credentials = plan.Identification();
  for (const SearchPass& pass : plan.passes) {
    SnmpCollection addresses;
    SendPass(pass, addresses);
    for (int i = 0; i < addresses.size(); ++i) {
      if (pass.transport == SearchTransport::IPv6 && plan.answers.UseSubnet == 0) {
        state.ExpandIPv6RangeBounds();
      }
      const std::optional<std::string> szAddress =
          AddressToHandOver(pass, addresses[i].get_printable(), plan.answers);
      if (!szAddress) continue;
      if (!state.IdentifyDevice(szAddress->c_str(), SnmpVersionOf(pass), credentials.idFileOk,
                                credentials.firstString, credentials.userName,
                                credentials.authPassword, credentials.privPassword,
                                credentials.authProtocol, credentials.privacyCode)) {
        ++withoutLanguageLibrary;
      }
    }
    addresses.clear();
  }
  return withoutLanguageLibrary;
}

}  // namespace ps
