// The `get` and `broadcast` commands of the printscout tool, against the loopback snmpd: values
// one a line, "no answer" and the exit status, SNMPv3 passwords from the environment or
// standard input (never the command line), ID files, and the errors of bad arguments. (The
// broadcasts themselves run in the lab tests; here only what sends nothing.)
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "fake_agent.h"
#include "loopback_snmpd.h"
#include "outside/cipher_library.h"
#include "run_program.h"

namespace ps::snmp {
namespace {

using testing::LoopbackSnmpd;
using testing::LoopbackSnmpdValues;
using testing::PrintscoutTool;
using testing::RunProgram;

constexpr const char* kSysObjectId = "1.3.6.1.2.1.1.2.0";
constexpr const char* kSysName = "1.3.6.1.2.1.1.5.0";
constexpr const char* kMissing = "1.3.6.1.4.1.271828.2.3.50.1.2.4.1.4.1.1";

class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(PrintscoutTool().c_str(), X_OK) != 0) GTEST_SKIP() << "no printscout tool";
    if (!agent_.available()) GTEST_SKIP() << "snmpd is not available";
  }
  LoopbackSnmpd agent_;
};

TEST_F(Commands, GetPrintsEachValueOneALine) {
  const auto result = RunProgram({PrintscoutTool(), "get", agent_.ipv4(), kSysObjectId, kSysName});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, std::string(LoopbackSnmpdValues::kSysObjectId) + "\n" +
                            LoopbackSnmpdValues::kSysName + "\n");
  EXPECT_EQ(result.err, "");
}

TEST_F(Commands, GetSaysNoAnswerAndFails) {
  const auto result = RunProgram({PrintscoutTool(), "get", agent_.ipv6(), kSysName, kMissing});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, std::string(LoopbackSnmpdValues::kSysName) + "\n");
  EXPECT_EQ(result.err, "printscout: no answer from " + agent_.ipv6() + " for " + kMissing + "\n");

  const auto wrongCommunity = RunProgram({PrintscoutTool(), "get", agent_.ipv4(), kSysName,
                                          "--community", "private", "--timeout", "1"});
  EXPECT_EQ(wrongCommunity.status, 1);
  EXPECT_NE(wrongCommunity.err.find("no answer"), std::string::npos);
}

TEST_F(Commands, GetTakesSnmpV3PasswordsFromTheEnvironmentOrInput) {
  const std::vector<std::string> args = {PrintscoutTool(), "get", agent_.ipv4(), kSysName,
                                         "--snmp",         "3",   "--user",      "shades",
                                         "--auth",         "SHA", "--priv",      "DES"};
  auto result = RunProgram(
      args, {"PRINTSCOUT_AUTH_PASSWORD=authpass2", "PRINTSCOUT_PRIV_PASSWORD=privpass2"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, std::string(LoopbackSnmpdValues::kSysName) + "\n");

  result = RunProgram(args, {}, "authpass2\nprivpass2\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, std::string(LoopbackSnmpdValues::kSysName) + "\n");
  EXPECT_EQ(result.err.find("authpass2"), std::string::npos);

  result = RunProgram(args, {"PRINTSCOUT_AUTH_PASSWORD=wrong-password"}, "privpass2\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.find("wrong-password"), std::string::npos);
  EXPECT_EQ(result.err.find("privpass2"), std::string::npos);

  // No password at all: a clear error, nothing sent.
  result = RunProgram(args, {}, "");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("PRINTSCOUT_AUTH_PASSWORD"), std::string::npos) << result.err;
}

TEST_F(Commands, GetReadsAnIdFile) {
  CipherLibrary cipher;
  if (cipher.EncryptFunction() == nullptr) GTEST_SKIP() << "no cipher library";
  char pattern[] = "/tmp/ps-idfile-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path folder = pattern;
  const std::string idFile = (folder / "printer.id").string();
  // ID-file codes: authentication 2 is SHA, privacy 2 DES.
  ASSERT_NE(cipher.EncryptIDFile(idFile.c_str(), "PGN", "shades", "authpass2", "privpass2", 2, 2),
            0);
  const auto result = RunProgram(
      {PrintscoutTool(), "get", agent_.ipv4(), kSysName, "--snmp", "3", "--id-file", idFile});
  const auto missing = RunProgram({PrintscoutTool(), "get", agent_.ipv4(), kSysName, "--snmp", "3",
                                   "--id-file", (folder / "none.id").string()});
  std::filesystem::remove_all(folder);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, std::string(LoopbackSnmpdValues::kSysName) + "\n");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot read the ID file"), std::string::npos) << missing.err;
}

// A device's value with terminal controls, a newline and 8-bit CSI stays on its own line,
// escaped.
TEST(GetCommand, ShowsADevicesValueInItsDisplayForm) {
  if (access(PrintscoutTool().c_str(), X_OK) != 0) GTEST_SKIP() << "no printscout tool";
  testing::FakeAgent agent([](const testing::ReceivedRequest& request, const auto& reply) {
    reply(
        testing::BuildResponse(request, std::string("\x1b[2J\x1b]0;owned\x07\r\nx\0\xc2\x9b", 20)),
        false);
  });
  const auto result = RunProgram(
      {PrintscoutTool(), "get", "127.0.0.1:" + std::to_string(agent.port()), kSysName, kSysName});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::string shown = "\\x1b[2J\\x1b]0;owned\\x07\\x0d\\x0ax\\x00\\u{009b}\n";
  EXPECT_EQ(result.out, shown + shown);
}

TEST(CommandErrors, AreOneLineAndNonZero) {
  if (access(PrintscoutTool().c_str(), X_OK) != 0) GTEST_SKIP() << "no printscout tool";
  // The commands' own checks end with status 2; what the option parser refuses ends with its
  // own non-zero code.
  struct Case {
    std::vector<std::string> args;
    bool ownCheck;
  };
  for (const Case& c : {
           Case{{"get", "printer.example", kSysName}, true},
           Case{{"get", "127.0.0.1:9", "1.3.x"}, true},
           Case{{"get", "127.0.0.1:9", kSysName, "--snmp", "3"}, true},
           Case{{"get", "127.0.0.1:9", kSysName, "--snmp", "1", "--user", "u"}, true},
           Case{{"broadcast"}, true},
           Case{{"get", "127.0.0.1:9", kSysName, "--snmp", "2"}, false},
           Case{{"get", "127.0.0.1:9", kSysName, "--auth", "MD5"}, false},
           Case{{"get", "127.0.0.1:9", kSysName, "--user", "u", "--id-file", "f"}, false},
           Case{{"get", "127.0.0.1:9"}, false},
           Case{{"broadcast", "--ipv4", "--ipv6"}, false},
           Case{{"broadcast", "--ipv4", "--snmp", "2"}, false},
       }) {
    std::vector<std::string> argv = {PrintscoutTool()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto result = RunProgram(argv);
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    if (c.ownCheck) {
      EXPECT_EQ(result.status, 2) << shown << result.err;
    } else {
      EXPECT_GT(result.status, 0) << shown << result.err;
    }
    EXPECT_EQ(result.out, "") << shown;
    EXPECT_FALSE(result.err.empty()) << shown;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << shown << result.err;
  }
}

TEST(CommandErrors, IpxBroadcastFindsNothingWithoutAProvider) {
  if (access(PrintscoutTool().c_str(), X_OK) != 0) GTEST_SKIP() << "no printscout tool";
  // No IPX provider on Linux: nothing is sent, nothing found, no error.
  const auto result = RunProgram({PrintscoutTool(), "broadcast", "--ipx", "--wait", "1"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
}

}  // namespace
}  // namespace ps::snmp
