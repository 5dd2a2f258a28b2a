// The engine against a real net-snmp agent on loopback: version 1 GET and GETNEXT, SNMPv3
// with MD5/DES, SHA/DES and without authentication, wrong credentials, IPv6, and many
// SNMPv3 requests at once that share or contend for one user.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "loopback_snmpd.h"
#include "snmp/request_loop.h"

namespace ps::snmp {
namespace {

using testing::LoopbackSnmpd;
using testing::LoopbackSnmpdValues;
using Clock = std::chrono::steady_clock;

// Sends requests to a live agent and judges each response by its status and value. Get builds a
// version 1 request with an address and a timeout, GetV3 puts the version and the credentials on
// top, and the tests then change single fields to provoke a failure. Most go through RunRequest
// one at a time; the last test queues its requests in a RequestLoop and counts the answers in
// callbacks. The two constants here are object ids to ask for, while those of the same name in
// LoopbackSnmpdValues are the values expected back.
constexpr const char* kSysObjectId = "1.3.6.1.2.1.1.2.0";
constexpr const char* kSysName = "1.3.6.1.2.1.1.5.0";

// GoogleTest builds a new fixture for each test, so each one has its own agent, port and folder,
// and no agent state carries over. What the engine keeps inside this process can still outlive a
// test when several run in one process.
class LoopbackAgent : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so the bodies can rely on a working
    // agent.
    if (!agent_.available()) GTEST_SKIP() << "snmpd is not available";
  }

  // An empty address means the agent's IPv4 endpoint. The parse result is dereferenced unchecked,
  // so any other address has to be a valid one.
  Request Get(const std::string& oid, const std::string& address = "") const {
    Request request;
    request.target.address = *PeerAddress::Parse(address.empty() ? agent_.ipv4() : address);
    request.target.timeout = std::chrono::milliseconds(2000);
    request.oids = {oid};
    return request;
  }

  Request GetV3(const std::string& oid, UsmCredentials usm) const {
    Request request = Get(oid);
    request.target.version = Version::kV3;
    request.target.usm = std::move(usm);
    return request;
  }

  // The names, protocols and passwords here and in ShaDes must match the createUser lines that
  // WriteConfig puts into snmpd.conf.
  static UsmCredentials Md5Des() {
    return {"md5des",    SecurityLevel::kAuthPriv, AuthProtocol::kMd5,
            "authpass1", PrivProtocol::kDes,       "privpass1"};
  }
  static UsmCredentials ShaDes() {
    return {"shades",    SecurityLevel::kAuthPriv, AuthProtocol::kSha,
            "authpass2", PrivProtocol::kDes,       "privpass2"};
  }

  LoopbackSnmpd agent_;
};

TEST_F(LoopbackAgent, Version1GetAndGetNext) {
  Response response = RunRequest(Get(kSysObjectId));
  ASSERT_EQ(response.status, Status::kOk);
  EXPECT_EQ(*response.ValueText(), LoopbackSnmpdValues::kSysObjectId);
  // 0x06 is the BER tag of an OBJECT IDENTIFIER; the value arrives as an object id and ValueText
  // gives its dotted form.
  EXPECT_EQ(response.varbinds[0].type, 0x06);

  // The id lacks the final ".0", so the next object in the agent's order is the sysName instance
  // itself.
  Request next = Get("1.3.6.1.2.1.1.5");
  next.operation = Operation::kGetNext;
  response = RunRequest(next);
  ASSERT_EQ(response.status, Status::kOk);
  EXPECT_EQ(response.varbinds[0].oid, kSysName);
  EXPECT_EQ(*response.ValueText(), LoopbackSnmpdValues::kSysName);

  response = RunRequest(Get(LoopbackSnmpdValues::kPrinterNameOid));
  ASSERT_EQ(response.status, Status::kOk);
  EXPECT_EQ(*response.ValueText(), LoopbackSnmpdValues::kPrinterName);
}

TEST_F(LoopbackAgent, MissingObjectIsNoAnswer) {
  // Version 1 answers noSuchName; version 2c a noSuchObject binding: neither has a value.
  Response response = RunRequest(Get("1.3.6.1.4.1.271828.2.3.50.1.2.4.1.4.1.1"));
  EXPECT_EQ(response.status, Status::kErrorStatus);
  EXPECT_EQ(response.ValueText(), nullptr);

  Request v2c = Get("1.3.6.1.4.1.271828.2.3.50.1.2.4.1.4.1.1");
  v2c.target.version = Version::kV2c;
  response = RunRequest(v2c);
  // The request as a whole succeeds here, because version 2c reports the missing object inside the
  // binding. A caller that checks the status alone would take this for a value.
  EXPECT_EQ(response.status, Status::kOk);
  ASSERT_EQ(response.varbinds.size(), 1u);
  EXPECT_FALSE(response.varbinds[0].text.has_value());
  EXPECT_EQ(response.ValueText(), nullptr);
}

TEST_F(LoopbackAgent, WrongCommunityIsNoAnswer) {
  Request request = Get(kSysName);
  request.target.community = "private";
  // The agent drops a request with an unknown community without replying, so the test has to sit
  // out the timeout; 500 ms instead of 2000 keeps that short.
  request.target.timeout = std::chrono::milliseconds(500);
  EXPECT_EQ(RunRequest(request).status, Status::kTimeout);
}

TEST_F(LoopbackAgent, Version1OverIPv6) {
  const Response response = RunRequest(Get(kSysName, agent_.ipv6()));
  ASSERT_EQ(response.status, Status::kOk);
  EXPECT_EQ(*response.ValueText(), LoopbackSnmpdValues::kSysName);
}

TEST_F(LoopbackAgent, SnmpV3WithEachProtocolPair) {
  for (const UsmCredentials& usm : {Md5Des(), ShaDes()}) {
    const Response response = RunRequest(GetV3(kSysName, usm));
    ASSERT_EQ(response.status, Status::kOk) << usm.securityName;
    EXPECT_EQ(*response.ValueText(), LoopbackSnmpdValues::kSysName);
  }
  // Only the user name is given; the other credential fields keep their defaults, which have to
  // fit a user without authentication.
  const Response response = RunRequest(GetV3(LoopbackSnmpdValues::kPrinterNameOid, {"noauth"}));
  ASSERT_EQ(response.status, Status::kOk);
  EXPECT_EQ(*response.ValueText(), LoopbackSnmpdValues::kPrinterName);
}

TEST_F(LoopbackAgent, SnmpV3OverIPv6AndAuthenticationOnly) {
  Request request = GetV3(kSysObjectId, ShaDes());
  request.target.address = *PeerAddress::Parse(agent_.ipv6());
  Response response = RunRequest(request);
  ASSERT_EQ(response.status, Status::kOk);
  EXPECT_EQ(*response.ValueText(), LoopbackSnmpdValues::kSysObjectId);

  // md5des may read at authPriv only ("rouser md5des priv"): authNoPriv is refused.
  UsmCredentials authOnly = Md5Des();
  authOnly.level = SecurityLevel::kAuthNoPriv;
  response = RunRequest(GetV3(kSysName, authOnly));
  EXPECT_NE(response.status, Status::kOk);
}

// Each variant spoils one field of credentials that otherwise work, so a failure points at that
// field. The last one keeps the right password but has the key made with SHA for a user the agent
// knows with MD5.
TEST_F(LoopbackAgent, WrongSnmpV3CredentialsAreNoAnswerWithinTheTimeout) {
  UsmCredentials wrongAuth = Md5Des();
  wrongAuth.authPassword = "not-the-password";
  UsmCredentials wrongPriv = ShaDes();
  wrongPriv.privPassword = "not-the-password";
  UsmCredentials wrongUser = Md5Des();
  wrongUser.securityName = "nobody";
  UsmCredentials wrongProtocol = Md5Des();
  wrongProtocol.auth = AuthProtocol::kSha;
  for (const UsmCredentials& usm : {wrongAuth, wrongPriv, wrongUser, wrongProtocol}) {
    const auto started = Clock::now();
    const Response response = RunRequest(GetV3(kSysName, usm));
    EXPECT_NE(response.status, Status::kOk) << usm.securityName;
    EXPECT_EQ(response.ValueText(), nullptr);
    // The 2000 ms set by Get plus 300 ms of leeway: engine discovery and any repeats have to fit
    // into the one timeout.
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(2300));
  }
}

// All three requests use the same user name. A key kept from the first would make the second fail,
// and one kept from the second would let the third through.
TEST_F(LoopbackAgent, AWrongPasswordDoesNotSpoilTheNextRequest) {
  UsmCredentials wrong = Md5Des();
  wrong.authPassword = "not-the-password";
  EXPECT_NE(RunRequest(GetV3(kSysName, wrong)).status, Status::kOk);
  EXPECT_EQ(RunRequest(GetV3(kSysName, Md5Des())).status, Status::kOk);
  EXPECT_NE(RunRequest(GetV3(kSysName, wrong)).status, Status::kOk);
}

TEST_F(LoopbackAgent, AnEmptyUserNameDoesNotBreakLaterDiscoveries) {
  // The engine discovery itself uses an empty user name; a request with one must not take
  // that away from the requests after it.
  Request empty = GetV3(kSysName, {""});
  empty.target.timeout = std::chrono::milliseconds(500);
  EXPECT_NE(RunRequest(empty).status, Status::kOk);
  EXPECT_EQ(RunRequest(GetV3(kSysName, Md5Des())).status, Status::kOk);
}

// Two passwords for md5des are queued in turn, so neighbouring requests for that user disagree
// about its key, while the shades requests agree among themselves.
TEST_F(LoopbackAgent, ConcurrentSnmpV3RequestsShareOrWaitForTheirUser) {
  UsmCredentials wrong = Md5Des();
  wrong.authPassword = "not-the-password";
  RequestLoop loop;
  // The callbacks hold these counters by reference, so they have to outlive loop.Run().
  int right = 0;
  int wrongAnswered = 0;
  for (int i = 0; i < 10; ++i) {
    loop.Submit(GetV3(kSysName, Md5Des()),
                [&](const Response& r) { right += r.status == Status::kOk ? 1 : 0; });
    loop.Submit(GetV3(kSysName, wrong),
                [&](const Response& r) { wrongAnswered += r.status == Status::kOk ? 1 : 0; });
    loop.Submit(GetV3(kSysName, ShaDes()),
                [&](const Response& r) { right += r.status == Status::kOk ? 1 : 0; });
  }
  loop.Run();
  // Ten rounds with two correct requests each, one for md5des and one for shades.
  EXPECT_EQ(right, 20);
  EXPECT_EQ(wrongAnswered, 0);
}

}  // namespace
}  // namespace ps::snmp
