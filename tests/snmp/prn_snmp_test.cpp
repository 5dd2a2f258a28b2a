// CPrnSnmp: its operations, the argument order of PopulateV3Parameters and its codes, value
// texts cut for the callers' 260-byte buffers, texts that stay valid, and failures that show
// only as a non-zero result or a null pointer.
#include "snmp/prn_snmp.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <string>

#include "fake_agent.h"
#include "loopback_snmpd.h"
#include "snmp/request_loop.h"

namespace ps {
namespace {

using snmp::testing::BuildResponse;
using snmp::testing::FakeAgent;
using snmp::testing::LoopbackSnmpd;
using snmp::testing::LoopbackSnmpdValues;
using snmp::testing::ReceivedRequest;
using Clock = std::chrono::steady_clock;

// Reads single values through CPrnSnmp from two kinds of peer: a real snmpd on loopback, held by
// the fixture, and an in-process FakeAgent whose lambda decides each reply. A test sets address,
// object, version and timeout by constructor or setters, then reads into its own buffer or through
// a returned pointer. The fake agent also counts requests, which separates a read refused before
// sending from one that went unanswered. The last test splits a read in two, so that one
// RequestLoop carries several.
constexpr const char* kSysObjectId = "1.3.6.1.2.1.1.2.0";
constexpr const char* kSysName = "1.3.6.1.2.1.1.5.0";
constexpr const char* kSysLocation = "1.3.6.1.2.1.1.6.0";

class PrnSnmpWithAgent : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp() keeps the test body from running, so no test of this fixture reads from an
    // agent that is not there.
    if (!agent_.available()) GTEST_SKIP() << "snmpd is not available";
  }
  LoopbackSnmpd agent_;
};

TEST_F(PrnSnmpWithAgent, ReadsWithVersion1AndTheDefaultCommunity) {
  CPrnSnmp snmp(kSysObjectId, 3, agent_.ipv4().c_str(), 1);
  const char* value = snmp.SnmpGetPtrToStringValue();
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, LoopbackSnmpdValues::kSysObjectId);

  std::array<char, CPrnSnmp::kValueBufferSize> buffer{};
  snmp.FormPduWithOid(kSysName);
  EXPECT_EQ(snmp.SnmpGetStringValue(buffer.data()), 0);
  EXPECT_STREQ(buffer.data(), LoopbackSnmpdValues::kSysName);
}

TEST_F(PrnSnmpWithAgent, DefaultObjectTakesAddressOidAndTimeoutLater) {
  CPrnSnmp snmp;
  snmp.SetSnmpVersion(1);
  snmp.SetIPOrIPXAddress(agent_.ipv6().c_str());
  snmp.FormPduWithOid(LoopbackSnmpdValues::kPrinterNameOid);
  snmp.SetTimeOut(3);
  const char* value = snmp.SnmpGetPtrToStringValue();
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, LoopbackSnmpdValues::kPrinterName);
}

TEST_F(PrnSnmpWithAgent, PointerTextsStayValidAcrossLaterReads) {
  CPrnSnmp snmp;
  snmp.SetPduAndTimeoutAndAddress(kSysName, 3, agent_.ipv4().c_str());
  const char* name = snmp.SnmpGetPtrToStringValue();
  snmp.FormPduWithOid(kSysLocation);
  const char* location = snmp.SnmpGetPtrToStringValue();
  snmp.FormPduWithOid("1.3.6.1.4.1.271828.2.3.50.1.2.4.1.4.1.1");  // not there
  // The earlier pointers are checked only after this failed read, so they have to survive both a
  // later success and a later failure.
  EXPECT_EQ(snmp.SnmpGetPtrToStringValue(), nullptr);
  ASSERT_NE(name, nullptr);
  ASSERT_NE(location, nullptr);
  EXPECT_STREQ(name, LoopbackSnmpdValues::kSysName);
  EXPECT_STREQ(location, LoopbackSnmpdValues::kSysLocation);
}

TEST_F(PrnSnmpWithAgent, PopulateV3ParametersInTheCallersOrder) {
  struct Case {
    const char* privPassword;
    const char* userName;
    const char* authPassword;
    // Level 3 uses both passwords and level 2 authentication alone, which is why the last row can
    // carry privacy code 1, no protocol.
    int level;
    long auth;
    long priv;
  };
  // As the callers fill them from an ID file: "", priv, user, auth, "PGN", "", 3, level, 1,
  // auth code, privacy code.
  for (const Case& c : {Case{"privpass1", "md5des", "authpass1", 3, 2, 2},
                        Case{"privpass2", "shades", "authpass2", 3, 3, 2},
                        Case{"", "authonly", "authpass3", 2, 2, 1}}) {
    // The last argument selects version 3, but that alone is not enough: a read without
    // PopulateV3Parameters() fails, as noCredentials shows further down.
    CPrnSnmp snmp(kSysName, 3, agent_.ipv4().c_str(), 3);
    snmp.PopulateV3Parameters("", c.privPassword, c.userName, c.authPassword, "PGN", "", 3, c.level,
                              1, c.auth, c.priv);
    const char* value = snmp.SnmpGetPtrToStringValue();
    ASSERT_NE(value, nullptr) << c.userName;
    EXPECT_STREQ(value, LoopbackSnmpdValues::kSysName);
  }
}

TEST_F(PrnSnmpWithAgent, WrongV3PasswordIsNoAnswerWithinTheTimeout) {
  CPrnSnmp snmp(kSysName, 1, agent_.ipv4().c_str(), 3);
  snmp.PopulateV3Parameters("", "privpass1", "md5des", "wrongpass", "PGN", "", 3, 3, 1, 2, 2);
  std::array<char, CPrnSnmp::kValueBufferSize> buffer{};
  const auto started = Clock::now();
  EXPECT_NE(snmp.SnmpGetStringValue(buffer.data()), 0);
  // The limit is the 1 s timeout plus 300 ms of slack, so any resend has to fit inside the timeout
  // instead of extending it.
  EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(1300));
  EXPECT_EQ(buffer[0], '\0');
}

TEST(PrnSnmp, UnusableSettingsFailWithoutSending) {
  // This agent is ready to answer, so a null pointer together with a request count of 0 shows that
  // the settings were refused before anything was sent.
  FakeAgent agent([](const ReceivedRequest& request, const FakeAgent::Reply& reply) {
    reply(BuildResponse(request, "answer"), false);
  });
  const std::string address = "127.0.0.1:" + std::to_string(agent.port());
  struct Case {
    const char* what;
    int model, level;
    long auth, priv;
  };
  // The rows depart from model 3, level 3, codes 2 and 2, which work above. In the last one level
  // 2 asks for no privacy, so it is authentication code 1 that makes it fail, not privacy code 1.
  for (const Case& c :
       {Case{"model 2", 2, 3, 2, 2}, Case{"level 4", 3, 4, 2, 2}, Case{"auth 4", 3, 3, 4, 2},
        Case{"priv 5", 3, 3, 2, 5}, Case{"privacy without protocol", 3, 3, 2, 1},
        Case{"authentication without protocol", 3, 2, 1, 1}}) {
    CPrnSnmp snmp(kSysName, 3, address.c_str(), 3);
    snmp.PopulateV3Parameters("", "privpass1", "user", "authpass1", "PGN", "", c.model, c.level, 1,
                              c.auth, c.priv);
    EXPECT_EQ(snmp.SnmpGetPtrToStringValue(), nullptr) << c.what;
  }
  CPrnSnmp noCredentials(kSysName, 3, address.c_str(), 3);
  EXPECT_EQ(noCredentials.SnmpGetPtrToStringValue(), nullptr);
  CPrnSnmp badVersion(kSysName, 3, address.c_str(), 7);
  EXPECT_EQ(badVersion.SnmpGetPtrToStringValue(), nullptr);
  CPrnSnmp badOid("1.3.x", 3, address.c_str(), 1);
  EXPECT_EQ(badOid.SnmpGetPtrToStringValue(), nullptr);
  for (const char* text : {"printer.example", "", "00000001:000000000001"}) {
    CPrnSnmp badAddress(kSysName, 3, text, 1);
    EXPECT_EQ(badAddress.SnmpGetPtrToStringValue(), nullptr) << text;
  }
  CPrnSnmp nulls(nullptr, 3, nullptr, 1);
  EXPECT_EQ(nulls.SnmpGetPtrToStringValue(), nullptr);
  EXPECT_EQ(agent.requestsSeen(), 0);

  CPrnSnmp good(kSysName, 3, address.c_str(), 1);
  EXPECT_STREQ(good.SnmpGetPtrToStringValue(), "answer");
  // Exactly 1: the 13 unusable objects above added nothing, and the agent was reachable.
  EXPECT_EQ(agent.requestsSeen(), 1);
}

TEST(PrnSnmp, ValuesAreCutAt259AndTerminated) {
  const std::string large(60000, 'v');
  const std::string binary = std::string(100, 'a') + std::string(1, '\0') + std::string(300, 'b');
  FakeAgent agent([&](const ReceivedRequest& request, const FakeAgent::Reply& reply) {
    // The last number of the OID picks the value: kSysName ends in 0 and gets the 60000 bytes, the
    // later OID ends in 1 and gets the text with the embedded zero.
    reply(BuildResponse(request, request.oids[0].back() == 0 ? large : binary), false);
  });
  const std::string address = "127.0.0.1:" + std::to_string(agent.port());

  CPrnSnmp snmp(kSysName, 3, address.c_str(), 1);
  // One byte longer than the callers' buffers: 259 characters and the terminator fill indexes 0 to
  // 259, and the '#' at index 260 must survive. SnmpGetStringValue() is given no length, so its
  // caller has to supply kValueBufferSize bytes.
  std::array<char, CPrnSnmp::kValueBufferSize + 1> buffer;
  buffer.fill('#');
  ASSERT_EQ(snmp.SnmpGetStringValue(buffer.data()), 0);
  EXPECT_EQ(std::string(buffer.data()), std::string(259, 'v'));
  EXPECT_EQ(buffer[CPrnSnmp::kValueBufferSize], '#');
  const char* text = snmp.SnmpGetPtrToStringValue();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::strlen(text), 259u);

  snmp.FormPduWithOid("1.3.6.1.2.1.1.5.1");
  text = snmp.SnmpGetPtrToStringValue();
  ASSERT_NE(text, nullptr);
  // The value is 401 bytes long, but a C string ends at the first zero byte, so 100 are visible.
  EXPECT_EQ(std::string(text), std::string(100, 'a'));
}

TEST(PrnSnmp, SilentAgentIsNoAnswerWithinTheTimeout) {
  FakeAgent agent([](const ReceivedRequest&, const FakeAgent::Reply&) {});
  const std::string address = "127.0.0.1:" + std::to_string(agent.port());
  CPrnSnmp snmp(kSysName, 1, address.c_str(), 1);
  const auto started = Clock::now();
  EXPECT_EQ(snmp.SnmpGetPtrToStringValue(), nullptr);
  const auto elapsed = Clock::now() - started;
  EXPECT_GE(elapsed, std::chrono::milliseconds(990));
  EXPECT_LT(elapsed, std::chrono::milliseconds(1300));
  EXPECT_EQ(agent.requestsSeen(), 2);  // one resend within the second
}

TEST(PrnSnmp, PreparedRequestsRunTogether) {
  FakeAgent agent([](const ReceivedRequest& request, const FakeAgent::Reply& reply) {
    reply(BuildResponse(request, "device " + std::to_string(request.oids[0].back())), false);
  });
  const std::string address = "127.0.0.1:" + std::to_string(agent.port());
  snmp::RequestLoop loop;
  std::array<std::array<char, CPrnSnmp::kValueBufferSize>, 3> values{};
  // These start at 0, which is also the code for success, so it is the comparison of the texts at
  // the end that shows each completion ran.
  std::array<int, 3> results{};
  for (int i = 0; i < 3; ++i) {
    // Both device and request are gone at the end of each pass, before Run() is called, so the
    // submitted work must not depend on either. The arrays it writes to do outlive Run().
    CPrnSnmp device(("1.3.6.1.2.1.1.5." + std::to_string(i)).c_str(), 3, address.c_str(), 1);
    auto request = device.PrepareRequest();
    ASSERT_TRUE(request);
    loop.Submit(*request, [&, i](const snmp::Response& response) {
      results[i] = CPrnSnmp::CopyResponseValue(response, values[i].data());
    });
  }
  loop.Run();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(results[i], 0);
    EXPECT_EQ(std::string(values[i].data()), "device " + std::to_string(i));
  }
}

}  // namespace
}  // namespace ps
