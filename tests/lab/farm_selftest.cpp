// The printer farm's self-tests. The fixture lab (farm.lab) holds a farm of 1,021 printers on
// 198.18.0.0/22 beside three namespaced printers on the same bridge: every farm address is
// listed; the broadcasts and ff02::1 get exactly one answer from every printer that may
// answer (the namespaced ones as before); reads of a farm address return that printer's own
// objects, with SNMPv1's noSuchName for an unknown object; slow, silent and lossy printers
// behave as the lab file says. Labs of the tests' own cover `down`, the client's subnet
// option and bad farm lines.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lab_support/lab_network.h"

namespace ps {
namespace {

constexpr int kLabPrinters = 3;
constexpr int kFarmPrinters = 1021;
constexpr int kSlowDelayMs = 2500;  // farm.lab's slowdelay: past every broadcast wait below

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

// A farm printer as `lab list` shows it: the namespaced printers' columns and its behaviour.
struct FarmPrinter {
  int index = 0;
  std::string ipv4, ipv6, linkLocal, behaviour;
};

std::vector<FarmPrinter> ListFarm(const std::string& prefix) {
  std::vector<FarmPrinter> out;
  for (const std::string& line : Lines(RunLab({"list", prefix}).out)) {
    std::istringstream words(line);
    FarmPrinter p;
    std::string name, profile;
    if (words >> p.index >> name >> p.ipv4 >> p.ipv6 >> profile >> p.linkLocal >> p.behaviour) {
      out.push_back(p);
    }
  }
  return out;
}

// The addresses that answered one request (lab/tools/snmp-replies), each as often as it did.
std::multiset<std::string> Repliers(const std::string& prefix, const std::string& target,
                                    const char* wait = "1.5") {
  LabCommandResult r = RunInClient(prefix, {LabTool("snmp-replies"), "--wait", wait, target});
  EXPECT_EQ(r.status, 0) << r.err;
  std::multiset<std::string> out;
  for (const std::string& line : Lines(r.out)) out.insert(line.substr(0, line.find(' ')));
  return out;
}

// snmpget's values (-Oqv) or its error text.
LabCommandResult Get(const std::string& prefix, const std::vector<std::string>& args) {
  std::vector<std::string> argv{"snmpget", "-Oqv", "-On", "-t", "1", "-r", "0"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunInClient(prefix, argv);
}

class FarmSelfTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!LabTestsCanRun() || CurrentLabPrefix().empty()) return;
    lab_ = ListLabPrinters(CurrentLabPrefix());
    farm_ = ListFarm(CurrentLabPrefix());
  }

  void SetUp() override {
    if (!LabTestsCanRun()) GTEST_SKIP() << "lab tests need root";
    if (CurrentLabPrefix().empty()) GTEST_SKIP() << "PRINTSCOUT_LAB is not set (run via ctest)";
    prefix_ = CurrentLabPrefix();
    ASSERT_EQ(lab_.size(), static_cast<std::size_t>(kLabPrinters + kFarmPrinters));
    ASSERT_EQ(farm_.size(), static_cast<std::size_t>(kFarmPrinters));
  }

  const FarmPrinter& First(const std::string& behaviour) const {
    for (const auto& p : farm_) {
      if (p.behaviour == behaviour) return p;
    }
    ADD_FAILURE() << "no " << behaviour << " printer";
    return farm_.front();
  }

  std::string prefix_;
  static inline std::vector<LabPrinter> lab_;
  static inline std::vector<FarmPrinter> farm_;
};

TEST_F(FarmSelfTest, EveryFarmAddressIsListedOnceOnTheFarmsSubnets) {
  std::set<std::string> ipv4, ipv6;
  std::map<std::string, int> behaviours;
  for (const auto& p : farm_) {
    EXPECT_EQ(p.ipv4.rfind("198.18.", 0), 0u) << p.ipv4;
    EXPECT_NE(p.ipv4, "198.18.0.1");  // the client's
    EXPECT_NE(p.ipv4, "198.18.3.255");
    EXPECT_EQ(p.ipv6.rfind("2001:db8:18::", 0), 0u) << p.ipv6;
    ipv4.insert(p.ipv4);
    ipv6.insert(p.ipv6);
    ++behaviours[p.behaviour];
  }
  EXPECT_EQ(ipv4.size(), farm_.size());
  EXPECT_EQ(ipv6.size(), farm_.size());
  EXPECT_EQ(farm_.front().index, kLabPrinters + 1);
  EXPECT_EQ(farm_.front().ipv4, "198.18.0.2");
  EXPECT_EQ(farm_.back().ipv4, "198.18.3.254");
  EXPECT_EQ(farm_.back().ipv6, "2001:db8:18::3:254");
  EXPECT_EQ(behaviours, (std::map<std::string, int>{
                            {"lossy", 10}, {"normal", kFarmPrinters - 30}, {"silent", 10},
                            {"slow", 10}}));
  // The farm's first address is on the client too, after the lab's own.
  LabCommandResult r = RunInClient(prefix_, {"ip", "-o", "-4", "addr", "show", "dev", "eth0"});
  const auto lab = r.out.find("198.51.100.1/24");
  const auto farm = r.out.find("198.18.0.1/22");
  ASSERT_NE(lab, std::string::npos) << r.out;
  ASSERT_NE(farm, std::string::npos) << r.out;
  EXPECT_LT(lab, farm) << r.out;
}

TEST_F(FarmSelfTest, BroadcastsAndMulticastGetOneAnswerFromEveryPrinterThatMayAnswer) {
  // Slow printers answer after the wait and lossy ones (loss=100) never; silent ones answer
  // broadcasts and multicasts, not reads.
  std::multiset<std::string> ipv4, linkLocal, global;
  for (int i = 0; i < kLabPrinters; ++i) {
    ipv4.insert(lab_[static_cast<std::size_t>(i)].ipv4);
    linkLocal.insert(lab_[static_cast<std::size_t>(i)].linkLocal + "%eth0");
  }
  for (const auto& p : farm_) {
    if (p.behaviour == "slow" || p.behaviour == "lossy") continue;
    ipv4.insert(p.ipv4);
    linkLocal.insert(p.linkLocal + "%eth0");
  }
  std::multiset<std::string> farmIPv4;
  for (const auto& p : farm_) {
    if (p.behaviour != "slow" && p.behaviour != "lossy") farmIPv4.insert(p.ipv4);
  }
  EXPECT_EQ(Repliers(prefix_, "255.255.255.255"), ipv4);
  EXPECT_EQ(Repliers(prefix_, "ff02::1%eth0"), linkLocal);
  // The farm's own broadcast address reaches the farm only; the lab's its printers only.
  EXPECT_EQ(Repliers(prefix_, "198.18.3.255"), farmIPv4);
  std::multiset<std::string> labIPv4;
  for (int i = 0; i < kLabPrinters; ++i) labIPv4.insert(lab_[static_cast<std::size_t>(i)].ipv4);
  EXPECT_EQ(Repliers(prefix_, "198.51.100.255"), labIPv4);
}

TEST_F(FarmSelfTest, ReadsOfAFarmAddressReturnThatPrintersOwnObjects) {
  const std::vector<const FarmPrinter*> sample{&farm_.front(), &farm_[500], &farm_.back()};
  for (const FarmPrinter* p : sample) {
    if (p->behaviour != "normal") continue;
    const std::map<std::string, std::string> info = LabPrinterInfo(prefix_, p->index);
    for (const std::string& address : {p->ipv4, "udp6:[" + p->ipv6 + "]",
                                       "udp6:[" + p->linkLocal + "%eth0]"}) {
      LabCommandResult r =
          Get(prefix_, {"-v1", "-c", "public", address, "1.3.6.1.2.1.1.2.0", "1.3.6.1.2.1.1.5.0",
                        "1.3.6.1.2.1.1.6.0", "1.3.6.1.4.1.271828.2.3.50.1.2.3.1.2.1.1"});
      ASSERT_EQ(r.status, 0) << address << ": " << r.err;
      EXPECT_EQ(Lines(r.out), (std::vector<std::string>{
                                  "." + info.at("sysObjectID"), "\"" + info.at("sysName") + "\"",
                                  "\"" + info.at("sysLocation") + "\"",
                                  "\"" + info.at("ctlName") + "\""}))
          << address;
    }
    LabCommandResult next = RunInClient(
        prefix_, {"snmpgetnext", "-v1", "-c", "public", "-On", p->ipv4, "1.3.6.1.2.1.25.3.2.1.3"});
    EXPECT_NE(next.out.find(".1.3.6.1.2.1.25.3.2.1.3.1 = STRING: \"" + info.at("hrDeviceDescr")),
              std::string::npos)
        << next.out << next.err;
  }
  // Version 1 answers an unknown object with noSuchName; v2c with noSuchObject; another
  // community gets nothing.
  const std::string address = farm_.front().ipv4;
  LabCommandResult v1 = Get(prefix_, {"-v1", "-c", "public", address, "1.3.6.1.2.1.1.5.0",
                                      "1.3.6.1.2.1.1.9.0"});
  EXPECT_NE(v1.err.find("noSuchName"), std::string::npos) << v1.out << v1.err;
  EXPECT_NE(v1.err.find("1.3.6.1.2.1.1.9.0"), std::string::npos) << v1.err;
  LabCommandResult v2 = Get(prefix_, {"-v2c", "-c", "public", address, "1.3.6.1.2.1.1.9.0"});
  EXPECT_NE(v2.out.find("No Such Object"), std::string::npos) << v2.out << v2.err;
  LabCommandResult wrong = Get(prefix_, {"-v1", "-c", "private", address, "1.3.6.1.2.1.1.5.0"});
  EXPECT_NE(wrong.status, 0);
  EXPECT_NE(wrong.err.find("Timeout"), std::string::npos) << wrong.err;
}

TEST_F(FarmSelfTest, SlowSilentAndLossyPrintersBehaveAsTheLabFileSays) {
  for (const char* behaviour : {"silent", "lossy"}) {
    LabCommandResult r = Get(prefix_, {"-v1", "-c", "public", First(behaviour).ipv4,
                                       "1.3.6.1.2.1.1.5.0"});
    EXPECT_NE(r.status, 0) << behaviour;
  }
  // A slow printer answers, but no earlier than its delay.
  const FarmPrinter& slow = First("slow");
  LabCommandResult r = RunInClient(prefix_, {LabTool("snmp-replies"), "--times", "--wait", "4",
                                             slow.ipv4});
  std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 1u) << r.out << r.err;
  EXPECT_GE(std::stoi(lines[0]), kSlowDelayMs) << lines[0];
  // The farm counts what reached it.
  LabCommandResult counters = RunLab({"counters", prefix_});
  EXPECT_NE(counters.out.find("\nfarm unicast="), std::string::npos) << counters.out;
}

TEST_F(FarmSelfTest, ThePrintPortListensOnEveryFarmAddress) {
  for (const std::string& where : {farm_.front().ipv4, farm_.back().ipv6}) {
    EXPECT_EQ(RunInClient(prefix_, {"bash", "-c", "exec 3<>/dev/tcp/" + where + "/9100"}).status,
              0)
        << where;
  }
}

// --- Labs of the tests' own ---

bool PathExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool ProcessAlive(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
}

class FarmScopedLabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!LabTestsCanRun()) GTEST_SKIP() << "lab tests need root";
  }
};

TEST_F(FarmScopedLabTest, AFarmAloneComesUpAndDownLeavesNothing) {
  std::string prefix;
  pid_t pid = 0;
  {
    ScopedLab lab("client subnet=farm\nfarm 5 alder-snmpd spread=10\n");
    ASSERT_TRUE(lab.ok()) << lab.error();
    prefix = lab.prefix();
    std::ifstream in("/run/printscout-lab/" + prefix + "/farm/agent.pid");
    ASSERT_TRUE(in >> pid);
    EXPECT_TRUE(ProcessAlive(pid));
    EXPECT_EQ(lab.printers().size(), 5u);
    LabCommandResult r =
        lab.RunInClient({LabTool("snmp-replies"), "--count", "--wait", "1", "255.255.255.255"});
    EXPECT_EQ(r.out, "5\n");
    // subnet=farm: the farm's address comes first (a local-subnet search takes it).
    r = lab.RunInClient({"ip", "-o", "-4", "addr", "show", "dev", "eth0"});
    EXPECT_LT(r.out.find("198.18.0.1/22"), r.out.find("198.51.100.1/24")) << r.out;
  }
  EXPECT_FALSE(ProcessAlive(pid));
  EXPECT_FALSE(PathExists("/run/netns/" + prefix + "-farm"));
  EXPECT_FALSE(PathExists("/run/printscout-lab/" + prefix));
}

TEST_F(FarmScopedLabTest, BadFarmLinesAreRefused) {
  const std::vector<std::pair<const char*, const char*>> cases{
      {"farm 10 alder-snmpd slow=200%\n", "at most 100%"},
      {"farm 10 alder-snmpd slow=6 silent=6\n", "more than the farm holds"},
      {"farm 5000 alder-snmpd\n", "at most 4093"},
      {"farm 2 alder-snmpd user=\"x none\"\n", "no user"},
      {"farm 2 alder-snmpd spread=soon\n", "spread"},
      {"farm 2 alder-snmpd\nfarm 2 cedar-snmpd\n", "at most one farm"},
      {"farm 2 ../x\n", "bad profile name"},
  };
  for (const auto& [text, message] : cases) {
    ScopedLab lab(text);
    EXPECT_FALSE(lab.ok()) << text;
    EXPECT_NE(lab.error().find(message), std::string::npos) << text << ": " << lab.error();
    EXPECT_FALSE(PathExists("/run/netns/" + lab.prefix() + "-farm")) << text;
  }
}

}  // namespace
}  // namespace ps
