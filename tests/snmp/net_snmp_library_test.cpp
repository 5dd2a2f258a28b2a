// net-snmp must stay out of the calling program's way: nothing on stdout or stderr, no files
// in the user's home, the caller's LC_CTYPE untouched. (Run alone, as CTest runs each case,
// the test also covers net-snmp's start.)
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "loopback_snmpd.h"
#include "snmp/request_loop.h"

namespace ps::snmp {
namespace {

// Sends a file descriptor to a file for the life of the object.
class CapturedDescriptor {
 public:
  CapturedDescriptor(int descriptor, const std::filesystem::path& file)
      : descriptor_(descriptor), saved_(dup(descriptor)) {
    std::fflush(nullptr);
    FILE* sink = std::fopen(file.c_str(), "w");
    dup2(fileno(sink), descriptor_);
    std::fclose(sink);
  }
  ~CapturedDescriptor() {
    std::fflush(nullptr);
    dup2(saved_, descriptor_);
    close(saved_);
  }

 private:
  int descriptor_;
  int saved_;
};

std::string Contents(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(NetSnmpLibrary, StaysOutOfTheCallersWay) {
  char pattern[] = "/tmp/ps-snmp-quiet-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path folder = pattern;
  const std::filesystem::path home = folder / "home";
  std::filesystem::create_directories(home);
  const char* savedHome = std::getenv("HOME");
  const std::string oldHome = savedHome != nullptr ? savedHome : "";
  setenv("HOME", home.c_str(), 1);
  // init_snmp would take LC_CTYPE from the environment ("C.UTF-8" here); the caller's "C" stays.
  setenv("LC_ALL", "C.UTF-8", 1);
  std::setlocale(LC_CTYPE, "C");

  bool agentAvailable = false;
  Response v1;
  Response v3;
  Response v3Wrong;
  {
    CapturedDescriptor out(STDOUT_FILENO, folder / "stdout");
    CapturedDescriptor err(STDERR_FILENO, folder / "stderr");
    testing::LoopbackSnmpd agent;
    agentAvailable = agent.available();
    if (agentAvailable) {
      Request request;
      request.target.address = *PeerAddress::Parse(agent.ipv4());
      request.oids = {"1.3.6.1.2.1.1.5.0"};
      v1 = RunRequest(request);
      request.target.version = Version::kV3;
      request.target.usm = {"shades",    SecurityLevel::kAuthPriv, AuthProtocol::kSha,
                            "authpass2", PrivProtocol::kDes,       "privpass2"};
      v3 = RunRequest(request);
      request.target.usm.authPassword = "wrong-password";
      request.target.timeout = std::chrono::milliseconds(500);
      v3Wrong = RunRequest(request);
    }
    Request silent;
    silent.target.address = *PeerAddress::Parse("127.0.0.1:9");
    silent.target.timeout = std::chrono::milliseconds(200);
    silent.oids = {"1.3.6.1.2.1.1.5.0", "bad..oid"};
    RunRequest(silent);
  }
  const std::string printedOut = Contents(folder / "stdout");
  const std::string printedErr = Contents(folder / "stderr");
  const std::string ctype = std::setlocale(LC_CTYPE, nullptr);
  const bool homeEmpty = std::filesystem::is_empty(home);
  setenv("HOME", oldHome.c_str(), 1);
  unsetenv("LC_ALL");
  std::filesystem::remove_all(folder);

  EXPECT_EQ(printedOut, "");
  EXPECT_EQ(printedErr, "");
  EXPECT_TRUE(homeEmpty) << "net-snmp wrote into the home folder";
  EXPECT_EQ(ctype, "C");
  if (agentAvailable) {
    EXPECT_EQ(v1.status, Status::kOk);
    EXPECT_EQ(v3.status, Status::kOk);
    EXPECT_NE(v3Wrong.status, Status::kOk);
  }
}

}  // namespace
}  // namespace ps::snmp
