// The installer search against the lab (installer.lab): what each caller code reports, the
// numbering across passes and runs, the OS-version and NetWare rules, the bad answers, and
// that the concurrent search leaves exactly what the sequential one leaves.
//
// The whole test runs inside the lab's client namespace (entered in main, before any socket
// is opened): every broadcast and multicast stays in the lab.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "address/ipv6_text.h"
#include "discovery/installer_discovery.h"
#include "identify/installer_report.h"
#include "discovery/ipx_over_udp.h"
#include "discovery/scoped_home.h"
#include "lab_support/lab_network.h"

namespace ps {
namespace {

// The printers of installer.lab by index.
enum Printer {
  kHazel = 1,
  kElm = 2,
  kCedar = 3,
  kOak = 4,
  kSpruceP30 = 5,
  kSpruce = 6,
  kAlderP142 = 7,
  kAlderP1421 = 8,
  kMaple = 9,
  kBirch = 10,
  kWillow = 11,
  kLarch = 12,
  kSilentReads = 13,
  kNoSysObjectId = 14,
  kHugeName = 15,
  kBinaryName = 16,
  kTextSysObjectId = 17,
  kNoNameNoLocation = 18,
  kLongName = 19,
};

std::string FullIPv6(const std::string& text) {
  char full[kIPv6OutputSize] = {};
  return ExpandIPv6Text(text.c_str(), full) == 1 ? std::string(full) : std::string();
}

class InstallerLab : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!LabTestsCanRun() || CurrentLabPrefix().empty()) GTEST_SKIP() << "needs the lab (root)";
    unsetenv("PRINTSCOUT_OS_MAJOR");
    static const std::vector<LabPrinter> printers = ListLabPrinters(CurrentLabPrefix());
    printers_ = &printers;
    ASSERT_EQ(printers_->size(), 19u);
  }

  // The printer a reported address belongs to, 0 for none. IPv6 addresses come in the full
  // form, a link-local one with the client's interface as its scope.
  int PrinterOf(const std::string& address) const {
    for (const LabPrinter& p : *printers_) {
      if (address == p.ipv4 || address == FullIPv6(p.ipv6) ||
          address == FullIPv6(p.linkLocal) + "%eth0" || address == test::IpxTextOf(p.ipv4)) {
        return p.index;
      }
    }
    return 0;
  }

  // Reported printers of a run, in report order, with the pass of each.
  std::vector<std::pair<InstallerPass, int>> Reported(const InstallerRunResult& result) const {
    std::vector<std::pair<InstallerPass, int>> out;
    for (const InstallerReportEntry& e : result.entries) {
      if (e.number > 0) out.emplace_back(e.pass, PrinterOf(e.address));
    }
    return out;
  }

  static std::vector<int> OfPass(const std::vector<std::pair<InstallerPass, int>>& reported,
                                 InstallerPass pass) {
    std::vector<int> out;
    for (auto [p, index] : reported) {
      if (p == pass) out.push_back(index);
    }
    return out;
  }

  std::map<std::string, std::string> StoredTexts() const {
    std::map<std::string, std::string> texts;
    for (auto& [name, value] : test::ValuesOf(test::InstallerKeyPath())) {
      EXPECT_EQ(value.type, platform::REG_SZ) << name;
      EXPECT_TRUE(!value.bytes.empty() && value.bytes.back() == '\0') << name;
      texts[name] = value.bytes.substr(0, value.bytes.empty() ? 0 : value.bytes.size() - 1);
    }
    return texts;
  }

  const std::vector<LabPrinter>* printers_ = nullptr;
};

TEST_F(InstallerLab, Caller127ReportsItsFamiliesOnIPv4ThenIPv6) {
  test::ScopedHome home;
  InstallerRunResult result = RunInstallerSearch(127);
  auto reported = Reported(result);
  const std::vector<int> expected = {kHazel,      kCedar,           kOak,
                                     kMaple,      kBirch,           kHugeName,
                                     kBinaryName, kTextSysObjectId, kNoNameNoLocation,
                                     kLongName};
  EXPECT_EQ(OfPass(reported, InstallerPass::IPv4), expected);
  EXPECT_EQ(OfPass(reported, InstallerPass::IPv6), expected);
  ASSERT_EQ(result.reportCount, 20);
  // Numbers run on from the IPv4 pass into the IPv6 pass, in report order.
  int n = 0;
  for (const InstallerReportEntry& e : result.entries) {
    if (e.number > 0) {
      EXPECT_EQ(e.number, ++n);
    }
  }
  // Every answer went to the report: 19 printers on each pass.
  EXPECT_EQ(result.entries.size(), 38u);

  auto texts = StoredTexts();
  EXPECT_EQ(texts.size(), 20u * 5u);
  for (int number = 1; number <= 20; ++number) {
    std::string s = std::to_string(number);
    int index = PrinterOf(texts["Address" + s]);
    ASSERT_NE(index, 0) << texts["Address" + s];
    EXPECT_EQ(texts["SNMP Version" + s], "");
    std::map<std::string, std::string> info = LabPrinterInfo(CurrentLabPrefix(), index);
    if (index == kHugeName) {
      // 64 KiB do not fit an SNMP datagram: the read fails and leaves the name empty.
      EXPECT_EQ(texts["Name" + s], "");
      EXPECT_EQ(texts["Location" + s], info["ctlLocation"]);
    } else if (index == kLongName) {
      EXPECT_EQ(texts["Name" + s], std::string(259, 'M'));
    } else if (index == kBinaryName) {
      EXPECT_EQ(texts["Name" + s], "AB\xff");  // up to the NUL
      EXPECT_EQ(texts["Location" + s],
                "\x01\x02\x03\x7f\xc0\x9b\xe2\x80\xae\xe2\x80\x8b\xc2\x9b\x1b[2J");
    } else if (index == kNoNameNoLocation) {
      EXPECT_EQ(texts["Name" + s], "");
      EXPECT_EQ(texts["Location" + s], "");
    } else {
      EXPECT_EQ(texts["Name" + s], info["ctlName"]) << index;
      EXPECT_EQ(texts["Location" + s], info["ctlLocation"]) << index;
    }
    EXPECT_EQ(texts["Model" + s], info["hrDeviceDescr"]) << index;
    if (number > 10) {
      // The IPv6 address is the full form (a link-local one with its scope, so that the
      // installer can reach it).
      const std::string& address = texts["Address" + s];
      EXPECT_TRUE(address.size() == 39 || address.rfind("%eth0") == 39) << address;
    }
  }
}

TEST_F(InstallerLab, CallerCodesAndTheirEdgeCases) {
  struct Case {
    int callerCode;
    std::vector<int> ipv4;
  };
  for (const Case& c : {
           Case{21, {}},
           Case{137, {kSpruce}},  // not P.30
           Case{139, {kSpruce, kWillow}},
           Case{103,
                {kHazel, kElm, kCedar, kAlderP142, kMaple, kBirch, kHugeName, kBinaryName,
                 kTextSysObjectId, kNoNameNoLocation, kLongName}},  // P.14.2, not P.14.2.1
           Case{47, {kLarch}},
       }) {
    test::ScopedHome home;
    InstallerRunResult result = RunInstallerSearch(c.callerCode);
    auto reported = Reported(result);
    EXPECT_EQ(OfPass(reported, InstallerPass::IPv4), c.ipv4) << c.callerCode;
    EXPECT_EQ(OfPass(reported, InstallerPass::IPv6), c.ipv4) << c.callerCode;
    EXPECT_EQ(StoredTexts().size(), 10u * c.ipv4.size()) << c.callerCode;
  }
}

TEST_F(InstallerLab, SecondRunStartsAgainAtOneAndLeavesOnlyItsOwnDevices) {
  test::ScopedHome home;
  ASSERT_EQ(RunInstallerSearch(127).reportCount, 20);
  ASSERT_EQ(RunInstallerSearch(137).reportCount, 2);
  auto after = StoredTexts();
  EXPECT_EQ(PrinterOf(after["Address1"]), kSpruce);
  EXPECT_EQ(PrinterOf(after["Address2"]), kSpruce);
  EXPECT_EQ(after["Name1"], LabPrinterInfo(CurrentLabPrefix(), kSpruce)["ctlName"]);
  // Numbers 3 to 20 of the first run went with the second run's last report.
  EXPECT_EQ(after.size(), 2u * 5u);
  EXPECT_EQ(after.count("Address3"), 0u);
  EXPECT_EQ(after.count("Model20"), 0u);
}

TEST_F(InstallerLab, ConcurrentRunLeavesExactlyWhatTheSequentialRunLeaves) {
  // All three passes: an adequate NetWare client and IPX carried over UDP.
  test::ScopedIpxOverUdp ipx;
  test::ScopedEnv modules("PRINTSCOUT_MODULE_PATH", test::ModulePathWithNetware("netware"));
  test::ScopedEnv version("PRINTSCOUT_TEST_NETWARE_VERSION", "4.60");
  std::map<std::string, std::string> sequentialTexts, concurrentTexts;
  InstallerRunResult sequential, concurrent;
  {
    test::ScopedHome home;
    InstallerRunOptions options;
    options.sequential = true;
    sequential = RunInstallerSearch(127, options);
    sequentialTexts = StoredTexts();
  }
  {
    test::ScopedHome home;
    concurrent = RunInstallerSearch(127);
    concurrentTexts = StoredTexts();
  }
  EXPECT_EQ(sequential.reportCount, 30);
  EXPECT_EQ(sequentialTexts.size(), 30u * 5u);
  EXPECT_EQ(concurrentTexts, sequentialTexts);
  ASSERT_EQ(concurrent.entries.size(), sequential.entries.size());
  for (std::size_t i = 0; i < sequential.entries.size(); ++i) {
    EXPECT_EQ(concurrent.entries[i].pass, sequential.entries[i].pass) << i;
    EXPECT_EQ(concurrent.entries[i].address, sequential.entries[i].address) << i;
    EXPECT_EQ(concurrent.entries[i].number, sequential.entries[i].number) << i;
  }
}

TEST_F(InstallerLab, IpxPassRunsFirstOnlyWithAnAdequateNetwareClient) {
  test::ScopedIpxOverUdp ipx;
  test::ScopedEnv modules("PRINTSCOUT_MODULE_PATH", test::ModulePathWithNetware("netware"));
  const std::vector<int> expected = {kHazel,      kCedar,           kOak,
                                     kMaple,      kBirch,           kHugeName,
                                     kBinaryName, kTextSysObjectId, kNoNameNoLocation,
                                     kLongName};
  struct Case {
    const char* version;
    bool ipx;
  };
  for (const Case& c : {Case{"4.60", true}, Case{"4.59", false}, Case{"5.0", true},
                        Case{"3.99", false}, Case{"fail", false}}) {
    test::ScopedHome home;
    test::ScopedEnv version("PRINTSCOUT_TEST_NETWARE_VERSION", c.version);
    InstallerRunResult result = RunInstallerSearch(127);
    auto reported = Reported(result);
    EXPECT_EQ(OfPass(reported, InstallerPass::Ipx), c.ipx ? expected : std::vector<int>{})
        << c.version;
    EXPECT_EQ(OfPass(reported, InstallerPass::IPv4), expected) << c.version;
    EXPECT_EQ(result.reportCount, c.ipx ? 30 : 20) << c.version;
    if (!c.ipx) continue;
    // IPX first, then IPv4, then IPv6; an IPX address as network:node.
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.front().first, InstallerPass::Ipx);
    auto texts = StoredTexts();
    const LabPrinter& hazel = printers_->at(kHazel - 1);
    EXPECT_EQ(texts["Address1"], test::IpxTextOf(hazel.ipv4));
    EXPECT_EQ(texts["Name1"], LabPrinterInfo(CurrentLabPrefix(), kHazel)["ctlName"]);
    EXPECT_EQ(texts["Address11"], hazel.ipv4);
    EXPECT_EQ(PrinterOf(texts["Address21"]), kHazel);
    EXPECT_EQ(texts["Address21"].size() >= 39, true) << texts["Address21"];
  }
}

TEST_F(InstallerLab, OldSystemSearchesNoIPv6) {
  test::ScopedHome home;
  test::ScopedEnv oldSystem("PRINTSCOUT_OS_MAJOR", "5");
  InstallerRunResult result = RunInstallerSearch(127);
  EXPECT_EQ(result.reportCount, 10);
  for (const InstallerReportEntry& e : result.entries) {
    EXPECT_EQ(e.pass, InstallerPass::IPv4) << e.address;
  }
  test::ScopedEnv newSystem("PRINTSCOUT_OS_MAJOR", "6");
  EXPECT_EQ(RunInstallerSearch(127).reportCount, 20);
}

TEST_F(InstallerLab, NetwareClientAddsAnIpxPassThatFindsNothingWithoutIpx) {
  // Linux has no IPX: with an adequate NetWare client the IPX pass runs and finds nothing; the
  // other passes report as before.
  test::ScopedHome home;
  test::ScopedEnv modules("PRINTSCOUT_MODULE_PATH", test::ModulePathWithNetware("netware"));
  test::ScopedEnv version("PRINTSCOUT_TEST_NETWARE_VERSION", "5.0");
  InstallerRunResult result = RunInstallerSearch(127);
  EXPECT_EQ(result.reportCount, 20);
  EXPECT_EQ(result.entries.front().pass, InstallerPass::IPv4);
}

TEST_F(InstallerLab, StoreThatCannotBeWrittenLosesTheValuesAndStillReturns) {
  test::ScopedHome home;
  { std::ofstream(home.path() / "registry.sqlite3") << "not a store\n"; }
  InstallerRunResult result = RunInstallerSearch(127);
  EXPECT_EQ(result.reportCount, 20);  // numbers are used all the same
  EXPECT_TRUE(test::ValuesOf(test::InstallerKeyPath()).empty());
  std::ifstream file(home.path() / "registry.sqlite3");
  std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "not a store\n");
  EXPECT_EQ(DoNetworkDiscoveryInstallerRun(127).failure, InstallerRunFailure::kStoreNotOurs);
}

// The export itself, looked up by name in libprintscout.so as an installer does, leaves the
// same report as the search behind it.
TEST_F(InstallerLab, ExportedInstallerSearchReportsWhatTheSearchReports) {
  test::ScopedHome home;
  const char* modulePath = std::getenv("PRINTSCOUT_MODULE_PATH");
  ASSERT_NE(modulePath, nullptr);
  const std::string library = std::string(modulePath) + "/libprintscout.so";
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  using InstallerExport = int (*)(int);
  auto doNetworkDiscoveryInstaller =
      reinterpret_cast<InstallerExport>(dlsym(handle, "DoNetworkDiscoveryInstaller"));
  ASSERT_NE(doNetworkDiscoveryInstaller, nullptr);
  EXPECT_EQ(doNetworkDiscoveryInstaller(127), 1);
  const std::map<std::string, std::string> exported = StoredTexts();
  dlclose(handle);

  test::ScopedHome second;
  ASSERT_EQ(RunInstallerSearch(127).reportCount, 20);
  EXPECT_EQ(exported, StoredTexts());
  EXPECT_FALSE(exported.empty());
}

TEST_F(InstallerLab, DiscoverCommandPrintsTheReportedDevicesFromTheStore) {
  test::ScopedHome home;
  std::string tool = std::string(getenv("PRINTSCOUT_BINARY_DIR")) + "/bin/printscout";
  std::string out = (home.path() / "out.json").string();
  std::string command = tool + " discover --caller 139 --json > " + out;
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream file(out);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find('\r'), std::string::npos) << "no progress line off a terminal";
  nlohmann::json json = nlohmann::json::parse(text);
  EXPECT_EQ(json["caller"], 139);
  ASSERT_EQ(json["devices"].size(), 4u);
  const nlohmann::json& first = json["devices"][0];
  EXPECT_EQ(first["number"], 1);
  EXPECT_EQ(PrinterOf(first["address"]), kSpruce);
  EXPECT_EQ(first["name"], LabPrinterInfo(CurrentLabPrefix(), kSpruce)["ctlName"]);
  EXPECT_EQ(first["location"], LabPrinterInfo(CurrentLabPrefix(), kSpruce)["ctlLocation"]);
  EXPECT_EQ(first["model"], LabPrinterInfo(CurrentLabPrefix(), kSpruce)["hrDeviceDescr"]);
  EXPECT_EQ(PrinterOf(json["devices"][1]["address"]), kWillow);
  EXPECT_EQ(PrinterOf(json["devices"][2]["address"]), kSpruce);
  EXPECT_EQ(json["devices"][3]["number"], 4);

  // A caller code without families: one line says why nothing is reported, and the search
  // runs as the export's does. An empty code is a usage error (it is no caller 0).
  const std::string err = (home.path() / "err.txt").string();
  ASSERT_EQ(std::system((tool + " discover --caller 21 > " + out + " 2> " + err).c_str()), 0);
  std::ifstream errFile(err);
  std::string errText((std::istreambuf_iterator<char>(errFile)), std::istreambuf_iterator<char>());
  EXPECT_EQ(errText, "printscout: caller 21 has no printer families: nothing is reported\n");
  const int empty = std::system((tool + " discover --caller '' > " + out + " 2> " + err).c_str());
  EXPECT_TRUE(WIFEXITED(empty) && WEXITSTATUS(empty) == 2) << empty;

  // A printer that serves its sysObjectID as a text is reported like the others.
  ASSERT_EQ(std::system((tool + " discover --caller 127 --json > " + out).c_str()), 0);
  std::ifstream file127(out);
  const nlohmann::json json127 = nlohmann::json::parse(file127);
  std::vector<int> reported127;
  for (const nlohmann::json& device : json127["devices"]) {
    reported127.push_back(PrinterOf(device["address"]));
  }
  EXPECT_EQ(std::count(reported127.begin(), reported127.end(), int{kTextSysObjectId}), 2);

  // The table: a header and one aligned row per device.
  std::string table = (home.path() / "out.txt").string();
  ASSERT_EQ(std::system((tool + " discover --caller 137 > " + table).c_str()), 0);
  std::ifstream tableFile(table);
  std::vector<std::string> lines;
  for (std::string line; std::getline(tableFile, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("No.  Address", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].find("Spruce-6"), lines[0].find("Name"));
  EXPECT_EQ(lines[2].find("Spruce-6"), lines[0].find("Name"));

  // Device texts reach the terminal with their control and non-UTF-8 bytes escaped.
  ASSERT_EQ(std::system((tool + " discover --caller 89 > " + table).c_str()), 0);
  std::ifstream juniperFile(table);
  std::string juniper((std::istreambuf_iterator<char>(juniperFile)),
                      std::istreambuf_iterator<char>());
  EXPECT_NE(juniper.find("AB\\xff "), std::string::npos) << juniper;
  EXPECT_NE(juniper.find("\\x01\\x02\\x03\\x7f\\xc0\\x9b\\u{202e}\\u{200b}\\u{009b}\\x1b[2J"),
            std::string::npos)
      << juniper;
  EXPECT_EQ(juniper.find('\x01'), std::string::npos);
  EXPECT_EQ(juniper.find('\x1b'), std::string::npos);
  // The JSON keeps the exact text (its bytes that are not UTF-8 as U+FFFD).
  ASSERT_EQ(std::system((tool + " discover --caller 89 --json > " + out).c_str()), 0);
  std::ifstream juniperJson(out);
  const nlohmann::json exact = nlohmann::json::parse(juniperJson);
  bool found = false;
  for (const auto& device : exact["devices"]) {
    const std::string location = device["location"];
    found = found || (location.starts_with("\x01\x02\x03\x7f") &&
                      location.ends_with("\xe2\x80\xae\xe2\x80\x8b\xc2\x9b\x1b[2J"));
  }
  EXPECT_TRUE(found) << exact.dump();
}

}  // namespace
}  // namespace ps
