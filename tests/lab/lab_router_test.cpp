// Self-tests of the lab's router and of loss and delay on its links. The fixture lab
// (router.lab) puts printers in three networks behind a router that forwards directed broadcasts
// and answers empty addresses with ICMP unreachable: GETs reach the printers over IPv4 and IPv6,
// a directed broadcast reaches exactly the printers of its network, an empty address fails at
// once. Labs of the tests' own cover a router that forwards no broadcast and one that drops
// empty addresses silently, loss in each direction (a share of 400 requests, loosely bounded),
// delay, and the command-line options of `lab up`.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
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

using Clock = std::chrono::steady_clock;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

// The sysName.0 of a printer by snmpget in the client namespace; "" when nothing came.
std::string SysName(const std::string& prefix, const std::string& address) {
  LabCommandResult r = RunInClient(prefix, {"snmpget", "-v1", "-c", "public", "-Oqv", "-t", "2",
                                            "-r", "0", address, "1.3.6.1.2.1.1.5.0"});
  auto lines = Lines(r.out);
  if (r.status != 0 || lines.empty()) return "";
  std::string v = lines[0];
  if (v.size() >= 2 && v.front() == '"') v = v.substr(1, v.size() - 2);
  return v;
}

// Addresses that answered one v1 GET sent to `target` (lab/tools/snmp-replies).
std::multiset<std::string> Answers(const std::string& prefix, const std::string& target) {
  LabCommandResult r = RunInClient(prefix, {LabTool("snmp-replies"), "--wait", "1.5", target});
  EXPECT_EQ(r.status, 0) << r.err;
  std::multiset<std::string> out;
  for (const auto& line : Lines(r.out)) out.insert(line.substr(0, line.find(' ')));
  return out;
}

// A v1 GET of sysDescr.0 with a two-byte request ID.
std::vector<uint8_t> V1Get(uint16_t requestId) {
  std::vector<uint8_t> p{0x30, 0x27, 0x02, 0x01, 0x00, 0x04, 0x06, 'p',  'u',  'b',  'l',
                         'i',  'c',  0xa0, 0x1a, 0x02, 0x02, 0x00, 0x00, 0x02, 0x01, 0x00,
                         0x02, 0x01, 0x00, 0x30, 0x0e, 0x30, 0x0c, 0x06, 0x08, 0x2b, 0x06,
                         0x01, 0x02, 0x01, 0x01, 0x01, 0x00, 0x05, 0x00};
  // requestId >= 256 keeps the two-byte INTEGER minimal, as BER wants.
  p[17] = static_cast<uint8_t>(requestId >> 8);
  p[18] = static_cast<uint8_t>(requestId & 0xff);
  return p;
}

// The request ID of a v1 answer, or -1.
int ResponseId(const uint8_t* data, ssize_t n) {
  for (ssize_t i = 0; i + 5 < n; ++i) {
    if (data[i] == 0xa2) {
      // a2 LEN 02 02 HI LO (the agents answer with the request's two-byte ID)
      ssize_t at = i + 2;
      if (data[i + 1] & 0x80) at += data[i + 1] & 0x7f;
      if (at + 3 < n && data[at] == 0x02 && data[at + 1] == 0x02) {
        return (data[at + 2] << 8) | data[at + 3];
      }
      return -1;
    }
  }
  return -1;
}

// Sends `count` GETs (about one a millisecond) from the client namespace to address:161 and
// returns how many distinct ones were answered within a second of the last.
int AnsweredOf(const std::string& clientNs, const std::string& address, int count) {
  LabNamespaceScope scope(clientNs);
  if (!scope.ok()) return -1;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(161);
  if (::inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1) return -1;
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  std::set<int> answered;
  auto drain = [&](int ms) {
    pollfd pfd{fd, POLLIN, 0};
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      if (::poll(&pfd, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
      uint8_t buf[2048];
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      int id = ResponseId(buf, n);
      if (id >= 0) answered.insert(id);
    }
  };
  for (int i = 0; i < count; ++i) {
    auto packet = V1Get(static_cast<uint16_t>(1000 + i));
    ::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    drain(1);
  }
  drain(1000);
  ::close(fd);
  return static_cast<int>(answered.size());
}

// What a connected UDP socket with IP(V6)_RECVERR hears within `waitMs` after one datagram to
// address:161: the errno of an ICMP error, 0 for an answer, ETIMEDOUT for nothing; and when.
struct Outcome {
  int error = 0;
  int ms = 0;
};

Outcome SendAndListen(const std::string& clientNs, const std::string& address, int waitMs) {
  LabNamespaceScope scope(clientNs);
  Outcome out{EINVAL, 0};
  if (!scope.ok()) return out;
  sockaddr_storage to{};
  socklen_t toLen = 0;
  int family = address.find(':') == std::string::npos ? AF_INET : AF_INET6;
  if (family == AF_INET) {
    auto* a = reinterpret_cast<sockaddr_in*>(&to);
    a->sin_family = AF_INET;
    a->sin_port = htons(161);
    ::inet_pton(AF_INET, address.c_str(), &a->sin_addr);
    toLen = sizeof *a;
  } else {
    auto* a = reinterpret_cast<sockaddr_in6*>(&to);
    a->sin6_family = AF_INET6;
    a->sin6_port = htons(161);
    ::inet_pton(AF_INET6, address.c_str(), &a->sin6_addr);
    toLen = sizeof *a;
  }
  int fd = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return out;
  int on = 1;
  if (family == AF_INET) {
    ::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
  } else {
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_RECVERR, &on, sizeof on);
  }
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), toLen) != 0) {
    out.error = errno;
    ::close(fd);
    return out;
  }
  auto packet = V1Get(777);
  auto start = Clock::now();
  ::send(fd, packet.data(), packet.size(), 0);
  pollfd pfd{fd, POLLIN, 0};
  int ready = ::poll(&pfd, 1, waitMs);
  out.ms = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
  if (ready <= 0) {
    out.error = ETIMEDOUT;
  } else {
    uint8_t buf[2048];
    out.error = ::recv(fd, buf, sizeof buf, 0) < 0 ? errno : 0;
  }
  ::close(fd);
  return out;
}

class LabRouterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!LabTestsCanRun() || CurrentLabPrefix().empty()) return;
    for (const auto& p : ListLabPrinters(CurrentLabPrefix())) {
      networkOf_[p.index] = LabPrinterInfo(CurrentLabPrefix(), p.index)["network"];
      printers_.push_back(p);
    }
  }

  void SetUp() override {
    if (!LabTestsCanRun()) GTEST_SKIP() << "lab tests need root";
    if (CurrentLabPrefix().empty()) GTEST_SKIP() << "PRINTSCOUT_LAB is not set (run via ctest)";
    prefix_ = CurrentLabPrefix();
    ASSERT_EQ(printers_.size(), 10u);
  }

  std::set<std::string> Ipv4In(const std::string& network) const {
    std::set<std::string> out;
    for (const auto& p : printers_) {
      if (networkOf_.at(p.index) == network) out.insert(p.ipv4);
    }
    return out;
  }

  std::string prefix_;
  static inline std::vector<LabPrinter> printers_;
  static inline std::map<int, std::string> networkOf_;
};

TEST_F(LabRouterTest, PrintersBehindTheRouterHaveTheirNetworksAddresses) {
  const std::map<int, std::pair<std::string, std::string>> expected{
      {1, {"198.51.100.11", "2001:db8:51::11"}},     {3, {"203.0.113.11", "2001:db8:113::113:11"}},
      {7, {"203.0.113.15", "2001:db8:113::113:15"}}, {8, {"192.0.2.11", "2001:db8:2::11"}},
      {9, {"10.77.0.11", "2001:db8:77::11"}},        {10, {"10.77.3.243", "2001:db8:77::3:243"}},
  };
  for (const auto& p : printers_) {
    auto it = expected.find(p.index);
    if (it == expected.end()) continue;
    EXPECT_EQ(p.ipv4, it->second.first) << p.index;
    EXPECT_EQ(p.ipv6, it->second.second) << p.index;
  }
  LabCommandResult r = RunLab({"networks", prefix_});
  EXPECT_NE(r.out.find("n1 eth1 203.0.112.1 2001:db8:113::1 203.0.112.0/22"), std::string::npos)
      << r.out;
}

TEST_F(LabRouterTest, GetsReachEveryPrinterOverIpv4AndIpv6) {
  for (const auto& p : printers_) {
    std::string name = LabPrinterInfo(prefix_, p.index)["sysName"];
    EXPECT_EQ(SysName(prefix_, p.ipv4), name) << p.ipv4;
    EXPECT_EQ(SysName(prefix_, "udp6:[" + p.ipv6 + "]"), name) << p.ipv6;
  }
}

TEST_F(LabRouterTest, DirectedBroadcastReachesExactlyTheNetworksPrinters) {
  const std::vector<std::pair<std::string, std::string>> cases{{"203.0.115.255", "n1"},
                                                               {"192.0.2.255", "n2"},
                                                               {"10.77.255.255", "big"},
                                                               {"198.51.100.255", ""}};
  for (const auto& [target, network] : cases) {
    auto answers = Answers(prefix_, target);
    std::set<std::string> distinct(answers.begin(), answers.end());
    EXPECT_EQ(answers.size(), distinct.size()) << target << ": one answer per printer";
    EXPECT_EQ(distinct, Ipv4In(network)) << target;
  }
}

TEST_F(LabRouterTest, AnAddressWithoutAPrinterGetsAnIcmpUnreachableAtOnce) {
  // Without the router's routes this would wait about 3 s for ARP; the bound only says "no
  // resolution happened", not how fast the lab is.
  for (const std::string address : {"203.0.113.200", "10.77.99.1", "2001:db8:113::200"}) {
    Outcome o = SendAndListen(prefix_ + "-c", address, 5000);
    EXPECT_TRUE(o.error == EHOSTUNREACH || o.error == ENETUNREACH) << address << ": " << o.error;
    EXPECT_LT(o.ms, 2000) << address;
  }
  // A printer answers through the same socket.
  EXPECT_EQ(SendAndListen(prefix_ + "-c", "203.0.113.11", 5000).error, 0);
}

// Sends one GET to each of `count` addresses from `first` on (IPv4) and returns how many ICMP
// errors came back within a second of the last (the socket's error queue).
int UnreachablesFor(const std::string& clientNs, const std::string& first, int count) {
  LabNamespaceScope scope(clientNs);
  if (!scope.ok()) return -1;
  in_addr base{};
  if (::inet_pton(AF_INET, first.c_str(), &base) != 1) return -1;
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  int on = 1;
  ::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
  int errors = 0;
  auto drain = [&] {
    uint8_t data[2048];
    uint8_t control[512];
    for (;;) {
      iovec iov{data, sizeof data};
      msghdr msg{};
      msg.msg_iov = &iov;
      msg.msg_iovlen = 1;
      msg.msg_control = control;
      msg.msg_controllen = sizeof control;
      if (::recvmsg(fd, &msg, MSG_ERRQUEUE) < 0) return;
      ++errors;
    }
  };
  auto packet = V1Get(777);
  for (int i = 0; i < count; ++i) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(161);
    to.sin_addr.s_addr = htonl(ntohl(base.s_addr) + static_cast<uint32_t>(i));
    // A pending error fails the send itself once; the datagram then goes on the next try.
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to),
                   sizeof to) >= 0) {
        break;
      }
    }
    drain();
  }
  auto end = Clock::now() + std::chrono::seconds(1);
  while (Clock::now() < end) {
    drain();
    ::usleep(10000);
  }
  ::close(fd);
  return errors;
}

TEST_F(LabRouterTest, EveryEmptyAddressOfARangeGetsItsOwnUnreachable) {
  // The kernel rate-limits the answers of an `unreachable` route to a few a second; the
  // router's rules must answer every address of a range search.
  EXPECT_EQ(UnreachablesFor(prefix_ + "-c", "10.77.100.1", 300), 300);
}

// --- Labs of the tests' own ---

// Alive and not a zombie (ended processes are reaped by init, maybe later).
bool ProcessAlive(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
}

// The processes the lab recorded for its delayed links.
std::vector<pid_t> LinkProcesses(const std::string& prefix) {
  std::vector<pid_t> pids;
  std::error_code ec;
  for (const auto& entry :
       std::filesystem::directory_iterator("/run/printscout-lab/" + prefix + "/links", ec)) {
    if (entry.path().extension() != ".pid") continue;
    std::ifstream in(entry.path());
    pid_t pid = 0;
    if (in >> pid) pids.push_back(pid);
  }
  return pids;
}

class LabRouterOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!LabTestsCanRun()) GTEST_SKIP() << "lab tests need root";
  }
};

TEST_F(LabRouterOptionsTest, ARouterThatForwardsNoBroadcastStillForwardsUnicast) {
  ScopedLab lab(
      "router forward-broadcast=no unreachable=blackhole\n"
      "network n1 ipv4=203.0.113.0/24 ipv6=2001:db8:113::/64\n"
      "2 alder-snmpd net=n1\n");
  ASSERT_TRUE(lab.ok()) << lab.error();
  EXPECT_TRUE(Answers(lab.prefix(), "203.0.113.255").empty());
  EXPECT_EQ(SysName(lab.prefix(), "203.0.113.12"), "ALDER-2");
  EXPECT_EQ(SysName(lab.prefix(), "udp6:[2001:db8:113::12]"), "ALDER-2");
}

TEST_F(LabRouterOptionsTest, ABlackholeDropsAnEmptyAddressWithoutResolvingIt) {
  ScopedLab lab(
      "router unreachable=blackhole\n"
      "network n1 ipv4=203.0.113.0/24 ipv6=2001:db8:113::/64\n"
      "1 alder-snmpd net=n1\n");
  ASSERT_TRUE(lab.ok()) << lab.error();
  for (const std::string address : {"203.0.113.200", "2001:db8:113::200"}) {
    EXPECT_EQ(SendAndListen(lab.clientNamespace(), address, 1500).error, ETIMEDOUT) << address;
    LabCommandResult neigh = RunLab(
        {"exec", lab.prefix(), "ip", "-n", lab.prefix() + "-r", "neigh", "show", "to", address});
    EXPECT_EQ(neigh.status, 0) << neigh.err;
    EXPECT_EQ(neigh.out, "") << "the router tried to resolve " << address;
  }
}

TEST_F(LabRouterOptionsTest, BadRouterAndNetworkLinesAreRefused) {
  const std::vector<std::pair<const char*, const char*>> cases{
      {"router unreachable=sometimes\n1 alder-snmpd\n", "router takes"},
      {"network n1 ipv4=203.0.113.0/24\nnetwork n2 ipv4=203.0.112.0/22\n1 alder-snmpd\n",
       "overlaps"},
      {"network n1 ipv4=198.51.100.128/25\n1 alder-snmpd\n", "overlaps"},
      {"network n1 ipv4=224.0.0.0/24\n1 alder-snmpd\n", "unicast"},
      {"1 alder-snmpd net=n9\n", "no network"},
      {"network n1 ipv4=203.0.113.0/28\n14 alder-snmpd net=n1\n", "do not fit"},
      {"loss in=150\n1 alder-snmpd\n", "percentage"},
      {"1 alder-snmpd link-delay=10 link-jitter=20\n", "may not exceed"},
  };
  for (const auto& [text, message] : cases) {
    ScopedLab lab(text);
    EXPECT_FALSE(lab.ok()) << text;
    EXPECT_NE(lab.error().find(message), std::string::npos) << text << ": " << lab.error();
  }
}

TEST_F(LabRouterOptionsTest, LossDropsAboutItsShareInEachDirection) {
  // 5 % of 400 requests is 20; a loose bound (1 % to 15 %) keeps the test from flaking.
  ScopedLab lab(
      "1 alder-snmpd loss-in=5\n"
      "1 alder-snmpd loss-out=5\n"
      "1 alder-snmpd\n");
  ASSERT_TRUE(lab.ok()) << lab.error();
  auto printers = lab.printers();
  ASSERT_EQ(printers.size(), 3u);
  constexpr int kRequests = 400;
  for (int i = 0; i < 2; ++i) {
    int answered = AnsweredOf(lab.clientNamespace(), printers[i].ipv4, kRequests);
    int lost = kRequests - answered;
    EXPECT_GE(lost, kRequests / 100) << printers[i].ipv4;
    EXPECT_LE(lost, kRequests * 15 / 100) << printers[i].ipv4;
  }
  EXPECT_GE(AnsweredOf(lab.clientNamespace(), printers[2].ipv4, kRequests), kRequests - 2);
}

TEST_F(LabRouterOptionsTest, LinkDelayHoldsEveryFrameBackAndDownEndsItsProcesses) {
  std::vector<pid_t> linkProcesses;
  {
    // The client's link: 60 +- 20 ms each way; printer 2's own link adds 100 ms each way.
    ScopedLab lab(
        "link delay=60 jitter=20\n"
        "1 alder-snmpd\n"
        "1 alder-snmpd link-delay=100\n");
    ASSERT_TRUE(lab.ok()) << lab.error();
    auto printers = lab.printers();
    ASSERT_EQ(printers.size(), 2u);
    for (const auto& [printer, leastMs] :
         {std::pair{printers[0], 80}, std::pair{printers[1], 280}}) {
      SendAndListen(lab.clientNamespace(), printer.ipv4, 3000);  // neighbours resolved first
      for (int i = 0; i < 5; ++i) {
        Outcome o = SendAndListen(lab.clientNamespace(), printer.ipv4, 3000);
        EXPECT_EQ(o.error, 0) << printer.ipv4;
        EXPECT_GE(o.ms, leastMs) << printer.ipv4;
      }
    }
    linkProcesses = LinkProcesses(lab.prefix());
    EXPECT_EQ(linkProcesses.size(), 6u);  // two vde switches and a wirefilter per link
  }
  for (pid_t pid : linkProcesses) EXPECT_FALSE(ProcessAlive(pid)) << pid;
}

TEST_F(LabRouterOptionsTest, CommandLineOptionsReplaceTheLabFilesLossAndLink) {
  const std::string prefix = "rt" + std::to_string(::getpid() % 100000);
  LabCommandResult up =
      RunLab({"up", prefix, "-", "--owner", std::to_string(::getpid()), "--quiet", "--loss", "2.5",
              "--loss-out", "1", "--link-delay", "20", "--link-jitter", "5"},
             "loss in=50 out=50\n1 alder-snmpd\n1 alder-snmpd loss-in=7\n");
  ASSERT_EQ(up.status, 0) << up.err;
  struct Down {
    std::string prefix;
    ~Down() { RunLab({"down", prefix}); }
  } down{prefix};
  auto first = LabPrinterInfo(prefix, 1);
  auto second = LabPrinterInfo(prefix, 2);
  EXPECT_EQ(first["loss-in"], "2.5");
  EXPECT_EQ(first["loss-out"], "1");
  EXPECT_EQ(second["loss-in"], "7");  // a printer's own key wins
  EXPECT_EQ(SendAndListen(prefix + "-c", "198.51.100.11", 3000).error, 0);
  Outcome o = SendAndListen(prefix + "-c", "198.51.100.11", 3000);
  EXPECT_GE(o.ms, 30);  // (20 - 5) ms each way
}

}  // namespace
}  // namespace ps
