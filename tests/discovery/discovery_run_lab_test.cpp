// The discovery run against the lab (discovery_run.lab), inside the lab's client namespace:
// for version modes 1, 3 and 13 over IPv4 and IPv6 the concurrent run gives exactly the rows
// and history records of the sequential algorithm, in the same order; the IPv4 range with
// both bounds inclusive, the IPv6 range and "Search local subnet"; a run stepped the way a
// dialog's host steps the loop.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "discovery/discovery_run.h"
#include "discovery/discovery_state.h"
#include "identify/select_families.h"
#include "lab_support/lab_network.h"
#include "modules/cipher_library.h"
#include "platform/message_box.h"
#include "snmp/request_loop.h"
#include "snmpsettings/snmp_settings_store.h"
#include "snmpsettings/snmp_settings_test_support.h"  // tests/snmpsettings: ScratchHome

namespace ps {
namespace {

constexpr int kCaller = 127;

enum Printer { kElm = 1, kCedar, kQV7720, kXR2, kOtherVendor, kHazel, kBirch };

std::string RowText(const DeviceRow& row) {
  return row.address + " | " + row.name + " | " + row.versionText + " | " + row.location + " | " +
         row.model;
}

struct Outcome {
  std::vector<std::string> rows;
  std::vector<std::string> history;
};

class DiscoveryRunLab : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!LabTestsCanRun() || CurrentLabPrefix().empty()) GTEST_SKIP() << "needs the lab (root)";
    unsetenv("PRINTSCOUT_OS_MAJOR");
    static const std::vector<LabPrinter> printers = ListLabPrinters(CurrentLabPrefix());
    printers_ = &printers;
    ASSERT_EQ(printers_->size(), 7u);
    previous_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      messages_.push_back(r.text);
      return 1;
    });
    // The stored SNMP settings: both versions, the ID file of labmd5 (MD5, code 1; DES, 2).
    test::StoreSnmpSettings(kCaller, 13,
                            test::IdFileUser{"labmd5", "labauth-md5", "labpriv-md5", 1, 2});
  }
  void TearDown() override {
    platform::SetMessageBoxHandler(previous_);
    EXPECT_TRUE(messages_.empty());
  }

  // A state as the dialog has it at start; `settings` changes it.
  template <typename Settings>
  std::unique_ptr<DiscoveryState> NewState(Settings settings) const {
    auto state = std::make_unique<DiscoveryState>(kCaller);
    state->PrepareSearch(SearchPurpose::kInteractive);
    test::ChangeSettings(*state, settings);
    return state;
  }

  static Outcome OutcomeOf(const DiscoveryState& state) {
    Outcome outcome;
    for (const DeviceRow& row : state.DeviceRows()) outcome.rows.push_back(RowText(row));
    for (const HistoryRecord& record : state.DiscoveredAddresses()) {
      outcome.history.push_back(record.address);
    }
    return outcome;
  }

  template <typename Settings>
  Outcome Concurrent(int mode, Settings settings) const {
    auto state = NewState(settings);
    snmp::RequestLoop loop;
    DiscoveryRun run(*state, loop);
    run.StartWithVersionMode(mode);
    run.Run();
    EXPECT_TRUE(run.Finished());
    return OutcomeOf(*state);
  }

  template <typename Settings>
  Outcome Sequential(int mode, Settings settings) const {
    auto state = NewState(settings);
    RunSequentialDiscovery(*state, mode);
    return OutcomeOf(*state);
  }

  const LabPrinter& At(int index) const { return printers_->at(index - 1); }
  std::string LinkLocal(int index) const { return At(index).linkLocal + "%eth0"; }

  // The printers whose rows start with one of the addresses, in row order.
  std::vector<std::string> Addresses(const Outcome& outcome) const {
    std::vector<std::string> addresses;
    for (const std::string& row : outcome.rows) addresses.push_back(row.substr(0, row.find(' ')));
    return addresses;
  }

  test::ScratchHome home_;
  const std::vector<LabPrinter>* printers_ = nullptr;
  std::vector<std::string> messages_;
  platform::MessageBoxHandler previous_;
};

const auto kAllFamilies = [](SearchSettings& s) { test::SelectAllFamilies(s); };

TEST_F(DiscoveryRunLab, EveryModeGivesTheRowsOfTheSequentialAlgorithm) {
  // Listed: every printer but the other vendor's; over SNMPv3 also not the Birch printer.
  const std::set<int> listedV1 = {kElm, kCedar, kQV7720, kXR2, kHazel, kBirch};
  const std::set<int> listedV3 = {kElm, kCedar, kQV7720, kXR2, kHazel};
  for (int mode : {1, 3, 13}) {
    const Outcome sequential = Sequential(mode, kAllFamilies);
    const Outcome concurrent = Concurrent(mode, kAllFamilies);
    EXPECT_EQ(concurrent.rows, sequential.rows) << "mode " << mode;
    EXPECT_EQ(concurrent.history, sequential.history) << "mode " << mode;

    // What the rows are: per pass (IPv4 v1, IPv4 v3, IPv6 v1, IPv6 v3) the listed printers.
    std::multiset<std::string> expected;
    for (const std::set<int>* listed :
         {mode != 3 ? &listedV1 : nullptr, mode != 1 ? &listedV3 : nullptr}) {
      if (listed == nullptr) continue;
      for (int index : *listed) {
        expected.insert(At(index).ipv4);
        expected.insert(LinkLocal(index));
      }
    }
    const std::vector<std::string> addresses = Addresses(concurrent);
    EXPECT_EQ(std::multiset<std::string>(addresses.begin(), addresses.end()), expected)
        << "mode " << mode;
    EXPECT_EQ(concurrent.history, addresses) << "mode " << mode;
  }
}

// UseSubnet 0: IPv4 answers from RangeFrom to RangeTo, both bounds included; IPv6 answers
// (link-local here) between the IPv6 bounds. UseSubnet 1: every IPv6 answer, IPv4 still by
// RangeFrom and RangeTo.
TEST_F(DiscoveryRunLab, RangesAndTheLocalSubnet) {
  for (int useSubnet : {0, 1}) {
    auto settings = [this, useSubnet](SearchSettings& s) {
      test::SelectAllFamilies(s);
      s.UseSubnet = useSubnet;
      s.RangeFrom = IPv4Address::FromText(At(kCedar).ipv4);
      s.RangeTo = IPv4Address::FromText(At(kQV7720).ipv4);
      s.IPv6RangeFrom = At(kCedar).linkLocal;
      s.IPv6RangeTo = At(kQV7720).linkLocal;
    };
    const Outcome concurrent = Concurrent(1, settings);
    EXPECT_EQ(concurrent.rows, Sequential(1, settings).rows) << useSubnet;
    const std::vector<std::string> addresses = Addresses(concurrent);
    std::multiset<std::string> expected = {At(kCedar).ipv4, At(kQV7720).ipv4};
    for (int index : useSubnet ? std::set<int>{kElm, kCedar, kQV7720, kXR2, kHazel, kBirch}
                               : std::set<int>{kCedar, kQV7720}) {
      expected.insert(LinkLocal(index));
    }
    EXPECT_EQ(std::multiset<std::string>(addresses.begin(), addresses.end()), expected)
        << useSubnet;
  }
}

// Stepped as a dialog's host steps the loop (its sockets and next wakeup), the run gives the
// same rows.
TEST_F(DiscoveryRunLab, ARunSteppedByAHost) {
  auto onlyIPv4 = [](SearchSettings& s) {
    test::SelectAllFamilies(s);
    s.IPv6Search = 0;
  };
  auto state = NewState(onlyIPv4);
  snmp::RequestLoop loop;
  DiscoveryRun run(*state, loop);
  std::vector<std::size_t> rowsSeen;
  run.onProgress = [&rowsSeen](const DiscoveryRun::Progress& p) { rowsSeen.push_back(p.rows); };
  run.StartWithVersionMode(13);
  while (!run.Finished()) loop.Step(loop.NextWakeup().value_or(loop.Now()));
  EXPECT_EQ(OutcomeOf(*state).rows, Sequential(13, onlyIPv4).rows);
  ASSERT_FALSE(rowsSeen.empty());
  EXPECT_EQ(rowsSeen.back(), state->DeviceRows().size());
}

// The rows `printscout search --json ARGS...` printed, as RowText gives them.
std::vector<std::string> SearchCommandRows(const std::string& args) {
  const std::string command = "'" + std::string(std::getenv("PRINTSCOUT_BINARY_DIR")) +
                              "/bin/printscout' search --json " + args;
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << command;
  }
  std::vector<std::string> rows;
  const nlohmann::json json = nlohmann::json::parse(out, nullptr, false);
  if (json.is_discarded()) {
    ADD_FAILURE() << "no JSON from " << command << ": " << out;
    return rows;
  }
  for (const auto& d : json["devices"]) {
    DeviceRow row;
    row.name = d["name"];
    row.address = d["address"];
    row.versionText = d["snmp"];
    row.location = d["location"];
    row.model = d["model"];
    rows.push_back(RowText(row));
  }
  return rows;
}

// `printscout search` lists what the dialog's search lists for the caller (its families, its
// stored version mode 13), and with --snmp and --ipv4-range what that search would list with
// that mode and "Search local subnet" off with that range.
TEST_F(DiscoveryRunLab, TheSearchCommandListsTheDialogsRows) {
  const Outcome stored = Sequential(0, [](SearchSettings&) {});
  EXPECT_FALSE(stored.rows.empty());
  EXPECT_EQ(SearchCommandRows("--caller 127"), stored.rows);

  auto inRange = [this](SearchSettings& s) {
    s.UseSubnet = 0;
    s.RangeFrom = IPv4Address::FromText(At(kElm).ipv4);
    s.RangeTo = IPv4Address::FromText(At(kQV7720).ipv4);
  };
  const Outcome ranged = Sequential(1, inRange);
  EXPECT_FALSE(ranged.rows.empty());
  EXPECT_EQ(SearchCommandRows("--snmp 1 --ipv4-range " + At(kElm).ipv4 + "-" + At(kQV7720).ipv4),
            ranged.rows);
}

}  // namespace
}  // namespace ps
