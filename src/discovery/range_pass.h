// The passes of a search beyond the local networks: directed broadcasts to networks whose
// routers forward them, and the remote part of the search ranges asked address by address
// (address/range_plan.h). Both are passes of the one plan of a search: each follows the local
// pass of its transport and SNMP version, with that pass's version selector, community and
// wait, so its answers take the same road (identification, family selection, range test,
// history, order).
//
// Where they come from (AddRemotePasses, called by PlanSearch for every run): with "Search
// local subnet" off, the settings' IPv4 range and IPv6 range (RemoteSearchOfSettings); for the
// installer search the caller type's stored list (kSearchRangesValueName,
// StoredRemoteSearch); either replaced by ranges given to the state for a run (`printscout
// search/discover --ipv4-range/--ipv6-range/--broadcast-address`). Which part of a range is
// local comes from the state's network facts (platform::NetworkInfo).
//
// The rate is the run's: the range passes share it in proportion to their addresses, so
// together they send at most `rate` requests a second and all end their sending together.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "address/range_plan.h"
#include "address/search_range.h"
#include "discovery/answer_filter.h"
#include "discovery/search_pass.h"
#include "platform/network_info.h"
#include "snmp/snmp_request.h"

namespace ps {

class DiscoveryState;
struct SearchPlan;

// The caller type's stored list (REG_SZ): range texts (search_range.h) and directed
// broadcasts written "broadcast=A.B.C.D", separated by commas and/or blanks. E.g.
// "203.0.113.0/24, 198.51.100.10-198.51.100.60 broadcast=192.0.2.255".
inline constexpr const char* kSearchRangesValueName = "SearchRanges";
inline constexpr std::string_view kBroadcastWord = "broadcast=";

struct RemoteSearch {
  std::vector<AddressBlock> ranges;             // checked (ParseSearchRanges)
  std::vector<std::string> broadcastAddresses;  // checked (CheckBroadcastAddress)
  unsigned rate = snmp::kDefaultRangeRate;      // unicast requests per second, the whole run
  bool Empty() const { return ranges.empty() && broadcastAddresses.empty(); }
};

// A directed broadcast address: one dotted IPv4 address outside the refused blocks
// (search_range.h). kNone when it may be used.
RangeRefusal CheckBroadcastAddress(std::string_view text);

struct RemoteSearchParse {
  std::optional<RemoteSearch> search;  // set when refusal is kNone
  RangeRefusal refusal = RangeRefusal::kNone;
  std::string offending;
};
// A stored list (format above), taken whole or not at all.
RemoteSearchParse ParseRemoteSearchList(std::string_view list);

// The caller type's stored list; empty when there is none, and when it does not parse (one
// debug line says so: a list is never half used).
RemoteSearch StoredRemoteSearch(int callerCode);

// With UseSubnet 0: the IPv4 range RangeFrom..RangeTo and the IPv6 range, each when it may be
// searched (search_range.h); one that is refused is searched as before, only where the
// broadcast reaches (one debug line). With UseSubnet 1: nothing beyond the local subnet.
RemoteSearch RemoteSearchOfSettings(int UseSubnet, const std::string& rangeFrom,
                                    const std::string& rangeTo, const std::string& ipv6From,
                                    const std::string& ipv6To);

// The host's networks as the network facts give them (NetworkInfo::InterfaceNetworks): every
// address of an interface that is up, with its prefix.
std::vector<LocalNetwork> LocalNetworksOf(platform::NetworkInfo& network);

// The plan with the passes beyond the local networks: after each IPv4 pass its directed
// broadcasts and the range pass of the IPv4 remote part, after each IPv6 pass the range pass
// of the IPv6 remote part, each with the local pass's version selector, community and wait.
// The passes of other scopes in `local` are kept as they are.
std::vector<SearchPass> WithRemotePasses(const std::vector<SearchPass>& local,
                                         const RemoteSearch& remote,
                                         const std::vector<LocalNetwork>& networks);

// With ranges given for a run (the tool's): answers of a family kept when they lie in one of
// its ranges; a family without ranges keeps the range test it has.
void KeepAnswersInRanges(const std::vector<AddressBlock>& ranges, AnswerRange* range);

// The plan's passes beyond the local networks, its part of the one plan (PlanSearch): the
// ranges given to the state (DiscoveryState::GivenRemoteSearch), else the purpose's own (the
// search settings' range for an interactive run, the caller type's stored list for the
// installer search), against the state's network facts. Given ranges also decide which
// answers an interactive run keeps; a bounded run's network bound grows by the time the range
// requests take to send. Nothing changes when there is nothing beyond the local networks.
void AddRemotePasses(const DiscoveryState& state, SearchPlan& plan);

// How long the range passes of a plan take to send all their requests (the rate is shared).
std::chrono::milliseconds RangeSendTime(const std::vector<SearchPass>& passes);

// The unicast requests a range pass sends; nullopt for any other pass, and for a selector
// other than 1 and 3.
std::optional<snmp::RangeRequest> RangeRequestOf(const SearchPass& pass);

}  // namespace ps
