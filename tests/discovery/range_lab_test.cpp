// Range searches across the lab's router (ranges.lab), inside the lab's client namespace:
// `printscout search` and `printscout discover` with ranges list the caller's printers behind
// the router (their IPv4 rows, as local ones are listed), the installer search adds the stored
// list's passes, directed broadcasts reach the network behind the router, and every address
// without a printer ends its wait at the router's ICMP host unreachable; the sequential
// reference run lists what the concurrent run lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "address/range_plan.h"
#include "discovery/discovery_run.h"
#include "discovery/discovery_state.h"
#include "discovery/installer_discovery.h"
#include "discovery/range_pass.h"
#include "identify/select_families.h"
#include "lab_support/lab_network.h"
#include "modules/language_library.h"
#include "snmp/request_loop.h"
#include "snmpsettings/snmp_settings_test_support.h"  // tests/snmpsettings: ScratchHome

namespace ps {
namespace {

// The caller's printers behind the router (Cedar and Hazel; the Elm printer is not caller
// 127's) and the one on the client's segment.
const std::set<std::string> kRemote = {"203.0.113.11", "203.0.113.12", "203.0.113.13",
                                       "203.0.113.14"};
const std::string kLocal = "198.51.100.11";

// The addresses `printscout COMMAND --json ARGS...` printed.
std::set<std::string> Addresses(const std::string& command, const std::string& args) {
  const std::string line = "'" + std::string(std::getenv("PRINTSCOUT_BINARY_DIR")) +
                           "/bin/printscout' " + command + " --json " + args;
  std::string out;
  if (FILE* pipe = popen(line.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << line;
  }
  std::set<std::string> addresses;
  const nlohmann::json json = nlohmann::json::parse(out, nullptr, false);
  if (json.is_discarded()) {
    ADD_FAILURE() << "no JSON from " << line << ": " << out;
    return addresses;
  }
  for (const auto& d : json["devices"]) addresses.insert(d["address"].get<std::string>());
  return addresses;
}

bool HasAll(const std::set<std::string>& found, const std::set<std::string>& wanted) {
  for (const std::string& address : wanted) {
    if (!found.contains(address)) return false;
  }
  return true;
}

// Stores the list under the settings key of caller 127's type (language string 144).
void StoreSearchRanges(const std::string& list) {
  char key[260] = {};
  LanguageLibrary().LoadString(144, key, sizeof key);
  test::SetValue(key, kSearchRangesValueName, platform::REG_SZ, list + std::string(1, '\0'));
}

class RangeLab : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!LabTestsCanRun() || CurrentLabPrefix().empty()) GTEST_SKIP() << "needs the lab (root)";
    unsetenv("PRINTSCOUT_OS_MAJOR");
  }
  test::ScratchHome home_;
};

TEST_F(RangeLab, SearchListsThePrintersOfEachRangeBehindTheRouter) {
  for (const char* range : {"203.0.113.1-203.0.113.254", "203.0.112.0/22"}) {
    // The range replaces the local subnet: only the printers behind the router are listed.
    EXPECT_EQ(Addresses("search", std::string("--snmp 1 --ipv4-range ") + range), kRemote)
        << range;
  }
  // A range spanning the local subnet and the remote network gets both.
  std::set<std::string> both = kRemote;
  both.insert(kLocal);
  EXPECT_EQ(Addresses("search", "--snmp 1 --ipv4-range 198.51.100.0/24 --ipv4-range "
                                "203.0.113.0/24"),
            both);
  // IPv6 beyond the local prefix, by unicast too.
  const std::set<std::string> ipv6 = {"2001:db8:113::113:11", "2001:db8:113::113:12",
                                      "2001:db8:113::113:13", "2001:db8:113::113:14"};
  EXPECT_TRUE(HasAll(Addresses("search", "--snmp 1 --ipv6-range 2001:db8:113::113:0/120"), ipv6));
}

TEST_F(RangeLab, DiscoverReportsTheLocalAndTheRemotePrinters) {
  const std::set<std::string> found = Addresses("discover", "--ipv4-range 203.0.113.0/24");
  EXPECT_TRUE(HasAll(found, kRemote)) << ::testing::PrintToString(found);
  EXPECT_TRUE(found.contains(kLocal));
  EXPECT_FALSE(found.contains("203.0.113.15"));  // the Elm printer: not caller 127's
}

TEST_F(RangeLab, TheInstallerSearchUsesTheStoredList) {
  StoreSearchRanges("203.0.113.0/25");
  InstallerRunResult result = RunInstallerSearch(127);
  std::set<std::string> reported;
  for (const InstallerReportEntry& entry : result.entries) {
    if (entry.number > 0) reported.insert(entry.address);
  }
  EXPECT_TRUE(HasAll(reported, kRemote))
      << ::testing::PrintToString(reported) << " failure " << static_cast<int>(result.failure);

  // A stored list that does not parse is ignored whole: only the local network is searched.
  StoreSearchRanges("203.0.113.0/25 10.0.0.0/8");
  result = RunInstallerSearch(127);
  for (const InstallerReportEntry& entry : result.entries) {
    EXPECT_FALSE(kRemote.contains(entry.address)) << entry.address;
  }
}

TEST_F(RangeLab, ADirectedBroadcastReachesTheNetworkBehindTheRouter) {
  EXPECT_TRUE(HasAll(Addresses("search", "--snmp 1 --broadcast-address 203.0.115.255"), kRemote));
}

TEST_F(RangeLab, EveryAddressWithoutAPrinterEndsItsWaitAtTheRoutersUnreachable) {
  // 203.0.114.0/24 holds no printer: 254 unreachables, no responder, long before the wait.
  const RangePlan plan(ParseSearchRanges({"203.0.114.0/24"}).blocks, LocalNetworksOf(platform::SystemNetworkInfo()));
  SearchPass pass;
  pass.kind = PassKind::kRemoteRange;
  pass.remote = std::make_shared<const RangePlan>(plan);
  pass.rate = 1000;
  pass.waitSeconds = 30;
  snmp::BroadcastResult result;
  snmp::RequestLoop loop;
  loop.SubmitRange(*RangeRequestOf(pass), [&](const snmp::BroadcastResult& r) { result = r; });
  const auto start = std::chrono::steady_clock::now();
  loop.Run();
  EXPECT_EQ(result.asked, 254U);
  EXPECT_EQ(result.unreachable, 254U);
  EXPECT_TRUE(result.responders.empty());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

}  // namespace
}  // namespace ps

namespace ps {
namespace {

// The reference run sends the plan's passes beyond the local networks too, and lists what
// the concurrent run lists.
class RangeReferenceLab : public RangeLab {
 protected:
  template <typename Change>
  std::unique_ptr<DiscoveryState> NewState(Change change,
                                           std::optional<RemoteSearch> given = std::nullopt) {
    auto state = std::make_unique<DiscoveryState>(127);
    state->PrepareSearch(SearchPurpose::kInteractive);
    test::ChangeSettings(*state, change);
    test::SelectAllFamilies(*state);
    state->SetGivenRemoteSearch(std::move(given));
    return state;
  }

  static std::vector<std::string> Rows(const DiscoveryState& state) {
    std::vector<std::string> rows;
    for (const DeviceRow& row : state.DeviceRows()) rows.push_back(row.address);
    return rows;
  }

  template <typename Change>
  void ExpectTheSameRows(Change change, const std::optional<RemoteSearch>& given,
                         const std::set<std::string>& wanted) {
    auto concurrent = NewState(change, given);
    snmp::RequestLoop loop;
    DiscoveryRun run(*concurrent, loop);
    run.StartWithVersionMode(1);
    run.Run();
    auto sequential = NewState(change, given);
    RunSequentialDiscovery(*sequential, 1);
    // Within a pass the rows come in order of arrival, which differs from run to run on a
    // real network (a printer answers late): the same rows, as many times each.
    std::vector<std::string> rows = Rows(*concurrent);
    std::vector<std::string> reference = Rows(*sequential);
    std::sort(rows.begin(), rows.end());
    std::sort(reference.begin(), reference.end());
    EXPECT_EQ(reference, rows);
    for (const std::string& address : wanted) {
      EXPECT_NE(std::find(rows.begin(), rows.end(), address), rows.end()) << address;
    }
  }
};

TEST_F(RangeReferenceLab, TheSettingsRangeBeyondTheSubnetIsSearchedByBothRuns) {
  ExpectTheSameRows(
      [](SearchSettings& s) {
        s.UseSubnet = 0;
        s.IPv6Search = 0;
        s.RangeFrom = IPv4Address::FromText("203.0.113.1");
        s.RangeTo = IPv4Address::FromText("203.0.113.254");
      },
      std::nullopt, kRemote);
}

TEST_F(RangeReferenceLab, GivenRangesAndADirectedBroadcastAreSearchedByBothRuns) {
  RemoteSearch given = *ParseRemoteSearchList("203.0.113.0/25 broadcast=203.0.115.255").search;
  ExpectTheSameRows([](SearchSettings& s) { s.IPv6Search = 0; }, given, kRemote);
}

}  // namespace
}  // namespace ps
