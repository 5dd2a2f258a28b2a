// The lab's self-tests. The fixture lab (lab20.lab) must answer unicast v1 and v3 GETs with its
// profiles' values, answer broadcasts and multicasts from every agent that may, hold delayed
// answers back, keep silent agents silent, and count what arrives. Labs of the tests' own
// (ScopedLab) cover the client's addressing options, isolation between labs, bad lab files, and
// that `down` and `reap` leave nothing behind.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lab_support/lab_network.h"

namespace ps {
namespace {

constexpr const char* kSysDescr = "1.3.6.1.2.1.1.1.0";
constexpr const char* kSysObjectId = "1.3.6.1.2.1.1.2.0";
constexpr const char* kSysName = "1.3.6.1.2.1.1.5.0";
constexpr const char* kSysLocation = "1.3.6.1.2.1.1.6.0";
constexpr const char* kPrinterName = "1.3.6.1.2.1.43.5.1.1.16.1";
constexpr const char* kHrDeviceDescr = "1.3.6.1.2.1.25.3.2.1.3.1";

// Blank lines are dropped, so the size of the result is the number of lines that carry output. The
// tests rely on this when they count values and replies.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

// A value as snmpget -Oqv -On prints it, without the quotes of a string or the dot of an OID.
std::string Plain(std::string v) {
  // The length test matters for a lone quote, which is both front and back of its string. For
  // example "abc" in quotes becomes abc, and .1.3.6 becomes 1.3.6, the form in which the tests
  // write OIDs.
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  if (!v.empty() && v.front() == '.') v.erase(0, 1);
  return v;
}

// The status is snmpget's exit status, and the values stand in the order of the OIDs asked for.
// Callers check the number of values before indexing them.
struct GetResult {
  int status = -1;
  std::vector<std::string> values;
  std::string err;
};

// net-snmp's snmpget inside the client namespace; `security` holds the version options.
GetResult SnmpGet(const std::string& prefix, const std::string& address,
                  const std::vector<std::string>& security, const std::vector<std::string>& oids,
                  int timeoutSeconds = 2) {
  // With -r 0 snmpget sends its request once and does not retry. The counter test depends on that,
  // because it expects exactly one more request per call. -Oqv prints bare values, one per OID,
  // and -On keeps OIDs numeric.
  std::vector<std::string> argv{"snmpget", "-Oqv", "-On", "-t", std::to_string(timeoutSeconds),
                                "-r",      "0"};
  // The order is fixed by snmpget's command line: options first, then the agent's address, then
  // the OIDs.
  argv.insert(argv.end(), security.begin(), security.end());
  argv.push_back(address);
  argv.insert(argv.end(), oids.begin(), oids.end());
  LabCommandResult r = RunInClient(prefix, argv);
  GetResult g;
  g.status = r.status;
  g.err = r.err;
  for (const auto& line : Lines(r.out)) g.values.push_back(Plain(line));
  return g;
}

const std::vector<std::string> kV1{"-v1", "-c", "public"};

// One line of the tool's output: the arrival time in milliseconds, the sender, and the kind of
// PDU, which the tests expect to be "response" for v1 and "report" for v3.
struct Reply {
  int ms = 0;
  std::string address;
  std::string pdu;
};

// Every reply to one request (lab/tools/snmp-replies), in order of arrival.
std::vector<Reply> Replies(const std::string& prefix, const std::string& target, bool v3,
                           double waitSeconds = 1.0) {
  LabCommandResult r =
      RunInClient(prefix, {LabTool("snmp-replies"), v3 ? "--v3" : "--v1", "--times", "--wait",
                           std::to_string(waitSeconds), target});
  // A failed run is recorded against the calling test but does not stop it; the output that did
  // arrive is still parsed.
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<Reply> out;
  for (const auto& line : Lines(r.out)) {
    std::istringstream words(line);
    Reply reply;
    std::string port;
    words >> reply.ms >> reply.address >> port >> reply.pdu;
    out.push_back(reply);
  }
  return out;
}

// The set hides an agent that answers twice, so a test that cares about duplicates must also
// compare the number of replies.
std::set<std::string> Addresses(const std::vector<Reply>& replies) {
  std::set<std::string> out;
  for (const auto& r : replies) out.insert(r.address);
  return out;
}

// Tests against the one lab named by CurrentLabPrefix. The printer list and each printer's
// settings are loaded once for the suite and only read afterwards. The lab itself is shared, so
// its counters carry over from one test to the next.
class LabSelfTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Leaves the lists empty under the same conditions that make SetUp skip, so that each test is
    // reported as skipped and no lab command is run without a lab.
    if (!LabTestsCanRun() || CurrentLabPrefix().empty()) return;
    printers_ = ListLabPrinters(CurrentLabPrefix());
    // Fills info_ in the order of printers_. Info() finds an entry by printer index, so the list
    // must come in index order, starting at 1.
    for (const auto& p : printers_) info_.push_back(LabPrinterInfo(CurrentLabPrefix(), p.index));
  }

  void SetUp() override {
    if (!LabTestsCanRun()) GTEST_SKIP() << "lab tests need root";
    if (CurrentLabPrefix().empty()) GTEST_SKIP() << "PRINTSCOUT_LAB is not set (run via ctest)";
    prefix_ = CurrentLabPrefix();
    // A fatal failure here keeps the test body from running, so the bodies may use printers_[0] to
    // printers_[2] without checking the size.
    ASSERT_EQ(printers_.size(), 20u);
  }

  const std::map<std::string, std::string>& Info(const LabPrinter& p) const {
    // Printer indexes start at 1 and vector positions at 0: printer 3 has its settings in
    // info_[2].
    return info_[static_cast<size_t>(p.index - 1)];
  }
  // The setting names what the agent ignores, not what it answers: "unicast" means deaf to unicast
  // yet answering broadcasts. A value other than "none", "unicast" and "broadcast" makes both
  // predicates below false, so such an agent is expected to answer nothing.
  std::string Silence(const LabPrinter& p) const { return Info(p).at("silent"); }
  bool AnswersUnicast(const LabPrinter& p) const {
    return Silence(p) == "none" || Silence(p) == "broadcast";
  }
  bool AnswersBroadcast(const LabPrinter& p) const {
    return Silence(p) == "none" || Silence(p) == "unicast";
  }
  // In milliseconds, the unit of Reply::ms, with which it is compared.
  int Delay(const LabPrinter& p) const { return std::stoi(Info(p).at("delay")); }
  // snmpsim serves SNMPv3 only to requests that name a context (the community's name).
  std::vector<std::string> ContextFor(const LabPrinter& p) const {
    if (Info(p).at("agent") == "snmpsim") return {"-n", "public"};
    return {};
  }

  // One of the printer's request counters (`lab counters`): unicast, broadcast, multicast.
  int Counter(int index, const std::string& kind) const {
    LabCommandResult r = RunLab({"counters", prefix_, std::to_string(index)});
    auto at = r.out.find(" " + kind + "=");
    // The search text is the kind with a space before and an equals sign after it, hence the 2:
    // for "unicast" the number starts 9 characters after the match. stoi stops at the first
    // character that is not a digit. A missing counter gives -1, which no real count can equal.
    return at == std::string::npos ? -1 : std::stoi(r.out.substr(at + kind.size() + 2));
  }

  std::string prefix_;
  // Static because googletest builds a new fixture object for each test, while SetUpTestSuite runs
  // once and has no object to store into.
  static inline std::vector<LabPrinter> printers_;
  static inline std::vector<std::map<std::string, std::string>> info_;
};

TEST_F(LabSelfTest, ListsEveryPrinterWithItsAddresses) {
  for (const auto& p : printers_) {
    int host = 10 + p.index;
    EXPECT_EQ(p.ipv4, "198.51.100." + std::to_string(host));
    EXPECT_EQ(p.ipv6, "2001:db8:51::" + std::to_string(host));
    EXPECT_EQ(p.name, prefix_ + "-p" + std::to_string(p.index));
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(p.linkLocal.rfind("fe80::", 0), 0u) << p.linkLocal;
  }
  LabCommandResult r = RunInClient(prefix_, {"ip", "-o", "addr", "show", "dev", "eth0"});
  EXPECT_NE(r.out.find("198.51.100.1/24"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("2001:db8:51::1/64"), std::string::npos) << r.out;
  // The kernel marks an IPv6 address tentative until duplicate address detection has finished, and
  // does not use it normally before that. The lab must be past this stage, or the first IPv6
  // requests could fail.
  EXPECT_EQ(r.out.find("tentative"), std::string::npos) << r.out;
}

TEST_F(LabSelfTest, UnicastV1GetsReturnEachProfilesValues) {
  for (const auto& p : printers_) {
    // An agent deaf to unicast would only run into the timeout; the silent-agent test covers it.
    if (!AnswersUnicast(p)) continue;
    const auto& info = Info(p);
    for (const std::string& address : {p.ipv4, "udp6:[" + p.ipv6 + "]"}) {
      // All six objects go into one request. A version 1 agent refuses the whole request when one
      // object is missing, so status 0 already shows that the profile has them all.
      GetResult g =
          SnmpGet(prefix_, address, kV1,
                  {kSysDescr, kSysObjectId, kSysName, kSysLocation, kPrinterName, kHrDeviceDescr});
      ASSERT_EQ(g.status, 0) << address << ": " << g.err;
      ASSERT_EQ(g.values.size(), 6u) << address;
      EXPECT_EQ(g.values[0], info.at("sysDescr")) << address;
      EXPECT_EQ(g.values[1], info.at("sysObjectID")) << address;
      EXPECT_EQ(g.values[2], info.at("sysName")) << address;
      EXPECT_EQ(g.values[3], info.at("sysLocation")) << address;
      EXPECT_EQ(g.values[4], info.at("printerName")) << address;
      EXPECT_EQ(g.values[5], info.at("hrDeviceDescr")) << address;
    }
  }
}

TEST_F(LabSelfTest, HrDeviceDescrIsTheFirstObjectAfterItsColumn) {
  const LabPrinter& p = printers_[0];
  // GETNEXT is given the column without an instance and must land on instance 1. That holds only
  // if the profile has nothing between the column and kHrDeviceDescr. The output is matched with
  // its leading dot because -On prints OIDs that way.
  LabCommandResult r = RunInClient(
      prefix_, {"snmpgetnext", "-v1", "-c", "public", "-On", p.ipv4, "1.3.6.1.2.1.25.3.2.1.3"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(std::string(".") + kHrDeviceDescr + " = STRING: \"" +
                       Info(p).at("hrDeviceDescr") + "\""),
            std::string::npos)
      << r.out;
}

TEST_F(LabSelfTest, LinkLocalAddressesAnswerWithTheirScope) {
  const LabPrinter& p = printers_[0];
  // A link-local address is unique only on its link, so the interface must be named after the
  // percent sign for the client to know where to send.
  GetResult g = SnmpGet(prefix_, "udp6:[" + p.linkLocal + "%eth0]", kV1, {kSysName});
  ASSERT_EQ(g.status, 0) << g.err;
  EXPECT_EQ(g.values, std::vector<std::string>{Info(p).at("sysName")});
}

TEST_F(LabSelfTest, V3GetsWorkWithEveryProfileUser) {
  struct User {
    std::vector<std::string> options;
  };
  // The three users cover MD5 and SHA authentication with DES privacy, and SHA without privacy.
  // The user name is always the fifth option, so options[4] identifies the user in failure
  // messages.
  const std::vector<User> users{
      {{"-v3", "-l", "authPriv", "-u", "labmd5", "-a", "MD5", "-A", "labauth-md5", "-x", "DES",
        "-X", "labpriv-md5"}},
      {{"-v3", "-l", "authPriv", "-u", "labsha", "-a", "SHA", "-A", "labauth-sha", "-x", "DES",
        "-X", "labpriv-sha"}},
      {{"-v3", "-l", "authNoPriv", "-u", "labshanp", "-a", "SHA", "-A", "labauth-sha"}},
  };
  for (const auto& p : printers_) {
    if (!AnswersUnicast(p)) continue;
    for (const auto& user : users) {
      // Copied for each printer because the context options are appended: adding them to the
      // shared list would pass one agent's context on to the next.
      auto options = user.options;
      auto context = ContextFor(p);
      options.insert(options.end(), context.begin(), context.end());
      GetResult g = SnmpGet(prefix_, p.ipv4, options, {kSysName, kSysObjectId});
      ASSERT_EQ(g.status, 0) << p.ipv4 << " " << options[4] << ": " << g.err;
      EXPECT_EQ(g.values,
                (std::vector<std::string>{Info(p).at("sysName"), Info(p).at("sysObjectID")}))
          << p.ipv4 << " " << options[4];
    }
  }
}

TEST_F(LabSelfTest, WrongCredentialsGetNoValue) {
  const LabPrinter& snmpd = printers_[0];
  // Each entry spoils a single item: the community, the authentication password, the privacy
  // password or the user name. A request that succeeds therefore points to the check that was not
  // made.
  const std::vector<std::vector<std::string>> wrong{
      {"-v1", "-c", "private"},
      {"-v3", "-l", "authPriv", "-u", "labsha", "-a", "SHA", "-A", "wrong-password", "-x", "DES",
       "-X", "labpriv-sha"},
      {"-v3", "-l", "authPriv", "-u", "labsha", "-a", "SHA", "-A", "labauth-sha", "-x", "DES", "-X",
       "wrong-privacy"},
      {"-v3", "-l", "authPriv", "-u", "nosuchuser", "-a", "SHA", "-A", "labauth-sha", "-x", "DES",
       "-X", "labpriv-sha"},
  };
  for (const auto& options : wrong) {
    // One second is enough here, since an agent may simply drop such a request and the call would
    // then last for the whole timeout.
    GetResult g = SnmpGet(prefix_, snmpd.ipv4, options, {kSysName}, 1);
    EXPECT_NE(g.status, 0) << options[1] << " " << (options.size() > 4 ? options[6] : "");
    EXPECT_TRUE(g.values.empty());
  }
}

TEST_F(LabSelfTest, BroadcastAndMulticastReachEveryAgentThatMayAnswer) {
  // Replies to the ff02::1 multicast are expected from link-local addresses, printed with their
  // interface, so the IPv6 set holds those and not the 2001:db8 addresses.
  std::set<std::string> ipv4, linkLocal;
  for (const auto& p : printers_) {
    if (!AnswersBroadcast(p)) continue;
    ipv4.insert(p.ipv4);
    linkLocal.insert(p.linkLocal + "%eth0");
  }
  // The pointers refer to the two sets above, which are complete before the table is built and
  // outlive it.
  struct Case {
    std::string target;
    bool v3;
    const std::set<std::string>* expected;
  };
  const std::vector<Case> cases{
      {"255.255.255.255", false, &ipv4},   {"198.51.100.255", false, &ipv4},
      {"ff02::1%eth0", false, &linkLocal}, {"255.255.255.255", true, &ipv4},
      {"198.51.100.255", true, &ipv4},     {"ff02::1%eth0", true, &linkLocal},
  };
  for (const auto& c : cases) {
    auto replies = Replies(prefix_, c.target, c.v3);
    // One answer per agent: nothing is missing and nothing comes twice.
    EXPECT_EQ(replies.size(), c.expected->size()) << c.target << (c.v3 ? " v3" : " v1");
    EXPECT_EQ(Addresses(replies), *c.expected) << c.target << (c.v3 ? " v3" : " v1");
    // A v3 request that does not yet know the agent's engine ID is answered with a report, the
    // first step of SNMPv3 discovery; v1 gets an ordinary response.
    for (const auto& r : replies) EXPECT_EQ(r.pdu, c.v3 ? "report" : "response") << r.address;
  }
}

TEST_F(LabSelfTest, DelayedAgentsAnswerNoEarlierThanTheirDelay) {
  auto replies = Replies(prefix_, "255.255.255.255", false);
  int delayed = 0;
  for (const auto& p : printers_) {
    if (!AnswersBroadcast(p)) continue;
    auto it = std::find_if(replies.begin(), replies.end(),
                           [&](const Reply& r) { return r.address == p.ipv4; });
    ASSERT_NE(it, replies.end()) << p.ipv4;
    if (Delay(p) > 0) {
      // Only a lower bound is checked, so a slow machine cannot fail the test; an answer that
      // comes too early can.
      EXPECT_GE(it->ms, Delay(p)) << p.ipv4;
      ++delayed;
    }
  }
  EXPECT_EQ(delayed, 3);
  // Requests to a delayed agent wait side by side, each for its own delay.
  const LabPrinter* slow = nullptr;
  // Needs a delayed printer run by snmpd, not snmpsim; if several qualify, the last one is used.
  for (const auto& p : printers_) {
    if (Delay(p) > 0 && Info(p).at("agent") == "snmpd") slow = &p;
  }
  ASSERT_NE(slow, nullptr);
  // Eight requests run in the background, each with a 3 second timeout and no retry. If the agent
  // served its delays one after another, the eighth answer would take eight delays, so any delay
  // above 375 ms would lose at least one of the eight lines.
  LabCommandResult r =
      RunInClient(prefix_, {"sh", "-c",
                            "for i in 1 2 3 4 5 6 7 8; do snmpget -v1 -c public -Oqv -t 3 -r 0 " +
                                slow->ipv4 + " 1.3.6.1.2.1.1.5.0 & done; wait"});
  EXPECT_EQ(Lines(r.out).size(), 8u) << r.err;
}

TEST_F(LabSelfTest, SilentAgentsHearRequestsButAnswerOnlyWhatTheyMay) {
  for (const auto& p : printers_) {
    if (Silence(p) == "none") continue;
    GetResult unicast = SnmpGet(prefix_, p.ipv4, kV1, {kSysName}, 1);
    // Compares two booleans, so an agent that answers when it should be silent fails just like one
    // that is silent when it should answer.
    EXPECT_EQ(unicast.status == 0, AnswersUnicast(p)) << p.ipv4 << " silent=" << Silence(p);
    // Shows that the silence is the agent's choice and not a lost packet. At least 1 is asked for,
    // not exactly 1, because earlier tests may have raised the same counter.
    EXPECT_GE(Counter(p.index, "unicast"), 1) << "the request reached " << p.ipv4;
  }
  auto replies = Addresses(Replies(prefix_, "198.51.100.255", false));
  for (const auto& p : printers_) {
    EXPECT_EQ(replies.count(p.ipv4) == 1, AnswersBroadcast(p)) << p.ipv4;
  }
}

TEST_F(LabSelfTest, CountersAndLogsShowTheRequestsThatArrived) {
  const LabPrinter& asked = printers_[1];
  const LabPrinter& other = printers_[2];
  // Counters keep growing over the life of the shared lab, so the test compares with values read
  // just before its own single request. The second printer shows that a unicast request is not
  // counted by its neighbours.
  int otherBefore = Counter(other.index, "unicast");
  int askedBefore = Counter(asked.index, "unicast");
  ASSERT_EQ(SnmpGet(prefix_, asked.ipv4, kV1, {kSysName}).status, 0);
  EXPECT_EQ(Counter(asked.index, "unicast"), askedBefore + 1);
  EXPECT_EQ(Counter(other.index, "unicast"), otherBefore);
  LabCommandResult log = RunLab({"log", prefix_, std::to_string(asked.index)});
  EXPECT_NE(log.out.find("Received"), std::string::npos);
  // The client's own address must appear in the agent's log as the sender.
  EXPECT_NE(log.out.find("[198.51.100.1]"), std::string::npos);
}

// Sends a v1 GET of sysName.0 with community public and waits for any answer.
bool RawGetAnswered(const char* address) {
  static const unsigned char kGet[] = {0x30, 0x26, 0x02, 0x01, 0x00, 0x04, 0x06, 'p',  'u',  'b',
                                       'l',  'i',  'c',  0xa0, 0x19, 0x02, 0x01, 0x01, 0x02, 0x01,
                                       0x00, 0x02, 0x01, 0x00, 0x30, 0x0e, 0x30, 0x0c, 0x06, 0x08,
                                       0x2b, 0x06, 0x01, 0x02, 0x01, 0x01, 0x05, 0x00, 0x05, 0x00};
  // A socket belongs to the network namespace its thread is in when it is created, so the caller
  // must have entered the lab before this call.
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(161);
  ::inet_pton(AF_INET, address, &to.sin_addr);
  bool answered = false;
  if (::sendto(fd, kGet, sizeof kGet, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) > 0) {
    pollfd p{fd, POLLIN, 0};
    // With one descriptor, 1 means something arrived within 2 seconds; a timeout (0) and an error
    // (-1) both count as no answer.
    answered = ::poll(&p, 1, 2000) == 1;
  }
  ::close(fd);
  return answered;
}

// The inode number identifies the namespace, so equal numbers mean the same network. It reads
// thread-self because a namespace change applies to the calling thread and not to the whole
// process. A failed stat gives 0.
ino_t ThreadNetworkNamespace() {
  struct stat st;
  return ::stat("/proc/thread-self/ns/net", &st) == 0 ? st.st_ino : 0;
}

TEST_F(LabSelfTest, TestProcessCanEnterTheClientNamespace) {
  const ino_t home = ThreadNetworkNamespace();
  {
    // Unlike RunInClient, which runs a command, this moves the test's own thread into the client
    // namespace, so that code called directly from a test uses the lab network. The end of the
    // block moves it back.
    LabNamespaceScope inside(prefix_ + "-c");
    ASSERT_TRUE(inside.ok());
    EXPECT_NE(ThreadNetworkNamespace(), home);
    EXPECT_NE(::if_nametoindex("eth0"), 0u);
    EXPECT_TRUE(RawGetAnswered(printers_[0].ipv4.c_str()));
  }
  // Back in the namespace it came from (no lab traffic is sent from here).
  EXPECT_EQ(ThreadNetworkNamespace(), home);
  // A failed entry must report itself through ok() and leave the thread where it was; otherwise
  // later traffic would leave from the wrong network.
  LabNamespaceScope nowhere("no-such-namespace");
  EXPECT_FALSE(nowhere.ok());
  EXPECT_EQ(ThreadNetworkNamespace(), home);
}

// --- Labs of the tests' own ---

class ScopedLabTest : public ::testing::Test {
 protected:
  // Only root is needed here: these tests start their own labs, so they run without
  // PRINTSCOUT_LAB.
  void SetUp() override {
    if (!LabTestsCanRun()) GTEST_SKIP() << "lab tests need root";
  }
};

bool PathExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Alive and not a zombie (ended agents are reaped by init, maybe later).
bool ProcessAlive(pid_t pid) {
  // The state letter follows the command name, which stands in parentheses and may contain some
  // itself, so the last closing one is searched for: in "12 (a) b) S 1" it leads to S. A process
  // that is gone has no such file, the text stays empty and the result is false.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
}

// A pid file that is missing or unreadable adds no entry, so the size of the result shows whether
// every agent and the helper were recorded.
std::vector<pid_t> RecordedPids(const std::string& prefix, int printers) {
  std::vector<pid_t> pids;
  for (int i = 1; i <= printers; ++i) {
    std::ifstream in("/run/printscout-lab/" + prefix + "/p" + std::to_string(i) + "/agent.pid");
    pid_t pid = 0;
    if (in >> pid) pids.push_back(pid);
  }
  std::ifstream helper("/run/printscout-lab/" + prefix + "/helper.pid");
  pid_t pid = 0;
  if (helper >> pid) pids.push_back(pid);
  return pids;
}

TEST_F(ScopedLabTest, DownLeavesNoNamespaceProcessOrFile) {
  std::string prefix;
  std::vector<pid_t> pids;
  {
    // Each line starts with the number of printers to make from the profile, so this lab has
    // three. The prefix and pids are copied out of the block because the lab is taken down at its
    // end, and the checks after it need them.
    ScopedLab lab("1 alder-snmpd\n1 alder-snmpsim delay=50 tcp9100=yes\n1 alder-snmpd delay=20\n");
    ASSERT_TRUE(lab.ok()) << lab.error();
    prefix = lab.prefix();
    pids = RecordedPids(prefix, 3);
    ASSERT_EQ(pids.size(), 4u);  // three agents and the helper
    for (pid_t pid : pids) EXPECT_TRUE(ProcessAlive(pid));
    EXPECT_TRUE(PathExists("/run/netns/" + prefix + "-hub"));
    // The print port listens on printer 2 only, over IPv4 and IPv6.
    auto connects = [&](const std::string& where) {
      // bash opens the TCP connection itself through /dev/tcp, and exec fails with a nonzero
      // status when the connection is refused.
      return lab.RunInClient({"bash", "-c", "exec 3<>/dev/tcp/" + where + "/9100"}).status == 0;
    };
    EXPECT_TRUE(connects("198.51.100.12"));
    EXPECT_TRUE(connects("2001:db8:51::12"));
    EXPECT_FALSE(connects("198.51.100.11"));
  }
  for (pid_t pid : pids) EXPECT_FALSE(ProcessAlive(pid)) << pid;
  for (const char* ns : {"-hub", "-c", "-p1", "-p2", "-p3"}) {
    EXPECT_FALSE(PathExists("/run/netns/" + prefix + ns)) << ns;
  }
  EXPECT_FALSE(PathExists("/run/printscout-lab/" + prefix));
}

TEST_F(ScopedLabTest, ClientAddressingFollowsTheLabFile) {
  struct Case {
    const char* clientLine;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // Matching is by substring: "inet " with its space finds only IPv4 entries, since IPv6 ones read
  // "inet6". The last case has no eth0 at all, so only the loopback addresses may remain.
  const std::vector<Case> cases{
      {"client ipv4=no", {"inet6 2001:db8:51::1/64", "inet6 fe80::"}, {"inet 198.51.100.1"}},
      {"client ipv6=linklocal", {"inet 198.51.100.1/24", "inet6 fe80::"}, {"2001:db8:51::1"}},
      {"client ipv6=no", {"inet 198.51.100.1/24"}, {"2001:db8:51::1", "fe80::"}},
      {"client ipv4=no ipv6=linklocal", {"inet6 fe80::"}, {"198.51.100.1", "2001:db8:51::1"}},
      {"client eth0=no", {"inet 127.0.0.1/8", "inet6 ::1/128"}, {"eth0", "198.51.100.1", "fe80::"}},
  };
  for (const auto& c : cases) {
    ScopedLab lab(std::string(c.clientLine) + "\n1 alder-snmpd\n");
    ASSERT_TRUE(lab.ok()) << c.clientLine << ": " << lab.error();
    LabCommandResult r = lab.RunInClient({"ip", "-o", "addr"});
    for (const auto& s : c.present) EXPECT_NE(r.out.find(s), std::string::npos) << c.clientLine;
    for (const auto& s : c.absent) EXPECT_EQ(r.out.find(s), std::string::npos) << c.clientLine;
  }
}

TEST_F(ScopedLabTest, TwoLabsDoNotSeeEachOther) {
  ScopedLab a("3 alder-snmpd\n");
  ScopedLab b("5 alder-snmpd\n");
  ASSERT_TRUE(a.ok()) << a.error();
  ASSERT_TRUE(b.ok()) << b.error();
  // Both labs are up at once and use the same addresses. If their networks were joined, a
  // broadcast would bring up to 8 answers instead of 3 and 5.
  for (auto [lab, count] : {std::pair{&a, 3}, std::pair{&b, 5}}) {
    LabCommandResult r =
        lab->RunInClient({LabTool("snmp-replies"), "--count", "--wait", "1", "255.255.255.255"});
    EXPECT_EQ(r.out, std::to_string(count) + "\n") << lab->prefix();
    r = lab->RunInClient({LabTool("snmp-replies"), "--count", "--wait", "1", "ff02::1%eth0"});
    EXPECT_EQ(r.out, std::to_string(count) + "\n") << lab->prefix();
  }
}

TEST_F(ScopedLabTest, BadLabFilesAreRefusedAndLeaveNothing) {
  // Each pair is a lab file and a fragment its error message must contain. The 253 printers are
  // one more than the limit of 252 that the message states.
  const std::vector<std::pair<const char*, const char*>> cases{
      {"", "lists no printers"},
      {"2 no-such-profile\n", "no profile"},
      {"1 alder-snmpd delay=soon\n", "delay"},
      {"1 alder-snmpd silent=sometimes\n", "silent"},
      {"1 alder-snmpd sysName=\"a\nb\"\n", ""},
      {"1 alder-snmpd user=\"x SHA short\"\n", "at least 8"},
      {"1 alder-snmpd 1.3.6.x=s:a\n", "not a numeric OID"},
      {"1 alder-snmpd colour=red\n", "unknown key"},
      {"1 alder-snmpd 1.3.6.1.4.1.9.1=t:5\n", "snmpsim"},
      {"1 ../../etc/passwd\n", "bad profile name"},
      {"253 alder-snmpd\n", "at most 252"},
      {"client ipv5=yes\n1 alder-snmpd\n", "client takes"},
  };
  for (const auto& [text, message] : cases) {
    ScopedLab lab(text);
    EXPECT_FALSE(lab.ok()) << text;
    EXPECT_NE(lab.error().find(message), std::string::npos) << text << ": " << lab.error();
    // The refused lab still has a prefix, which lets the test look for leftovers under the names
    // it would have used.
    EXPECT_FALSE(PathExists("/run/printscout-lab/" + lab.prefix())) << text;
    EXPECT_FALSE(PathExists("/run/netns/" + lab.prefix() + "-hub")) << text;
  }
}

TEST_F(ScopedLabTest, ReapRemovesLabsWhoseOwnerIsGone) {
  // The child does nothing but live, as the owner process whose death the test controls. It leaves
  // through _exit so that it never runs the rest of the test program.
  pid_t owner = ::fork();
  if (owner == 0) {
    ::pause();
    ::_exit(0);
  }
  ASSERT_GT(owner, 0);
  const std::string prefix = "reap" + std::to_string(::getpid() % 100000);
  // Started through RunLab and not ScopedLab because the owner must be the child process, and
  // because reap, not a destructor, has to remove the lab.
  LabCommandResult up =
      RunLab({"up", prefix, "-", "--owner", std::to_string(owner), "--quiet"}, "2 alder-snmpd\n");
  ASSERT_EQ(up.status, 0) << up.err;
  auto pids = RecordedPids(prefix, 2);
  // The first reap is the counter-check: a lab whose owner is alive must survive it.
  RunLab({"reap"});
  EXPECT_TRUE(PathExists("/run/netns/" + prefix + "-hub")) << "the owner still lives";
  ::kill(owner, SIGKILL);
  ::waitpid(owner, nullptr, 0);
  // The owner was waited for after the kill, since a killed child stays in the process table as a
  // zombie until then and its pid would still seem to exist.
  LabCommandResult reap = RunLab({"reap"});
  EXPECT_NE(reap.out.find("reaped " + prefix), std::string::npos) << reap.out << reap.err;
  EXPECT_FALSE(PathExists("/run/netns/" + prefix + "-hub"));
  EXPECT_FALSE(PathExists("/run/printscout-lab/" + prefix));
  for (pid_t pid : pids) EXPECT_FALSE(ProcessAlive(pid));
  RunLab({"down", prefix});  // in case an expectation above failed
}

}  // namespace
}  // namespace ps
