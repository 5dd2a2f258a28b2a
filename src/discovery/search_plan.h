// Which passes a discovery run makes, and whether it makes any: from the SNMP version mode of
// the caller's settings, the transports the computer offers, the search switches, and the
// operating system's major version.
//
// The passes come in this order, each with the version selector that is also the SNMP version
// its answers are identified with:
//
// | Transport | Runs when                                             | Versions        |
// | Ipx       | IpxAvailable and IpxSearch                            | 1, then 3       |
// | IPv4      | TcpIpAvailable, TcpIpSearch and IPv4Search            | 1, then 3       |
// | IPv6      | a system after major version 5, TcpIpAvailable,       | 1, then 3       |
// |           | IPv6Available, IPv6Search and TcpIpSearch             |                 |
//
// Version 1 runs with version mode 1 (version 1/2c only) or 13 (both), version 3 with mode 3
// (SNMPv3 only) or 13; so mode 13 runs every transport twice. Every pass has the wait and the
// community of every search (search_pass.h).
#pragma once

#include <vector>

#include "discovery/search_pass.h"

namespace ps {

// Whether a version mode runs the SNMP version 1 passes (modes 1 and 13) and the SNMPv3
// passes (modes 3 and 13).
bool RunsVersion1(int versionMode);
bool RunsVersion3(int versionMode);

// The switches and transports a run is planned from, as the discovery state holds them
// (0 or non-zero).
struct SearchSwitches {
  int TcpIpAvailable = 0;
  int IpxAvailable = 0;
  int IPv6Available = 0;
  int TcpIpSearch = 0;
  int IpxSearch = 0;
  int IPv4Search = 0;
  int IPv6Search = 0;
};

// The family filter as the entry check needs it: the model code and whether any of the
// thirteen family flags from Elm to Willow is set.
struct SearchFamilyFilter {
  int ModelCode = 0;
  bool AnyFamilyFlag = false;
};

// The entry check of Start Discovery: false (the list is emptied and nothing runs) when
// neither a model nor a family is chosen, or when neither TCP/IP nor IPX is to be searched.
bool HasSomethingToSearch(const SearchFamilyFilter& families, const SearchSwitches& switches);

// IPv6 is searched on systems after major version 5.
bool SystemSearchesIPv6(int osMajorVersion);

// The operating system's major version (GetVersionExA); 0 when the query fails.
int OperatingSystemMajorVersion();

// The passes of one run, in the order they run (table above). Empty when the switches leave
// nothing to search, and for a version mode other than 1, 3 and 13.
std::vector<SearchPass> PlanSearchPasses(int versionMode, const SearchSwitches& switches,
                                         int osMajorVersion);

// The SNMP version (1 or 3) a pass's answers are identified with: its version selector.
inline int SnmpVersionOf(const SearchPass& pass) { return pass.versionSelector; }

}  // namespace ps
