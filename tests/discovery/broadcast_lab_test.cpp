// The discovery broadcasts, the SNMP engine and CPrnSnmp against a lab of 20 printers
// (broadcast20.lab), run inside the lab's client namespace: the IPv4 broadcast, the IPv6
// multicast and the SNMPv3 discovery each find every agent that answers broadcasts; selector
// 2 sends nothing; version 1 and SNMPv3 GETs return the profiles' values; wrong passwords
// and silent agents give no answer within the timeout; a link-local responder is readable by
// the text discovery printed; the IPv6 search works with port 161 free and taken.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "discovery/broadcast_discovery.h"
#include "lab_support/lab_network.h"
#include "snmp/prn_snmp.h"
#include "platform/hex_text.h"
#include "snmp/request_loop.h"
#include "snmp/run_program.h"

namespace ps {
namespace {

using Clock = std::chrono::steady_clock;

// The two system values are scalars and end in instance 0; the printer name is a table column, so
// its OID ends in a row index, here 1.
constexpr const char* kSysObjectId = "1.3.6.1.2.1.1.2.0";
constexpr const char* kSysName = "1.3.6.1.2.1.1.5.0";
constexpr const char* kPrinterName = "1.3.6.1.2.1.43.5.1.1.16.1";

// A lab printer together with its settings as key and value texts. The settings are read with
// at(), so a missing key throws instead of passing as an empty value.
struct Printer {
  LabPrinter lab;
  std::map<std::string, std::string> info;

  // "silent" names the kind of request the agent ignores: "none", "unicast", "broadcast" or "all".
  // An agent silent to "unicast" therefore still answers broadcasts.
  bool AnswersBroadcasts() const {
    return info.at("silent") == "none" || info.at("silent") == "unicast";
  }
  bool AnswersUnicast() const {
    return info.at("silent") == "none" || info.at("silent") == "broadcast";
  }
  bool IsSnmpd() const { return info.at("agent") == "snmpd"; }
};

// Brings an address to the full notation that discovery prints, so that texts can be compared
// directly. The input must be a plain IPv6 address: inet_pton takes no "%eth0", which is why
// callers append the interface afterwards.
std::string FullIPv6(const std::string& text) {
  in6_addr address{};
  inet_pton(AF_INET6, text.c_str(), &address);
  return snmp::FullIPv6Text(address);
}

// Keeps duplicates and the collection's order. Answers can arrive in any order, so the tests
// compare these texts as multisets, where an agent listed twice still shows as a mismatch.
std::vector<std::string> Texts(const SnmpCollection& addresses) {
  std::vector<std::string> texts;
  for (int i = 0; i < addresses.size(); ++i) texts.push_back(addresses[i].get_printable());
  return texts;
}

// SNMP requests that reached each printer so far, from `lab counters`.
std::map<int, std::string> Counters(const std::string& prefix) {
  std::map<int, std::string> counters;
  std::istringstream lines(RunLab({"counters", prefix}).out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    int index = 0;
    // Only the leading index is parsed. The rest of the line stays raw text, because the counters
    // are only compared for equality before and after a search.
    words >> index;
    std::string rest;
    std::getline(words, rest);
    counters[index] = rest;
  }
  return counters;
}

// The source port of the last IPv6 request printer `index` logged ("Received N byte packet
// from UDP/IPv6: [fe80::51ff:feff:1%eth0]:161"); -1 when there is none.
int LastIPv6SourcePort(const std::string& prefix, int index) {
  const std::string log = RunLab({"log", prefix, std::to_string(index)}).out;
  const std::string marker = "packet from UDP/IPv6: [";
  // Searching from the end finds the newest IPv6 request, so the caller has to read the log before
  // anything else sends one to that printer over IPv6.
  const auto at = log.rfind(marker);
  if (at == std::string::npos) return -1;
  const auto close = log.find("]:", at);
  if (close == std::string::npos) return -1;
  // Skips the two characters of "]:" and reads the digits: in "...%eth0]:161" the text from there
  // starts with "161", and atoi stops at the first character that is not a digit.
  return std::atoi(log.c_str() + close + 2);
}

// Holds the lab's printers for the whole suite. They are read once in SetUpTestSuite, and the
// tests derive what they expect from them: who answers, under which address text and with which
// values.
class BroadcastLab : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = CurrentLabPrefix();
    // Leaves the printer list empty when the lab is not available. SetUp checks the same condition
    // first and skips, so the count check there is reached only with a lab.
    if (!LabTestsCanRun() || prefix_.empty()) return;
    for (const LabPrinter& printer : ListLabPrinters(prefix_)) {
      printers_.push_back(Printer{printer, LabPrinterInfo(prefix_, printer.index)});
    }
  }

  void SetUp() override {
    if (!LabTestsCanRun() || prefix_.empty()) GTEST_SKIP() << "needs root and the lab fixture";
    // A fatal failure in SetUp keeps the test body from running, so no test works on a partly
    // loaded lab.
    ASSERT_EQ(printers_.size(), 20u);
  }

  static std::multiset<std::string> ExpectedIPv4() {
    std::multiset<std::string> texts;
    for (const Printer& p : printers_) {
      if (p.AnswersBroadcasts()) texts.insert(p.lab.ipv4 + "/161");
    }
    return texts;
  }

  // Each printer that answers broadcasts, once, by the index found in the texts.
  static void ExpectEveryIPv6Agent(const std::vector<std::string>& texts) {
    // A printer may answer from its global or from its link-local address, so both texts lead to
    // the same index. Either one counts as finding it; both together count it twice and fail the
    // comparison.
    std::map<std::string, int> byText;
    for (const Printer& p : printers_) {
      byText["[" + FullIPv6(p.lab.ipv6) + "]/161"] = p.lab.index;
      byText["[" + FullIPv6(p.lab.linkLocal) + "%eth0]/161"] = p.lab.index;
    }
    std::multiset<int> found;
    for (const std::string& text : texts) {
      const auto match = byText.find(text);
      // An ASSERT returns from this helper only, not from the test that called it. It also guards
      // the dereference of match in the next step.
      ASSERT_NE(match, byText.end()) << "unexpected responder " << text;
      found.insert(match->second);
    }
    std::multiset<int> expected;
    for (const Printer& p : printers_) {
      if (p.AnswersBroadcasts()) expected.insert(p.lab.index);
    }
    EXPECT_EQ(found, expected);
  }

  // Picks only a printer with "silent" set to "none", so that it can be used for broadcasts and
  // for direct reads. When there is none it throws, which gtest reports as a failure of the
  // running test.
  static const Printer& FirstPrinter(const std::string& profile) {
    for (const Printer& p : printers_) {
      if (p.lab.profile == profile && p.info.at("silent") == "none") return p;
    }
    throw std::runtime_error("no printer of profile " + profile);
  }

  static const Printer& SilentPrinter() {
    for (const Printer& p : printers_) {
      if (p.info.at("silent") == "all") return p;
    }
    throw std::runtime_error("no silent printer");
  }

  static std::string prefix_;
  static std::vector<Printer> printers_;
};

std::string BroadcastLab::prefix_;
std::vector<Printer> BroadcastLab::printers_;

TEST_F(BroadcastLab, IPv4BroadcastFindsEveryAgent) {
  SnmpCollection addresses;
  // The search listens for the whole wait of 3 seconds, since it cannot know whether another agent
  // will still answer. The lower limit leaves 10 ms of slack for timing, the upper one half a
  // second for the work around it.
  const auto started = Clock::now();
  EXPECT_EQ(BroadcastDiscoverIPv4(3, addresses, 1, "public"), 1);
  const auto elapsed = Clock::now() - started;
  const auto texts = Texts(addresses);
  EXPECT_EQ(std::multiset<std::string>(texts.begin(), texts.end()), ExpectedIPv4());
  EXPECT_GE(elapsed, std::chrono::milliseconds(2990));
  EXPECT_LT(elapsed, std::chrono::milliseconds(3500));
}

// Without a default route Linux would send 255.255.255.255 nowhere; the search sends it on
// each interface itself.
TEST_F(BroadcastLab, IPv4BroadcastNeedsNoDefaultRoute) {
  // Runs before the restoring object exists, so if the route cannot be deleted the test ends
  // without trying to add it again.
  ASSERT_EQ(std::system("ip route del default"), 0);
  // Puts the route back on every way out of the test, because later tests run in the same
  // namespace. It reports with ADD_FAILURE because a fatal ASSERT cannot be used in a destructor.
  struct RestoreRoute {
    ~RestoreRoute() {
      if (std::system("ip route add default dev eth0") != 0) ADD_FAILURE() << "route not restored";
    }
  } restore;
  SnmpCollection addresses;
  EXPECT_EQ(BroadcastDiscoverIPv4(2, addresses, 1, "public"), 1);
  const auto texts = Texts(addresses);
  EXPECT_EQ(std::multiset<std::string>(texts.begin(), texts.end()), ExpectedIPv4());
}

TEST_F(BroadcastLab, WrongCommunityFindsNobody) {
  SnmpCollection addresses;
  // The result is 1 although nobody answers: an empty result is not an error, so callers have to
  // look at the size of the collection.
  EXPECT_EQ(BroadcastDiscoverIPv4(1, addresses, 1, "not-the-community"), 1);
  EXPECT_EQ(addresses.size(), 0);
}

TEST_F(BroadcastLab, IPv6MulticastFindsEveryAgentFromPort161) {
  SnmpCollection addresses;
  EXPECT_EQ(BroadcastDiscoverIPv6(3, addresses, 1, "public"), 1);
  ExpectEveryIPv6Agent(Texts(addresses));
  // The request left from port 161: the printer's agent logged where it came from.
  EXPECT_EQ(LastIPv6SourcePort(prefix_, FirstPrinter("alder-snmpd").lab.index), 161);
}

TEST_F(BroadcastLab, IPv6MulticastFallsBackWhenPort161IsTaken) {
  // Occupies UDP port 161 on the IPv6 wildcard address for the length of the search, so the search
  // cannot have that port for itself. Binding a port this low normally needs root, which SetUp
  // already asks for.
  const int holder = socket(AF_INET6, SOCK_DGRAM, 0);
  ASSERT_GE(holder, 0);
  sockaddr_in6 any{};
  any.sin6_family = AF_INET6;
  any.sin6_addr = in6addr_any;
  any.sin6_port = htons(161);
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);

  SnmpCollection addresses;
  EXPECT_EQ(BroadcastDiscoverIPv6(3, addresses, 1, "public"), 1);
  // Released before the results are checked, so the port is free again for the tests that follow.
  close(holder);
  ExpectEveryIPv6Agent(Texts(addresses));
  const int port = LastIPv6SourcePort(prefix_, FirstPrinter("alder-snmpd").lab.index);
  // LastIPv6SourcePort gives -1 when nothing was logged, and -1 would pass the "not 161" check
  // below. This line rules that out.
  EXPECT_GT(port, 0);
  EXPECT_NE(port, 161);
}

TEST_F(BroadcastLab, SnmpV3DiscoveryFindsEveryEngine) {
  for (const bool ipv6 : {false, true}) {
    // A new collection for each transport; otherwise the IPv6 pass would also see the IPv4
    // answers.
    SnmpCollection addresses;
    // The community is not read for SNMPv3.
    const int result = ipv6 ? BroadcastDiscoverIPv6(3, addresses, 3, "")
                            : BroadcastDiscoverIPv4(3, addresses, 3, nullptr);
    EXPECT_EQ(result, 1);
    if (ipv6) {
      ExpectEveryIPv6Agent(Texts(addresses));
    } else {
      const auto texts = Texts(addresses);
      EXPECT_EQ(std::multiset<std::string>(texts.begin(), texts.end()), ExpectedIPv4());
    }
    // Beyond the addresses, each answer must carry the engine ID of the agent that sent it. The
    // IDs are compared as hex text with the lab's own values, and as multisets because the order
    // of arrival is open.
    std::multiset<std::string> engines;
    for (int i = 0; i < addresses.size(); ++i)
      engines.insert(platform::HexText(addresses[i].engineId()));
    std::multiset<std::string> expected;
    for (const Printer& p : printers_) {
      if (p.AnswersBroadcasts()) expected.insert(p.info.at("engineID"));
    }
    EXPECT_EQ(engines, expected) << (ipv6 ? "IPv6" : "IPv4");
  }
}

TEST_F(BroadcastLab, SelectorTwoSendsNothing) {
  // Taken before the searches so that the comparison at the end can show that no request reached a
  // printer. An empty collection alone would not prove it, since some agents stay silent anyway.
  const auto before = Counters(prefix_);
  const auto started = Clock::now();
  SnmpCollection addresses;
  EXPECT_EQ(BroadcastDiscoverIPv4(3, addresses, 2, "public"), 1);
  EXPECT_EQ(BroadcastDiscoverIPv6(3, addresses, 2, "public"), 1);
  EXPECT_EQ(BroadcastDiscoverIPX(3, addresses, 2, "public"), 1);
  // Selector 0 is held to the same result as 2: it returns 1, finds nothing and sends nothing.
  EXPECT_EQ(BroadcastDiscoverIPv4(3, addresses, 0, "public"), 1);
  EXPECT_EQ(addresses.size(), 0);
  // Four calls with a wait of 3 seconds each finish within 100 ms, so a pass that sends nothing
  // does not wait either.
  EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(100));
  EXPECT_EQ(Counters(prefix_), before);
}

TEST_F(BroadcastLab, IpxFindsNothingWithoutAProvider) {
  SnmpCollection addresses;
  const auto started = Clock::now();
  EXPECT_EQ(BroadcastDiscoverIPX(3, addresses, 1, "public"), 1);
  EXPECT_EQ(addresses.size(), 0);
  EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(100));
}

TEST_F(BroadcastLab, OverlappedPassesEachFindEveryAgent) {
  // Submitting only queues the passes; the answers come in during Run. The collections and the
  // counter are handed over by reference and must therefore live until Run returns.
  snmp::RequestLoop loop;
  SnmpCollection v4;
  SnmpCollection v6;
  SnmpCollection v3;
  int done = 0;
  const auto started = Clock::now();
  SubmitBroadcastDiscoverIPv4(loop, 3, v4, 1, "public", [&] { ++done; });
  SubmitBroadcastDiscoverIPv6(loop, 3, v6, 1, "public", [&] { ++done; });
  SubmitBroadcastDiscoverIPv4(loop, 3, v3, 3, "", [&] { ++done; });
  loop.Run();
  // Three passes of 3 seconds each would take 9 seconds one after another. Staying under 3.5 shows
  // that they share the same wait.
  EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(3500));
  EXPECT_EQ(done, 3);
  const auto texts4 = Texts(v4);
  EXPECT_EQ(std::multiset<std::string>(texts4.begin(), texts4.end()), ExpectedIPv4());
  ExpectEveryIPv6Agent(Texts(v6));
  const auto texts3 = Texts(v3);
  EXPECT_EQ(std::multiset<std::string>(texts3.begin(), texts3.end()), ExpectedIPv4());
}

TEST_F(BroadcastLab, Version1GetsReturnTheProfilesValues) {
  snmp::RequestLoop loop;
  // One GET with its expected text and its outcome. The printer pointer refers to the suite's
  // static list, which does not change while the test runs.
  struct Read {
    const Printer* printer;
    std::string oid;
    std::string expected;
    std::array<char, CPrnSnmp::kValueBufferSize> value{};
    // A starting value that differs from the expected 0, so a read whose callback never ran fails
    // the check instead of passing as a success.
    int result = -99;
  };
  std::vector<Read> reads;
  for (const Printer& p : printers_) {
    if (!p.AnswersUnicast()) continue;
    reads.push_back({&p, kSysName, p.info.at("sysName")});
    reads.push_back({&p, kSysObjectId, p.info.at("sysObjectID")});
    reads.push_back({&p, kPrinterName, p.info.at("printerName")});
  }
  // All reads are in the vector before the first is submitted. The callbacks hold references to
  // its elements, and a later push_back could move them and leave those references dangling.
  for (Read& read : reads) {
    // Every other read over IPv6, as discovery would hand it over.
    const bool ipv6 = (&read - reads.data()) % 2 == 1;
    const std::string address = ipv6 ? read.printer->lab.ipv6 : read.printer->lab.ipv4;
    // The device object ends with this pass of the loop, before the answer arrives. The callback
    // therefore uses only the Read element and the static CopyResponseValue.
    CPrnSnmp device(read.oid.c_str(), 3, address.c_str(), 1);
    auto request = device.PrepareRequest();
    ASSERT_TRUE(request);
    loop.Submit(*request, [&read](const snmp::Response& response) {
      read.result = CPrnSnmp::CopyResponseValue(response, read.value.data());
    });
  }
  const auto started = Clock::now();
  loop.Run();
  // The delayed printer sets the pace: all reads together take about one delay.
  EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(1500));
  for (const Read& read : reads) {
    EXPECT_EQ(read.result, 0) << read.printer->lab.name << " " << read.oid;
    EXPECT_EQ(std::string(read.value.data()), read.expected)
        << read.printer->lab.name << " " << read.oid;
  }
}

TEST_F(BroadcastLab, SnmpV3GetsReturnTheProfilesValues) {
  // One lab user for each authentication protocol. authCode is the number PopulateV3Parameters
  // takes for it: 2 goes with the MD5 user, 3 with the SHA user.
  struct User {
    const char* name;
    const char* auth;
    const char* priv;
    long authCode;
  };
  for (const User& user : {User{"labmd5", "labauth-md5", "labpriv-md5", 2},
                           User{"labsha", "labauth-sha", "labpriv-sha", 3}}) {
    for (const Printer& p : printers_) {
      if (!p.AnswersUnicast() || !p.IsSnmpd()) continue;
      // As the callers fill it from an ID file.
      CPrnSnmp device(kSysName, 3, p.lab.ipv4.c_str(), 3);
      // The privacy password comes before the user name and the authentication password. All of
      // them are plain strings, so a swapped pair would still compile and only show as a missing
      // answer.
      device.PopulateV3Parameters("", user.priv, user.name, user.auth, "PGN", "", 3, 3, 1,
                                  user.authCode, 2);
      const char* value = device.SnmpGetPtrToStringValue();
      // Has to come before the comparison, because building a std::string from a null pointer is
      // undefined behaviour.
      ASSERT_NE(value, nullptr) << p.lab.name << " " << user.name;
      EXPECT_EQ(std::string(value), p.info.at("sysName"));
    }
  }
  // snmpsim answers SNMPv3 only in a named context: through the engine directly.
  for (const Printer& p : printers_) {
    if (p.IsSnmpd()) continue;
    snmp::Request request;
    request.target.address = *snmp::PeerAddress::Parse(p.lab.ipv6);
    request.target.version = snmp::Version::kV3;
    // Filled by position: user, level, authentication protocol and password, privacy protocol and
    // password, and last the context name, here "public".
    request.target.usm = {"labsha",      snmp::SecurityLevel::kAuthPriv, snmp::AuthProtocol::kSha,
                          "labauth-sha", snmp::PrivProtocol::kDes,       "labpriv-sha",
                          "public"};
    request.oids = {kSysName};
    const snmp::Response response = snmp::RunRequest(request);
    ASSERT_NE(response.ValueText(), nullptr) << p.lab.name;
    EXPECT_EQ(*response.ValueText(), p.info.at("sysName"));
  }
}

TEST_F(BroadcastLab, WrongPasswordAndSilentAgentAreNoAnswerWithinTheTimeout) {
  const Printer& printer = FirstPrinter("alder-snmpd");
  // Each pass gets exactly one password wrong and keeps the other right, so the two failures are
  // tested apart from each other.
  for (const char* what : {"wrong authentication", "wrong privacy"}) {
    const bool wrongAuth = std::string(what) == "wrong authentication";
    CPrnSnmp device(kSysName, 3, printer.lab.ipv4.c_str(), 3);
    device.PopulateV3Parameters("", wrongAuth ? "labpriv-md5" : "not-the-password", "labmd5",
                                wrongAuth ? "not-the-password" : "labauth-md5", "PGN", "", 3, 3, 1,
                                2, 2);
    const auto started = Clock::now();
    EXPECT_EQ(device.SnmpGetPtrToStringValue(), nullptr) << what;
    // Only an upper limit here: the agent is reachable and may reject the request early. The
    // silent printer below sends nothing at all, so there the full 3 seconds must pass as well.
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(3300)) << what;
  }

  const Printer& silent = SilentPrinter();
  // The same expectations hold for both versions. The SNMPv3 parameters are filled in for version
  // 1 too, where they must make no difference to the outcome.
  for (int version : {1, 3}) {
    CPrnSnmp device(kSysName, 3, silent.lab.ipv4.c_str(), version);
    device.PopulateV3Parameters("", "labpriv-md5", "labmd5", "labauth-md5", "PGN", "", 3, 3, 1, 2,
                                2);
    std::array<char, CPrnSnmp::kValueBufferSize> value{};
    const auto started = Clock::now();
    EXPECT_NE(device.SnmpGetStringValue(value.data()), 0);
    const auto elapsed = Clock::now() - started;
    EXPECT_GE(elapsed, std::chrono::milliseconds(2990));
    EXPECT_LT(elapsed, std::chrono::milliseconds(3300));
    // After a failed read the buffer still holds an empty string, so a caller that prints it shows
    // nothing rather than leftovers.
    EXPECT_EQ(value[0], '\0');
  }
}

TEST_F(BroadcastLab, LinkLocalResponderIsReadableByItsPrintedText) {
  SnmpCollection addresses;
  BroadcastDiscoverIPv6(2, addresses, 1, "public");
  int linkLocal = 0;
  for (int i = 0; i < addresses.size(); ++i) {
    const std::string printable = addresses[i].get_printable();
    // Searching backwards from position 0 can match only at the start, so this skips every text
    // that does not begin with "[fe80:".
    if (printable.rfind("[fe80:", 0) != 0) continue;
    ++linkLocal;
    // As the callers cut it: drop the "[", cut at "]".
    const std::string bare = printable.substr(1, printable.find(']') - 1);
    ASSERT_NE(bare.find("%eth0"), std::string::npos) << bare;
    const Printer* printer = nullptr;
    for (const Printer& p : printers_) {
      if (bare == FullIPv6(p.lab.linkLocal) + "%eth0") printer = &p;
    }
    ASSERT_NE(printer, nullptr) << bare;
    // Both the cut text and the text exactly as printed, with brackets and port, must work as an
    // address for a read.
    for (const std::string& text : {bare, printable}) {
      CPrnSnmp device(kSysName, 3, text.c_str(), 1);
      const char* value = device.SnmpGetPtrToStringValue();
      ASSERT_NE(value, nullptr) << text;
      EXPECT_EQ(std::string(value), printer->info.at("sysName"));
    }
  }
  // Without this the test would pass when no link-local address was found, since the loop would
  // then have checked nothing.
  EXPECT_GT(linkLocal, 10);
}

// Turns the tool's output into a multiset, so the order of the lines does not matter but a line
// printed twice does.
std::multiset<std::string> LinesOf(const std::string& text) {
  std::multiset<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.insert(line);
  return lines;
}

TEST_F(BroadcastLab, BroadcastAndGetCommands) {
  using snmp::testing::PrintscoutTool;
  using snmp::testing::RunProgram;
  auto result = RunProgram({PrintscoutTool(), "broadcast", "--ipv4", "--wait", "2"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(LinesOf(result.out), ExpectedIPv4());

  result = RunProgram({PrintscoutTool(), "broadcast", "--ipv6", "--snmp", "3", "--wait", "2"});
  EXPECT_EQ(result.status, 0) << result.err;
  const auto lines = LinesOf(result.out);
  ExpectEveryIPv6Agent(std::vector<std::string>(lines.begin(), lines.end()));

  // A printed link-local text, as it is, read with `get`.
  const std::string printed = *lines.begin();
  const Printer& any = FirstPrinter("alder-snmpd");
  result = RunProgram({PrintscoutTool(), "get", printed, kSysObjectId});
  EXPECT_EQ(result.status, 0) << printed << " " << result.err;
  EXPECT_EQ(result.out, any.info.at("sysObjectID") + "\n");

  // User name and protocols are given as arguments, while the two passwords go in through
  // environment entries in the second list.
  result =
      RunProgram({PrintscoutTool(), "get", any.lab.ipv6, kSysName, "--user", "labmd5", "--auth",
                  "MD5", "--priv", "DES"},
                 {"PRINTSCOUT_AUTH_PASSWORD=labauth-md5", "PRINTSCOUT_PRIV_PASSWORD=labpriv-md5"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, any.info.at("sysName") + "\n");

  // `get` reads one device: the lab network's broadcast address and the all-nodes group are
  // refused before anything is sent.
  for (const char* many : {"198.51.100.255", "255.255.255.255", "ff02::1%eth0"}) {
    result = RunProgram({PrintscoutTool(), "get", many, kSysName});
    // A refusal has its own shape: status 2, nothing on standard output and the reason on standard
    // error, so a script reading the output never takes the message for a value.
    EXPECT_EQ(result.status, 2) << many;
    EXPECT_EQ(result.out, "") << many;
    EXPECT_NE(result.err.find("is a broadcast or multicast address"), std::string::npos)
        << many << ": " << result.err;
  }
}

}  // namespace
}  // namespace ps
