// The passes of a discovery run over version modes, transports, switches and system versions,
// and the entry check that decides whether it runs at all.
#include "discovery/search_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/local_transports.h"
#include "platform/platform_test_support.h"  // tests/platform: ScopedEnv

namespace ps {
namespace {

// "X1 X3 41 43 61 63": the transport (X = IPX, 4 = IPv4, 6 = IPv6) and the version of each
// pass in order.
std::string Describe(const std::vector<SearchPass>& passes) {
  std::string text;
  for (const SearchPass& pass : passes) {
    // The blank goes before each pass but the first, so an empty plan gives an empty text, which
    // the rows that run nothing compare with.
    if (!text.empty()) text += ' ';
    text += pass.transport == SearchTransport::Ipx    ? 'X'
            : pass.transport == SearchTransport::IPv4 ? '4'
                                                      : '6';
    text += std::to_string(SnmpVersionOf(pass));
  }
  return text;
}

// The transports and the switches a plan is made from, in one table row.
struct SearchSwitches {
  // The order of the fields matters: a table row fills them by position, the three availability
  // values first and then the four switches. The zeros make SearchSwitches{} a computer with no
  // transport and nothing to search.
  int TcpIpAvailable = 0;
  int IpxAvailable = 0;
  int IPv6Available = 0;
  int TcpIpSearch = 0;
  int IpxSearch = 0;
  int IPv4Search = 0;
  int IPv6Search = 0;
};

// Lets a table row stand in for the two structures the planner takes. Settings that are not copied
// here keep their defaults, among them the wait and community that a later test checks.
std::vector<SearchPass> PlanSearchPasses(int mode, const SearchSwitches& s, int osMajor) {
  LocalTransports transports;
  transports.TcpIpAvailable = s.TcpIpAvailable;
  transports.IpxAvailable = s.IpxAvailable;
  transports.IPv6Available = s.IPv6Available;
  SearchSettings settings;
  settings.TcpIpSearch = s.TcpIpSearch;
  settings.IpxSearch = s.IpxSearch;
  settings.IPv4Search = s.IPv4Search;
  settings.IPv6Search = s.IPv6Search;
  // The qualified name reaches the planner itself, which is declared directly in ps, and not this
  // helper of the same name in the unnamed namespace.
  return ps::PlanSearchPasses(mode, transports, settings, osMajor);
}

SearchSwitches AllOn() {
  SearchSwitches s;
  s.TcpIpAvailable = s.IpxAvailable = s.IPv6Available = 1;
  s.TcpIpSearch = s.IpxSearch = s.IPv4Search = s.IPv6Search = 1;
  return s;
}

template <typename Change>
SearchSwitches AllOnBut(Change change) {
  // Each call changes its own copy of the full set, so a row names only what differs and no row
  // affects another.
  SearchSwitches s = AllOn();
  change(s);
  return s;
}

TEST(SearchPlan, PassesByModeTransportsSwitchesAndSystem) {
  struct Case {
    const char* what;
    int mode;
    SearchSwitches switches;
    int osMajor;
    const char* passes;
  };
  // In these rows a pass needs its transport both available and searched, and IPv4 and IPv6 also
  // need the two TCP/IP values. Mode 13 with everything on gives three transports times two
  // versions, six passes, grouped by transport. IPv6 appears from major version 6 on, so a version
  // of 0 drops it just as 5 does.
  const Case kCases[] = {
      {"version 1/2c only", 1, AllOn(), 10, "X1 41 61"},
      {"SNMPv3 only", 3, AllOn(), 10, "X3 43 63"},
      {"both: every transport twice, version 1 first", 13, AllOn(), 10, "X1 X3 41 43 61 63"},
      {"major version 5 never searches IPv6", 13, AllOn(), 5, "X1 X3 41 43"},
      {"major version 6 does", 1, AllOn(), 6, "X1 41 61"},
      {"a failed version query reads as 0", 1, AllOn(), 0, "X1 41"},
      {"mode 0 runs nothing", 0, AllOn(), 10, ""},
      {"mode 2 runs nothing", 2, AllOn(), 10, ""},
      {"mode -1 runs nothing", -1, AllOn(), 10, ""},
      {"no IPX stack", 13, AllOnBut([](SearchSwitches& s) { s.IpxAvailable = 0; }), 10,
       "41 43 61 63"},
      {"IPX not searched", 1, AllOnBut([](SearchSwitches& s) { s.IpxSearch = 0; }), 10, "41 61"},
      {"no TCP/IP: IPX alone", 1, AllOnBut([](SearchSwitches& s) { s.TcpIpAvailable = 0; }), 10,
       "X1"},
      {"TCP/IP not searched: neither IPv4 nor IPv6", 3,
       AllOnBut([](SearchSwitches& s) { s.TcpIpSearch = 0; }), 10, "X3"},
      {"IPv4 not searched", 1, AllOnBut([](SearchSwitches& s) { s.IPv4Search = 0; }), 10, "X1 61"},
      {"IPv6 not searched", 1, AllOnBut([](SearchSwitches& s) { s.IPv6Search = 0; }), 10, "X1 41"},
      {"no IPv6 stack", 13, AllOnBut([](SearchSwitches& s) { s.IPv6Available = 0; }), 10,
       "X1 X3 41 43"},
      {"IPv4 alone", 13, AllOnBut([](SearchSwitches& s) { s.IpxSearch = s.IPv6Search = 0; }), 10,
       "41 43"},
      {"nothing searched", 13, SearchSwitches{}, 10, ""},
      {"any non-zero switch is on", 1, SearchSwitches{2, -1, 7, 2, 3, 4, 5}, 10, "X1 41 61"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Describe(PlanSearchPasses(c.mode, c.switches, c.osMajor)), c.passes) << c.what;
  }
}

TEST(SearchPlan, EveryPassHasTheSearchesWaitAndCommunity) {
  // Mode 13 with everything on yields all six combinations of transport and version, so each kind
  // of pass is checked.
  for (const SearchPass& pass : PlanSearchPasses(13, AllOn(), 10)) {
    EXPECT_EQ(pass.waitSeconds, 3);
    EXPECT_EQ(pass.community, "public");
    EXPECT_TRUE(BroadcastRequestOf(pass).has_value());
  }
}

TEST(SearchPlan, EntryNeedsAFamilyAndATransportToSearch) {
  struct Case {
    const char* what;
    SearchFamilyFilter families;
    int tcpIpSearch;
    int ipxSearch;
    bool runs;
  };
  // The rows check two conditions that must both hold: a model code or a family, and TCP/IP or
  // IPX. The first row has both transports and the fourth has both a model and a family, so each
  // condition is seen to fail alone.
  const Case kCases[] = {
      {"no model, no family", {0, false}, 1, 1, false},
      {"a model alone", {3, false}, 1, 0, true},
      {"a family alone", {0, true}, 0, 1, true},
      {"neither TCP/IP nor IPX", {3, true}, 0, 0, false},
      {"IPX alone", {3, true}, 0, 1, true},
      {"TCP/IP alone", {3, true}, 1, 0, true},
  };
  for (const Case& c : kCases) {
    SearchSettings switches;
    switches.TcpIpSearch = c.tcpIpSearch;
    switches.IpxSearch = c.ipxSearch;
    EXPECT_EQ(HasSomethingToSearch(c.families, switches), c.runs) << c.what;
  }
}

TEST(SearchPlan, SystemVersionComesFromTheVersionQuery) {
  {
    // The inner block ends this override before the next one for the same variable begins. The
    // values 5 and 6 are the two sides of the limit for IPv6.
    platform::testing::ScopedEnv major("PRINTSCOUT_OS_MAJOR", "5");
    EXPECT_EQ(OperatingSystemMajorVersion(), 5);
    EXPECT_FALSE(SystemSearchesIPv6(OperatingSystemMajorVersion()));
  }
  platform::testing::ScopedEnv major("PRINTSCOUT_OS_MAJOR", "6");
  EXPECT_TRUE(SystemSearchesIPv6(OperatingSystemMajorVersion()));
}

}  // namespace
}  // namespace ps
