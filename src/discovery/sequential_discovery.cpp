// The discovery run's sequential algorithm, blocking: the passes one after another, each with
// its full broadcast wait, and every kept responder identified one after another with
// IdentifyDevice. The concurrent run (discovery_run.cpp) gives exactly its rows in its order;
// tests and the benchmark compare the two.
#include "discovery/broadcast_discovery.h"
#include "discovery/discovery_run.h"
#include "discovery/discovery_state.h"
#include "discovery/run_inputs.h"
#include "discovery/search_credentials.h"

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

}  // namespace

void RunSequentialDiscovery(DiscoveryState& state, int versionMode) {
  if (!HasSomethingToSearch(state)) return;
  SearchCredentials credentials;
  if (versionMode == 0) {
    ReadSearchCredentials(state.CallerCode, credentials);
  } else {
    ReadSearchCredentials(state.CallerCode, versionMode, credentials);
  }
  const AnswerRange range = AnswerRangeOf(state);
  for (const SearchPass& pass : PlanSearchPasses(credentials.VersionMode, SearchSwitchesOf(state),
                                                 OperatingSystemMajorVersion())) {
    SnmpCollection addresses;
    BroadcastOf(pass.transport)(pass.waitSeconds, addresses, pass.versionSelector,
                                pass.community.c_str());
    for (int i = 0; i < addresses.size(); ++i) {
      if (pass.transport == SearchTransport::IPv6 && range.UseSubnet == 0) {
        state.ExpandIPv6RangeBounds();
      }
      const std::optional<std::string> szAddress =
          AddressToHandOver(pass, addresses[i].get_printable(), range);
      if (!szAddress) continue;
      state.IdentifyDevice(szAddress->c_str(), SnmpVersionOf(pass), credentials.DecryptResult != 0,
                           credentials.szFirstText, credentials.szUserName,
                           credentials.szAuthPassword, credentials.szPrivPassword,
                           credentials.AuthProtocol, credentials.PrivProtocol);
    }
    addresses.clear();
  }
}

}  // namespace ps
