// The passes of a discovery run and its entry check (see search_plan.h).
#include "discovery/search_plan.h"

#include "platform/os_version.h"
#include "snmpsettings/configured_v3_credentials.h"
#include "snmpsettings/snmp_settings_store.h"

namespace ps {
namespace {

bool On(int flag) { return flag != 0; }

// Whether the transport is searched, in the order the run searches them.
struct TransportRule {
  SearchTransport transport;
  // A plain function pointer keeps the table constexpr, so the rules can capture nothing: whatever
  // a rule depends on must come in as an argument.
  bool (*searched)(const SearchSwitches& s, bool systemSearchesIPv6);
};

// The row order is the order of the planned passes, and with it the order in which results are
// reported.
constexpr TransportRule kTransportRules[] = {
    {SearchTransport::Ipx,
     [](const SearchSwitches& s, bool) { return On(s.IpxAvailable) && On(s.IpxSearch); }},
    {SearchTransport::IPv4,
     [](const SearchSwitches& s, bool) {
       return On(s.TcpIpAvailable) && On(s.TcpIpSearch) && On(s.IPv4Search);
     }},
    {SearchTransport::IPv6,
     [](const SearchSwitches& s, bool systemSearchesIPv6) {
       // IPv6 needs its own availability besides TcpIpAvailable, because IPv4 alone already makes
       // that 1.
       return systemSearchesIPv6 && On(s.TcpIpAvailable) && On(s.IPv6Available) &&
              On(s.IPv6Search) && On(s.TcpIpSearch);
     }},
};

SearchPass PassOf(SearchTransport transport, int versionSelector) {
  SearchPass pass;
  pass.transport = transport;
  pass.versionSelector = versionSelector;
  return pass;
}

}  // namespace

bool RunsVersion1(int versionMode) {
  return versionMode == kSnmpVersionV1V2c || versionMode == kSnmpVersionBoth;
}

bool RunsVersion3(int versionMode) { return UsesSnmpV3(versionMode); }

// Availability is not looked at, so true does not promise a pass: with a model chosen, TcpIpSearch
// 1 and TcpIpAvailable 0, this gives true while PlanSearchPasses can still return an empty list.
bool HasSomethingToSearch(const SearchFamilyFilter& families, const SearchSwitches& switches) {
  if (families.ModelCode == 0 && !families.AnyFamilyFlag) return false;
  if (!On(switches.TcpIpSearch) && !On(switches.IpxSearch)) return false;
  return true;
}

// Version 5 gives false and 6 gives true. The 0 of a failed version query also gives false, so
// IPv6 is then left out.
bool SystemSearchesIPv6(int osMajorVersion) { return osMajorVersion > 5; }

int OperatingSystemMajorVersion() {
  platform::OSVERSIONINFOA version{};
  // GetVersionExA requires the structure's size to be filled in before the call.
  version.dwOSVersionInfoSize = sizeof version;
  if (!platform::GetVersionExA(&version)) return 0;
  return static_cast<int>(version.dwMajorVersion);
}

std::vector<SearchPass> PlanSearchPasses(int versionMode, const SearchSwitches& switches,
                                         int osMajorVersion) {
  const bool systemSearchesIPv6 = SystemSearchesIPv6(osMajorVersion);
  std::vector<SearchPass> passes;
  for (const TransportRule& rule : kTransportRules) {
    if (!rule.searched(switches, systemSearchesIPv6)) continue;
    // These are two separate tests, not alternatives, so mode 13 takes both. With IPv4 and IPv6
    // searched, it yields IPv4 with 1, IPv4 with 3, IPv6 with 1, IPv6 with 3.
    if (RunsVersion1(versionMode)) passes.push_back(PassOf(rule.transport, 1));
    if (RunsVersion3(versionMode)) passes.push_back(PassOf(rule.transport, 3));
  }
  return passes;
}

}  // namespace ps
