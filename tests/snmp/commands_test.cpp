// The `get` and `broadcast` commands of the printscout tool, against the loopback snmpd: values
// one a line, "no answer" and the exit status, SNMPv3 passwords from the environment or
// standard input (never the command line), ID files, and the errors of bad arguments. (The
// broadcasts themselves run in the lab tests; here only what sends nothing.)
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "fake_agent.h"
#include "loopback_snmpd.h"
#include "modules/cipher_library.h"
#include "run_program.h"

namespace ps::snmp {
namespace {

using testing::LoopbackSnmpd;
using testing::LoopbackSnmpdValues;
using testing::PrintscoutTool;
using testing::RunProgram;

// Runs the tool as a separate process and judges it by its exit status, its standard output and
// its standard error. The fixture gives its tests an snmpd on loopback and skips them where the
// tool or snmpd is missing; the other tests use a fake agent or need none, because the tool must
// stop before it asks a device. Values belong on standard output and complaints on standard error,
// with status 1 for a request that failed and 2 for arguments a command itself refuses. The
// password prompt test forks by itself, as it needs a terminal it can type into.
constexpr const char* kSysObjectId = "1.3.6.1.2.1.1.2.0";
constexpr const char* kSysName = "1.3.6.1.2.1.1.5.0";
// The agent has no value under this id, so a request for it fails although the agent is up.
constexpr const char* kMissing = "1.3.6.1.4.1.271828.2.3.50.1.2.4.1.4.1.1";

// GoogleTest makes a new fixture object for each test, so each has its own agent, already
// constructed when SetUp asks whether it is available. A skip in SetUp keeps the test body from
// running.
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
  // The values come in the order of the ids on the command line, with nothing else around them.
  EXPECT_EQ(result.out, std::string(LoopbackSnmpdValues::kSysObjectId) + "\n" +
                            LoopbackSnmpdValues::kSysName + "\n");
  EXPECT_EQ(result.err, "");
}

TEST_F(Commands, GetSaysNoAnswerAndFails) {
  // One id has a value and one has not: the value is still printed, the missing one is named on
  // standard error, and a single miss is enough for status 1.
  const auto result = RunProgram({PrintscoutTool(), "get", agent_.ipv6(), kSysName, kMissing});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, std::string(LoopbackSnmpdValues::kSysName) + "\n");
  EXPECT_EQ(result.err, "printscout: no answer from " + agent_.ipv6() + " for " + kMissing + "\n");

  // A wrong community looks like silence to the tool, so it must wait for its timeout; the option
  // keeps that wait short.
  const auto wrongCommunity = RunProgram({PrintscoutTool(), "get", agent_.ipv4(), kSysName,
                                          "--community", "private", "--timeout", "1"});
  EXPECT_EQ(wrongCommunity.status, 1);
  EXPECT_NE(wrongCommunity.err.find("no answer"), std::string::npos);
}

// Each password is taken from its environment variable or, without one, from the next line of
// input, authentication first and privacy second. Whatever the outcome, the passwords must not
// turn up in the error output.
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

  // Only the privacy password is left to ask for, so the first input line is that one and not the
  // authentication password.
  result = RunProgram(args, {"PRINTSCOUT_AUTH_PASSWORD=wrong-password"}, "privpass2\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.find("wrong-password"), std::string::npos);
  EXPECT_EQ(result.err.find("privpass2"), std::string::npos);

  // No password at all: a clear error, nothing sent.
  result = RunProgram(args, {}, "");
  // The input ends at once, and the error names the variable that would have supplied the
  // password.
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("PRINTSCOUT_AUTH_PASSWORD"), std::string::npos) << result.err;
}

// What the agent's Report says is what the user reads: an unknown user, a wrong
// authentication password, a wrong privacy password; silence stays "no answer".
TEST_F(Commands, GetSaysWhySnmpV3WasRefused) {
  struct Case {
    std::string user, auth, priv;
    std::string said;
  };
  // Standard error is compared as a whole, so the wording, the address and the id are all part of
  // what is checked.
  const std::string refused =
      "printscout: " + agent_.ipv4() + " refused the request for " + kSysName + ": ";
  // Each case has one thing wrong and the rest right, so the message can be put down to that one:
  // first the user, then the authentication password, then the privacy password.
  for (const Case& c : {
           Case{"nobody-here", "authpass2", "privpass2",
                refused + "it does not know the SNMPv3 user\n"},
           Case{"shades", "wrong-password", "privpass2",
                refused + "wrong authentication password (or protocol) for the SNMPv3 user\n"},
           // snmpd drops what it cannot decrypt, without a Report.
           Case{"shades", "authpass2", "wrong-privacy",
                "printscout: no answer from " + agent_.ipv4() + " for " + kSysName +
                    " (with SNMPv3 a wrong privacy password can go unanswered too)\n"},
       }) {
    const auto result =
        RunProgram({PrintscoutTool(), "get", agent_.ipv4(), kSysName, "--snmp", "3", "--user",
                    c.user, "--auth", "SHA", "--priv", "DES", "--timeout", "1"},
                   {"PRINTSCOUT_AUTH_PASSWORD=" + c.auth, "PRINTSCOUT_PRIV_PASSWORD=" + c.priv});
    EXPECT_EQ(result.status, 1) << c.said;
    EXPECT_EQ(result.err, c.said);
    EXPECT_EQ(result.err.find(c.auth), std::string::npos);
  }
}

// Ctrl-C while the password prompt has echo off: the terminal gets its echo back.
TEST_F(Commands, CtrlCAtThePasswordPromptRestoresEcho) {
  // The test keeps the master side and plays the person at the keyboard; the slave side becomes
  // the child's terminal.
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  // Were echo off from the start, finding it on again at the end would prove nothing.
  ASSERT_NE(before.c_lflag & ECHO, 0u);
  const std::string tool = PrintscoutTool();
  const std::string address = agent_.ipv4();
  pid_t child = fork();
  if (child == 0) {
    // Only a session leader without a terminal can take one as its controlling terminal, so
    // setsid() has to come before TIOCSCTTY. Without a controlling terminal the Ctrl-C byte would
    // not become a signal to the child.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    close(master);
    // With the variable set the tool would have its password and never show the prompt.
    unsetenv("PRINTSCOUT_AUTH_PASSWORD");
    execl(tool.c_str(), tool.c_str(), "get", address.c_str(), kSysName, "--user", "shades",
          "--auth", "SHA", static_cast<char*>(nullptr));
    // Reached only when execl() fails. _exit() ends the child without running the exit handlers
    // and flushing the buffers it inherited from the test process.
    _exit(127);
  }
  ASSERT_GT(child, 0);
  std::string shown;
  char buffer[256];
  // The prompt may arrive in pieces, so they are collected until it is complete, for at most 100
  // waits of 100 ms, about ten seconds.
  for (int tries = 0; tries < 100 && shown.find("password: ") == std::string::npos; ++tries) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 100) == 1) {
      const ssize_t got = read(master, buffer, sizeof buffer);
      if (got > 0) shown.append(buffer, static_cast<std::size_t>(got));
    }
  }
  EXPECT_NE(shown.find("authentication password: "), std::string::npos) << shown;
  termios during{};
  // The echo flag belongs to the terminal and not to a process, so the test can read through its
  // own descriptor what the child has set.
  ASSERT_EQ(tcgetattr(slave, &during), 0);
  EXPECT_EQ(during.c_lflag & ECHO, 0u) << "echo is off while the password is typed";
  ASSERT_EQ(write(master, "\x03", 1), 1);  // Ctrl-C: SIGINT to the program
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The program has to die of SIGINT itself, not exit with a code of its own, so that its parent
  // can tell it was interrupted. The echo must be restored before that.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_NE(after.c_lflag & ECHO, 0u) << "echo is back on";
  close(master);
  close(slave);
}

TEST_F(Commands, GetReadsAnIdFile) {
  CipherLibrary cipher;
  if (cipher.EncryptFunction() == nullptr) GTEST_SKIP() << "no cipher library";
  // mkdtemp() replaces the X characters in place, so this must be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/ps-idfile-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path folder = pattern;
  const std::string idFile = (folder / "printer.id").string();
  // ID-file codes: authentication 2 is SHA, privacy 2 DES.
  ASSERT_NE(cipher.EncryptIDFile(idFile.c_str(), "PGN", "shades", "authpass2", "privpass2", 2, 2),
            0);
  // No user, protocol or password is given here: all of them have to come out of the ID file.
  const auto result = RunProgram(
      {PrintscoutTool(), "get", agent_.ipv4(), kSysName, "--snmp", "3", "--id-file", idFile});
  const auto missing = RunProgram({PrintscoutTool(), "get", agent_.ipv4(), kSysName, "--snmp", "3",
                                   "--id-file", (folder / "none.id").string()});
  // Both runs are over by now, and removing the folder ahead of the expectations leaves nothing
  // behind if one fails.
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
  // The same id is asked twice, so the output must be exactly two lines; a newline let through
  // from the value could pass for a further value.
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
  // The addresses need no agent behind them, as each case must be refused before anything is
  // asked. A range that runs backwards is refused by the option parser in `search`, but by the
  // command's own check, with status 2, in `discover`. A /16 has 65,536 addresses, so the two
  // together come to 131,072.
  for (const Case& c : {
           Case{{"get", "printer.example", kSysName}, true},
           Case{{"get", "127.0.0.1:9", "1.3.x"}, true},
           Case{{"get", "127.0.0.1:9", kSysName, "--snmp", "3"}, true},
           Case{{"get", "127.0.0.1:9", kSysName, "--snmp", "1", "--user", "u"}, true},
           Case{{"broadcast"}, true},
           Case{{"get", "255.255.255.255", kSysName}, true},
           Case{{"get", "224.0.0.1:161", kSysName}, true},
           Case{{"get", "ff02::1%lo", kSysName}, true},
           Case{{"get", "[ff05::1]:161", kSysName}, true},
           Case{{"get", "127.0.0.1:9", kSysName, "--snmp", "2"}, false},
           Case{{"get", "127.0.0.1:9", kSysName, "--auth", "MD5"}, false},
           Case{{"get", "127.0.0.1:9", kSysName, "--user", "u", "--id-file", "f"}, false},
           Case{{"get", "127.0.0.1:9"}, false},
           Case{{"broadcast", "--ipv4", "--ipv6"}, false},
           Case{{"broadcast", "--ipv4", "--snmp", "2"}, false},
           // Refused before any search starts.
           Case{{"search", "--snmp", "2"}, false},
           Case{{"search", "--ipv4-range", "198.51.100.10"}, false},
           Case{{"search", "--ipv4-range", "198.51.100.20-198.51.100.10"}, false},
           Case{{"search", "--ipv4-range", "198.51.100.10-printer.example"}, false},
           Case{{"search", "--ipv4-range", "10.0.0.0/8"}, true},
           Case{{"search", "--ipv4-range", "224.0.0.1-224.0.0.9"}, true},
           Case{{"search", "--ipv4-range", "127.0.0.0/24"}, true},
           Case{{"search", "--ipv4-range", "2001:db8::/120"}, true},
           Case{{"search", "--ipv6-range", "2001:db8::/100"}, true},
           Case{{"search", "--broadcast-address", "255.255.255.255"}, true},
           Case{{"search", "--ipv4-range", "203.0.113.0/24", "--rate", "0"}, true},
           // Each /16 is allowed, together they are more than a run asks.
           Case{{"search", "--ipv4-range", "198.51.0.0/16", "--ipv4-range", "203.0.0.0/16"},
                true},
           Case{{"discover", "--ipv4-range", "198.51.0.0/16", "--ipv4-range", "203.0.0.0/16"},
                true},
           Case{{"discover", "--ipv4-range", "203.0.113.9-203.0.113.1"}, true},
       }) {
    std::vector<std::string> argv = {PrintscoutTool()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto result = RunProgram(argv);
    std::string shown;
    // Collects the arguments so that a failure tells which case it was.
    for (const auto& a : c.args) shown += a + " ";
    if (c.ownCheck) {
      EXPECT_EQ(result.status, 2) << shown << result.err;
    } else {
      EXPECT_GT(result.status, 0) << shown << result.err;
    }
    EXPECT_EQ(result.out, "") << shown;
    EXPECT_FALSE(result.err.empty()) << shown;
    // Exactly one newline: a usage text printed after the error would fail here.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << shown << result.err;
  }
}

// A search on a store file that is no store (random bytes, a FIFO) says so in one line and
// fails, instead of searching with defaults nobody chose. Run in a network namespace of its
// own (only a loopback that is down), so that nothing could leave were the check missing.
TEST(CommandErrors, SearchOnAStoreThatIsNoStoreSaysSoAndFails) {
  if (access(PrintscoutTool().c_str(), X_OK) != 0) GTEST_SKIP() << "no printscout tool";
  // Tries the namespace with a harmless command first, since making one needs rights that not
  // every machine grants.
  if (RunProgram({"/usr/bin/unshare", "-n", "true"}).status != 0) {
    GTEST_SKIP() << "cannot make a network namespace";
  }
  char pattern[] = "/tmp/printscout-store-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path home(pattern);
  const std::filesystem::path store = home / "registry.sqlite3";
  for (const bool fifo : {false, true}) {
    // mkfifo() fails on a path that exists, so the file of the first round must go. In the first
    // round there is nothing to remove, which is no error.
    std::filesystem::remove(store);
    if (fifo) {
      // Opening a FIFO for reading normally blocks until a writer comes, and none ever does here,
      // so the tool must notice what the file is without waiting on it.
      ASSERT_EQ(mkfifo(store.c_str(), 0600), 0);
    } else {
      // The temporary stream closes at the end of the statement, so the bytes are in the file
      // before the tool starts.
      std::ofstream(store, std::ios::binary) << "random bytes \x01\x02\xff";
    }
    const auto result =
        RunProgram({"/usr/bin/unshare", "-n", PrintscoutTool(), "search", "--caller", "127"},
                   {"PRINTSCOUT_HOME=" + home.string()});
    // The arguments are fine and the store is what fails, so the status is 1 and not the 2 of a
    // refused command line.
    EXPECT_EQ(result.status, 1) << fifo << result.err;
    EXPECT_EQ(result.out, "") << fifo;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << fifo << result.err;
    EXPECT_NE(result.err.find("store file"), std::string::npos) << fifo << result.err;
  }
  std::filesystem::remove_all(home);
}

TEST(CommandErrors, IpxBroadcastFindsNothingWithoutAProvider) {
  if (access(PrintscoutTool().c_str(), X_OK) != 0) GTEST_SKIP() << "no printscout tool";
  // No IPX provider on Linux: nothing is sent, nothing found, no error.
  const auto result = RunProgram({PrintscoutTool(), "broadcast", "--ipx", "--wait", "1"});
  // Finding nobody is a valid result for a broadcast, unlike a `get` without an answer, which ends
  // with 1.
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
}

}  // namespace
}  // namespace ps::snmp
