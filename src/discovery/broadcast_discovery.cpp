// The discovery broadcasts as passes of the search (see broadcast_discovery.h).
#include "discovery/broadcast_discovery.h"

#include "discovery/search_snmp.h"

namespace ps {

namespace {

// Runs one discovery pass per call and appends each responder's address to the caller's
// collection. PassOf packs the arguments, AppendTo makes the handler that stores the responders,
// and the public functions differ only in transport and in how they wait. RunPass blocks on a
// search object of its own, while SubmitPass puts the pass on the caller's loop and returns.
SearchPass PassOf(SearchTransport transport, int waitSeconds, int versionSelector,
                  const char* community) {
  SearchPass pass;
  pass.transport = transport;
  pass.waitSeconds = waitSeconds;
  pass.versionSelector = versionSelector;
  // A null community must be replaced here, because building a string from a null pointer is
  // undefined.
  pass.community = community != nullptr ? community : "";
  return pass;
}

// The handler holds a reference to the collection, not a copy, so the collection must outlive the
// pass.
SearchSnmp::ResponderHandler AppendTo(SnmpCollection& addresses) {
  return [&addresses](const DiscoveredAddress& found) { addresses.append(found); };
}

int RunPass(SearchTransport transport, int waitSeconds, SnmpCollection& addresses,
            int versionSelector, const char* community) {
  std::unique_ptr<SearchSnmp> snmp = MakeSearchSnmp();
  // The empty last argument means no completion callback: the blocking call below already marks
  // the end.
  snmp->StartPass(PassOf(transport, waitSeconds, versionSelector, community), AppendTo(addresses),
                  {});
  // The handler fills the collection during this call, so the search object and the collection
  // both stay alive while it is in use.
  snmp->RunUntilIdle();
  // Depends on the transport alone: a pass that nobody answered returns the same value as one with
  // many responders.
  return PassTargetResult(transport);
}

int SubmitPass(SearchTransport transport, snmp::RequestLoop& loop, int waitSeconds,
               SnmpCollection& addresses, int versionSelector, const char* community,
               std::function<void()> onDone) {
  // When nothing is sent, onDone runs inside this call, so whatever it uses must be ready before
  // the submission.
  SubmitSearchPass(loop, PassOf(transport, waitSeconds, versionSelector, community),
                   AppendTo(addresses), std::move(onDone));
  return PassTargetResult(transport);
}

}  // namespace

int BroadcastDiscoverIPv4(int waitSeconds, SnmpCollection& addresses, int versionSelector,
                          const char* community) {
  return RunPass(SearchTransport::IPv4, waitSeconds, addresses, versionSelector, community);
}

int BroadcastDiscoverIPv6(int waitSeconds, SnmpCollection& addresses, int versionSelector,
                          const char* community) {
  return RunPass(SearchTransport::IPv6, waitSeconds, addresses, versionSelector, community);
}

int BroadcastDiscoverIPX(int waitSeconds, SnmpCollection& addresses, int versionSelector,
                         const char* community) {
  return RunPass(SearchTransport::Ipx, waitSeconds, addresses, versionSelector, community);
}

int SubmitBroadcastDiscoverIPv4(snmp::RequestLoop& loop, int waitSeconds, SnmpCollection& addresses,
                                int versionSelector, const char* community,
                                std::function<void()> onDone) {
  return SubmitPass(SearchTransport::IPv4, loop, waitSeconds, addresses, versionSelector, community,
                    std::move(onDone));
}

int SubmitBroadcastDiscoverIPv6(snmp::RequestLoop& loop, int waitSeconds, SnmpCollection& addresses,
                                int versionSelector, const char* community,
                                std::function<void()> onDone) {
  return SubmitPass(SearchTransport::IPv6, loop, waitSeconds, addresses, versionSelector, community,
                    std::move(onDone));
}

int SubmitBroadcastDiscoverIPX(snmp::RequestLoop& loop, int waitSeconds, SnmpCollection& addresses,
                               int versionSelector, const char* community,
                               std::function<void()> onDone) {
  return SubmitPass(SearchTransport::Ipx, loop, waitSeconds, addresses, versionSelector, community,
                    std::move(onDone));
}

}  // namespace ps
