// `printscout discover` against hostile and awkward networks, in the lab: a printer whose
// agent (flood_responder.py, behind an nftables rule that moves its port 161) answers the
// broadcast 100,000 times and every read 1,000 times, or answers the broadcast and none of the
// reads; a client with a second interface on the same bridge; concurrent runs in two labs into
// one store; and stores that are not ours, busy or on a full disk. Run times and peak memory
// are printed (bounds here are loose: the goals are the benchmark's).
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "discovery/scoped_home.h"
#include "lab_support/lab_network.h"

namespace ps {
namespace {

std::string Tool() { return std::string(std::getenv("PRINTSCOUT_BINARY_DIR")) + "/bin/printscout"; }

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Measured {
  int status = -1;
  std::string out, err;
  double seconds = 0;
  long peakKb = 0;
};

// Runs argv here (the client namespace) and measures its wall time and peak resident memory.
Measured RunMeasured(const std::vector<std::string>& argv, const std::filesystem::path& scratch) {
  const auto outFile = scratch / "stdout", errFile = scratch / "stderr";
  const auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    std::freopen(outFile.c_str(), "w", stdout);
    std::freopen(errFile.c_str(), "w", stderr);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  Measured m;
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  m.peakKb = usage.ru_maxrss;
  m.out = ReadAll(outFile);
  m.err = ReadAll(errFile);
  return m;
}

// A process started in the background and ended by its pid.
class Background {
 public:
  explicit Background(const std::vector<std::string>& argv) {
    pid_ = fork();
    if (pid_ == 0) {
      std::vector<char*> args;
      for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
  }
  ~Background() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

 private:
  pid_t pid_ = -1;
};

bool WaitForFile(const std::filesystem::path& path) {
  for (int i = 0; i < 100 && !std::filesystem::exists(path); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::filesystem::exists(path);
}

// Moves printer `index`'s SNMP port to 1161 (where the flood responder listens) and back.
const char* kMovePort = R"(table ip psflood {
  chain in { type filter hook prerouting priority -350; policy accept; udp dport 161 notrack udp dport set 1161; }
  chain out { type filter hook output priority -350; policy accept; udp sport 1161 notrack udp sport set 161; }
}
)";

class FloodLab : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix_ = CurrentLabPrefix();
    if (!LabTestsCanRun() || prefix_.empty()) GTEST_SKIP() << "needs root and the lab fixture";
  }

  // The flood responder in printer `index`, answering as told; gone with the returned object.
  std::unique_ptr<Background> StartFlood(int index, int broadcastAnswers, int readAnswers) {
    const auto rules = home_.path() / ("flood" + std::to_string(index) + ".nft");
    std::ofstream(rules) << kMovePort;
    EXPECT_EQ(RunLab({"pexec", prefix_, std::to_string(index), "nft", "-f", rules.string()}).status,
              0);
    moved_.push_back(index);
    const auto ready = home_.path() / ("ready" + std::to_string(index));
    std::filesystem::remove(ready);
    auto responder = std::make_unique<Background>(std::vector<std::string>{
        LabScript(), "pexec", prefix_, std::to_string(index), "python3",
        std::string(std::getenv("PRINTSCOUT_SOURCE_DIR")) + "/tests/discovery/flood_responder.py",
        "--broadcast-answers", std::to_string(broadcastAnswers), "--read-answers",
        std::to_string(readAnswers), "--ready", ready.string()});
    EXPECT_TRUE(WaitForFile(ready));
    return responder;
  }

  void TearDown() override {
    for (int index : moved_) {
      RunLab({"pexec", prefix_, std::to_string(index), "nft", "delete", "table", "ip", "psflood"});
    }
  }

  Measured Discover() {
    return RunMeasured({Tool(), "discover", "--caller", "127", "--json"}, home_.path());
  }

  std::string prefix_;
  test::ScopedHome home_;
  std::vector<int> moved_;
};

// (pass, address) of every reported device: IPv6 addresses hold colons.
std::multiset<std::string> Rows(const nlohmann::json& json) {
  std::multiset<std::string> rows;
  for (const auto& device : json["devices"]) rows.insert(device["address"].get<std::string>());
  return rows;
}

std::string V4(int index) { return "198.51.100." + std::to_string(10 + index); }

TEST_F(FloodLab, APrinterAnsweringEveryRequestManyTimesIsOneDevice) {
  auto flood = StartFlood(2, 100000, 1000);
  const Measured run = Discover();
  std::printf("flood of 100,000 answers (1,000 per read): %.2f s, peak %ld kB\n", run.seconds,
              run.peakKb);
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json json = nlohmann::json::parse(run.out);
  const auto rows = Rows(json);
  EXPECT_EQ(rows.size(), 6u) << run.out;  // each printer once over IPv4 and once over IPv6
  for (int index : {1, 2, 3}) EXPECT_EQ(rows.count(V4(index)), 1u) << index;
  for (const auto& device : json["devices"]) {
    if (device["address"] == V4(2)) {
      EXPECT_EQ(device["name"], "Flood name");
    }
  }
  EXPECT_LT(run.seconds, 30.0);
}

TEST_F(FloodLab, APrinterAnsweringOnlyTheBroadcastCannotHoldTheRun) {
  auto flood = StartFlood(3, 100000, 0);
  const Measured run = Discover();
  std::printf("flood of 100,000 broadcast answers, reads unanswered: %.2f s, peak %ld kB\n",
              run.seconds, run.peakKb);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = Rows(nlohmann::json::parse(run.out));
  EXPECT_EQ(rows.count(V4(3)), 0u);
  EXPECT_EQ(rows.count(V4(1)), 1u);
  EXPECT_EQ(rows.size(), 5u) << run.out;  // its IPv6 answers come from its own snmpd
  EXPECT_LT(run.seconds, 30.0);
}

// Store failures: one line that says why, exit status 1, after at most one busy wait.
TEST_F(FloodLab, StoreFailuresEndTheRunWithOneLine) {
  const auto store = home_.path() / "registry.sqlite3";
  {
    std::ofstream(store, std::ios::binary) << std::string("\x8f\x01random bytes\xff", 15);
    const Measured run = Discover();
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("is not a printscout store"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    std::filesystem::remove(store);
  }
  {
    // A configuration folder others may change is refused, and the line names the fix.
    std::filesystem::permissions(home_.path(), std::filesystem::perms::all);
    const Measured run = Discover();
    std::filesystem::permissions(home_.path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("the configuration folder is refused"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("chmod go-w"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  {
    ASSERT_EQ(Discover().status, 0);  // a store of ours, with the installer key
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const Measured run = Discover();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    std::printf("busy store: %.2f s\n", run.seconds);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("is busy"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_LT(run.seconds, 20.0);  // one busy wait, not one per device (5 s each)
  }
}

TEST_F(FloodLab, AFullDiskEndsTheRunWithOneLine) {
  // A small file system of the test's own, in a mount namespace of the child only.
  const auto folder = home_.path() / "small";
  std::filesystem::create_directories(folder);
  const std::string script =
      "mount -t tmpfs -o size=256k,mode=0700 tmpfs '" + folder.string() + "' && PRINTSCOUT_HOME='" +
      folder.string() + "' '" + Tool() + "' discover --caller 127 >/dev/null && " +
      // No room left even for the store's shared-memory index; filled twice, as pages the
      // first run let go of can come free only after the first filler has stopped.
      "dd if=/dev/zero of='" + folder.string() + "/filler' bs=4k 2>/dev/null; " +
      "dd if=/dev/zero of='" + folder.string() + "/filler2' bs=4k 2>/dev/null; df -k '" +
      folder.string() + "'; " + "PRINTSCOUT_HOME='" + folder.string() + "' '" + Tool() +
      "' discover --caller 127";
  const Measured run =
      RunMeasured({"/usr/bin/unshare", "-m", "/bin/sh", "-c", script}, home_.path());
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(run.err.find("is full"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

// A client with a second interface on the lab's bridge (198.51.100.2 and a link-local address
// of its own): the broadcast and the multicast go out on both, every printer hears them twice
// and is still reported once per pass.
TEST(TwoInterfaceClient, EveryPrinterIsReportedOncePerPass) {
  if (!LabTestsCanRun()) GTEST_SKIP() << "needs root";
  ScopedLab lab("3 cedar-snmpd\n");
  ASSERT_TRUE(lab.ok()) << lab.error();
  const std::string hub = lab.prefix() + "-hub", client = lab.clientNamespace();
  for (const std::string& command :
       {"ip -n " + hub + " link add c2 type veth peer name eth1 netns " + client,
        "ip -n " + hub + " link set c2 master br0 up",
        "ip -n " + client + " link set eth1 addrgenmode none",
        "ip -n " + client + " link set eth1 address 02:00:51:ff:00:02",
        "ip -n " + client + " addr add 198.51.100.2/24 brd + dev eth1",
        "ip -n " + client + " addr add fe80::51ff:feff:2/64 dev eth1 nodad",
        "ip -n " + client + " link set eth1 up"}) {
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  test::ScopedHome home;
  const LabCommandResult run = lab.RunInClient({"env", "PRINTSCOUT_HOME=" + home.path().string(),
                                                Tool(), "discover", "--caller", "127", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = Rows(nlohmann::json::parse(run.out));
  EXPECT_EQ(rows.size(), 6u) << run.out;
  for (const std::string& row : rows) EXPECT_EQ(rows.count(row), 1u) << row;
}

// Four runs in each of two labs at once, into one store: every run prints only its own lab's
// devices, each row whole, and the store ends with one whole run's devices.
TEST(ConcurrentRuns, RunsInTwoLabsIntoOneStoreNeverMix) {
  if (!LabTestsCanRun()) GTEST_SKIP() << "needs root";
  ScopedLab first("4 cedar-snmpd ctlName=A-{i}\n");
  ScopedLab second("4 cedar-snmpd ctlName=B-{i}\n");
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_TRUE(second.ok()) << second.error();
  test::ScopedHome home;
  std::vector<std::future<LabCommandResult>> runs;
  for (int i = 0; i < 8; ++i) {
    const ScopedLab& lab = i % 2 == 0 ? first : second;
    runs.push_back(std::async(std::launch::async, [&lab, &home] {
      return lab.RunInClient({"env", "PRINTSCOUT_HOME=" + home.path().string(), Tool(), "discover",
                              "--caller", "127", "--json"});
    }));
  }
  for (int i = 0; i < 8; ++i) {
    const LabCommandResult run = runs[i].get();
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json json = nlohmann::json::parse(run.out);
    const std::string lab = i % 2 == 0 ? "A-" : "B-";
    ASSERT_EQ(json["devices"].size(), 8u) << run.out;
    for (const auto& device : json["devices"]) {
      const std::string name = device["name"];
      ASSERT_EQ(name.rfind(lab, 0), 0u) << "run " << i << " printed " << name;
      const int printer = std::stoi(name.substr(2));
      const std::string address = device["address"];
      const std::string host = std::to_string(10 + printer);
      char linkLocal[16];  // the EUI-64 part of MAC 02:00:51:00:00:NN
      std::snprintf(linkLocal, sizeof linkLocal, "fe00:%04x%%", printer);
      EXPECT_TRUE(address == "198.51.100." + host || address.find(linkLocal) != std::string::npos ||
                  address.substr(address.size() - 4) == "00" + host)
          << address << " with " << name;
    }
  }
  // The store: numbers 1-8 all from one lab.
  std::set<char> labs;
  const auto values = test::ValuesOf(test::InstallerKeyPath());
  for (int n = 1; n <= 8; ++n) {
    const auto found = values.find("Name" + std::to_string(n));
    ASSERT_NE(found, values.end()) << n;
    labs.insert(found->second.bytes.at(0));
  }
  EXPECT_EQ(labs.size(), 1u);
}

}  // namespace
}  // namespace ps
