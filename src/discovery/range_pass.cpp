// The passes beyond the local networks: where their ranges and broadcast addresses come
// from, how they join the plan, and the unicast requests of a range pass (see range_pass.h).
#include "discovery/range_pass.h"

#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "caller/caller_codes.h"
#include "platform/debug_log.h"
#include "discovery/discovery_state.h"
#include "discovery/search_plan.h"
#include "snmpsettings/setting_functions.h"

namespace ps {
namespace {

RangeFamily FamilyOf(SearchTransport transport) {
  return transport == SearchTransport::IPv6 ? RangeFamily::kIPv6 : RangeFamily::kIPv4;
}

std::optional<snmp::PeerAddress> PeerOf(RangeFamily family, RangeAddress address) {
  const std::vector<std::uint8_t> bytes = RangeAddressBytes(family, address);
  if (family == RangeFamily::kIPv6) {
    sockaddr_in6 sin6{};
    sin6.sin6_family = AF_INET6;
    sin6.sin6_port = htons(snmp::kSnmpPort);
    std::memcpy(&sin6.sin6_addr, bytes.data(), bytes.size());
    return snmp::PeerAddress::FromSockaddr(reinterpret_cast<const sockaddr*>(&sin6), sizeof sin6);
  }
  sockaddr_in sin{};
  sin.sin_family = AF_INET;
  sin.sin_port = htons(snmp::kSnmpPort);
  std::memcpy(&sin.sin_addr, bytes.data(), bytes.size());
  return snmp::PeerAddress::FromSockaddr(reinterpret_cast<const sockaddr*>(&sin), sizeof sin);
}

void DebugLine(const std::string& line) { platform::OutputDebugStringA(line.c_str()); }

// One setting's range for a search, or nothing (with its debug line) when it is refused.
void AddSettingsRange(const std::string& text, RangeFamily family, RemoteSearch* search) {
  const RangeParse parse = ParseSearchRange(text, family);
  if (parse.block) {
    search->ranges.push_back(*parse.block);
  } else {
    DebugLine("printscout: the range " + text +
              " is searched only where the broadcast reaches (it cannot be asked address by "
              "address)");
  }
}

}  // namespace

RangeRefusal CheckBroadcastAddress(std::string_view text) {
  if (text.find_first_of("-/") != std::string_view::npos) return RangeRefusal::kMalformed;
  if (text.find(':') != std::string_view::npos) return RangeRefusal::kWrongFamily;
  return ParseSearchRange(std::string(text) + "/32", RangeFamily::kIPv4).refusal;
}

RemoteSearchParse ParseRemoteSearchList(std::string_view list) {
  RemoteSearch search;
  std::vector<std::string> rangeTexts;
  for (std::string& word : SplitRangeList(list)) {
    if (word.starts_with(kBroadcastWord)) {
      std::string address = word.substr(kBroadcastWord.size());
      if (const RangeRefusal refusal = CheckBroadcastAddress(address);
          refusal != RangeRefusal::kNone) {
        return RemoteSearchParse{std::nullopt, refusal, word};
      }
      search.broadcastAddresses.push_back(std::move(address));
    } else {
      rangeTexts.push_back(std::move(word));
    }
  }
  RangeListParse ranges = ParseSearchRanges(rangeTexts);
  if (ranges.refusal != RangeRefusal::kNone) {
    return RemoteSearchParse{std::nullopt, ranges.refusal, ranges.offending};
  }
  search.ranges = std::move(ranges.blocks);
  return RemoteSearchParse{std::move(search), RangeRefusal::kNone, {}};
}

RemoteSearch StoredRemoteSearch(int callerCode) {
  const std::optional<std::string> stored =
      ReadNamedSettingText(kSearchRangesValueName, CallerTypeOf(callerCode));
  if (!stored) return {};
  RemoteSearchParse parse = ParseRemoteSearchList(*stored);
  if (!parse.search) {
    DebugLine(std::string("printscout: the stored ") + kSearchRangesValueName +
              " list does not parse and is ignored");
    return {};
  }
  return std::move(*parse.search);
}

RemoteSearch RemoteSearchOfSettings(int UseSubnet, const std::string& rangeFrom,
                                    const std::string& rangeTo, const std::string& ipv6From,
                                    const std::string& ipv6To) {
  RemoteSearch search;
  if (UseSubnet != 0) return search;
  if (!rangeFrom.empty() && !rangeTo.empty()) {
    AddSettingsRange(rangeFrom + "-" + rangeTo, RangeFamily::kIPv4, &search);
  }
  if (!ipv6From.empty() && !ipv6To.empty()) {
    AddSettingsRange(ipv6From + "-" + ipv6To, RangeFamily::kIPv6, &search);
  }
  return search;
}

std::vector<LocalNetwork> LocalNetworksOf(platform::NetworkInfo& network) {
  std::vector<LocalNetwork> networks;
  for (const platform::InterfaceNetwork& address : network.InterfaceNetworks()) {
    RangeAddress value = 0;
    for (std::size_t i = 0; i < (address.ipv6 ? 16U : 4U); ++i) {
      value = (value << 8) | address.bytes[i];
    }
    networks.push_back(
        {address.ipv6 ? RangeFamily::kIPv6 : RangeFamily::kIPv4, value, address.prefixLength});
  }
  return networks;
}

std::vector<SearchPass> WithRemotePasses(const std::vector<SearchPass>& local,
                                         const RemoteSearch& remote,
                                         const std::vector<LocalNetwork>& networks) {
  if (remote.Empty()) return local;
  const auto plan = std::make_shared<const RangePlan>(remote.ranges, networks);
  // The range passes' shares of the rate, in proportion to their addresses.
  std::uint64_t total = 0;
  for (const SearchPass& pass : local) {
    if (pass.kind == PassKind::kBroadcast && pass.transport != SearchTransport::Ipx) {
      total += plan->RemoteCount(FamilyOf(pass.transport));
    }
  }
  std::vector<SearchPass> passes;
  for (const SearchPass& pass : local) {
    passes.push_back(pass);
    if (pass.kind != PassKind::kBroadcast || pass.transport == SearchTransport::Ipx) continue;
    if (pass.transport == SearchTransport::IPv4) {
      for (const std::string& address : remote.broadcastAddresses) {
        SearchPass directed = pass;
        directed.kind = PassKind::kDirectedBroadcast;
        directed.broadcastAddress = address;
        passes.push_back(std::move(directed));
      }
    }
    const std::uint64_t count = plan->RemoteCount(FamilyOf(pass.transport));
    if (count == 0) continue;
    SearchPass range = pass;
    range.kind = PassKind::kRemoteRange;
    range.remote = plan;
    const double share = static_cast<double>(std::max(remote.rate, 1U)) *
                         static_cast<double>(count) / static_cast<double>(total);
    range.rate = std::max(1U, static_cast<unsigned>(share));
    passes.push_back(std::move(range));
  }
  return passes;
}

void KeepAnswersInRanges(const std::vector<AddressBlock>& ranges, AnswerRange* range) {
  for (const RangeFamily family : {RangeFamily::kIPv4, RangeFamily::kIPv6}) {
    const bool given = std::any_of(ranges.begin(), ranges.end(),
                                   [family](const AddressBlock& b) { return b.family == family; });
    if (!given) continue;
    auto test = [ranges, family](const std::string& szAddress) {
      // An answer's text may carry a zone ("%eth0"): the address is what is compared.
      const std::optional<RangeAddress> address =
          ParseRangeAddress(std::string_view(szAddress).substr(0, szAddress.find('%')), family);
      return address && InAnyBlock(ranges, family, *address);
    };
    (family == RangeFamily::kIPv4 ? range->IPv4InRange : range->IPv6InRange) = std::move(test);
  }
}

void AddRemotePasses(const DiscoveryState& state, SearchPlan& plan) {
  const std::optional<RemoteSearch>& given = state.GivenRemoteSearch();
  RemoteSearch remote;
  if (given) {
    remote = *given;
  } else if (plan.purpose == SearchPurpose::kInstaller) {
    remote = StoredRemoteSearch(plan.callerCode);
  } else if (plan.purpose == SearchPurpose::kInteractive) {
    const SearchSettings& settings = state.Settings();
    remote = RemoteSearchOfSettings(settings.UseSubnet, settings.RangeFrom.PrintableText(),
                                    settings.RangeTo.PrintableText(), settings.IPv6RangeFrom,
                                    settings.IPv6RangeTo);
  }
  if (given && plan.purpose == SearchPurpose::kInteractive) {
    KeepAnswersInRanges(given->ranges, &plan.answers);
  }
  if (remote.Empty()) return;
  plan.passes = WithRemotePasses(plan.passes, remote, LocalNetworksOf(state.Network()));
  if (plan.networkBound.count() != 0) plan.networkBound += RangeSendTime(plan.passes);
}

std::chrono::milliseconds RangeSendTime(const std::vector<SearchPass>& passes) {
  std::chrono::milliseconds longest{0};
  for (const SearchPass& pass : passes) {
    if (pass.kind != PassKind::kRemoteRange || !pass.remote) continue;
    const std::uint64_t count = pass.remote->RemoteCount(FamilyOf(pass.transport));
    const auto time = std::chrono::milliseconds(count * 1000 / std::max(pass.rate, 1U));
    longest = std::max(longest, time);
  }
  return longest;
}

std::optional<snmp::RangeRequest> RangeRequestOf(const SearchPass& pass) {
  if (pass.kind != PassKind::kRemoteRange || !pass.remote) return std::nullopt;
  if (pass.versionSelector != 1 && pass.versionSelector != 3) return std::nullopt;
  if (pass.transport == SearchTransport::Ipx) return std::nullopt;
  const RangeFamily family = FamilyOf(pass.transport);
  snmp::RangeRequest request;
  request.family =
      family == RangeFamily::kIPv6 ? snmp::AddressFamily::kIPv6 : snmp::AddressFamily::kIPv4;
  request.next = [cursor = pass.remote->RemoteAddresses(family),
                  family]() mutable -> std::optional<snmp::PeerAddress> {
    const std::optional<RangeAddress> address = cursor.Next();
    if (!address) return std::nullopt;
    return PeerOf(family, *address);
  };
  request.kind =
      pass.versionSelector == 3 ? snmp::DiscoveryKind::kV3Report : snmp::DiscoveryKind::kV1Get;
  request.community = pass.versionSelector == 1 ? pass.community : std::string();
  request.wait = std::chrono::seconds(std::max(pass.waitSeconds, 0));
  request.rate = std::max(pass.rate, 1U);
  return request;
}

}  // namespace ps
