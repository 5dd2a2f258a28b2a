// The local network inspection on real namespaces: the discovery dialog's transport checks,
// local address and subnet mask, and the network facts behind them, in lab clients built to
// show each case (IPv4 and global IPv6, IPv4 only, loopback only, global IPv6 only, link-local
// IPv6 only).
//
// Each inspection runs in a child process that has its own host name and /etc/hosts (private
// UTS and mount namespaces) and sits in the lab client's network namespace, so the answer of
// the resolver is the case's, not the test machine's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "dialogs/discovery_dlg.h"
#include "discovery/scoped_home.h"
#include "lab_support/lab_network.h"

namespace ps {
namespace {

struct Inspection {
  int ipv4 = -1, ipv6 = -1, tcpIp = -1, ipx = -1;
  std::string localAddress, subnetMask;
  int interfaceRecords = -1;  // InterfaceList(20) of the backend
  bool ok = false;
  std::string failure;
};

// The hosts file the child sees, and its host name "labhost".
constexpr const char* kLoopbackHosts = "127.0.0.1 localhost labhost\n";
constexpr const char* kDebianHosts = "127.0.0.1 localhost\n127.0.1.1 labhost\n";
constexpr const char* kLabHosts = "127.0.0.1 localhost\n198.51.100.1 labhost\n";

bool EnterPrivateHostView(const std::string& hostsFile) {
  if (unshare(CLONE_NEWNS | CLONE_NEWUTS) != 0) return false;
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  if (mount(hostsFile.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0) return false;
  return sethostname("labhost", 7) == 0;
}

bool EnterNetworkNamespace(const std::string& name) {
  int fd = open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool entered = setns(fd, CLONE_NEWNET) == 0;
  close(fd);
  return entered;
}

// Runs CheckInstalledProtocols and GetSubnetMask as the dialog's start-up does (the mask only
// when IPv4 is available, unless alwaysMask) in the namespace with the given hosts file.
Inspection Inspect(const std::string& netns, const char* hosts, const char* netwareVersion,
                   bool alwaysMask = false) {
  test::ScopedHome home;
  std::string hostsFile = (home.path() / "hosts").string();
  { std::ofstream(hostsFile) << hosts; }
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    std::ostringstream out;
    if (!EnterPrivateHostView(hostsFile)) {
      out << "fail private host view";
    } else if (!EnterNetworkNamespace(netns)) {
      out << "fail setns " << netns;
    } else {
      if (netwareVersion) {
        setenv("PRINTSCOUT_MODULE_PATH", test::ModulePathWithNetware("netware").c_str(), 1);
        setenv("PRINTSCOUT_TEST_NETWARE_VERSION", netwareVersion, 1);
      }
      CDseDiscoveryDlg dlg(nullptr, 127);
      dlg.State().CheckInstalledProtocols();
      if (dlg.State().Transports().IPv4Available == 1 || alwaysMask) dlg.State().GetSubnetMask();
      auto records = platform::SystemNetworkInfo().InterfaceList(20);
      out << "ok " << dlg.State().Transports().IPv4Available << " " << dlg.State().Transports().IPv6Available << " " << dlg.State().Transports().TcpIpAvailable
          << " " << dlg.State().Transports().IpxAvailable << " " << (records ? int(records->size()) : -1) << " "
          << (dlg.State().Transports().LocalAddress.empty() ? "-" : dlg.State().Transports().LocalAddress) << " " << dlg.State().Transports().SubnetMask;
    }
    std::string text = out.str();
    ssize_t ignored = write(fds[1], text.data(), text.size());
    (void)ignored;
    _exit(0);
  }
  close(fds[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  Inspection result;
  std::istringstream in(text);
  std::string word;
  in >> word;
  if (word != "ok") {
    result.failure = text;
    return result;
  }
  in >> result.ipv4 >> result.ipv6 >> result.tcpIp >> result.ipx >> result.interfaceRecords >>
      result.localAddress >> result.subnetMask;
  result.ok = true;
  return result;
}

class NetCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!LabTestsCanRun() || CurrentLabPrefix().empty()) GTEST_SKIP() << "needs the lab (root)";
  }
};

TEST_F(NetCheck, IPv4AndGlobalIPv6) {
  std::string client = CurrentLabPrefix() + "-c";
  for (const char* hosts : {kDebianHosts, kLoopbackHosts, kLabHosts}) {
    Inspection r = Inspect(client, hosts, "4.60");
    ASSERT_TRUE(r.ok) << r.failure;
    EXPECT_EQ(r.ipv4, 1) << hosts;
    // A host name the resolver knows only as a loopback address is answered with the
    // interface address, as Windows answers its own name.
    EXPECT_EQ(r.localAddress, "198.51.100.1") << hosts;
    EXPECT_EQ(r.ipv6, 1);
    EXPECT_EQ(r.tcpIp, 1);
    EXPECT_EQ(r.ipx, 1);
    EXPECT_EQ(r.subnetMask, "255.255.255.0");
  }
  // A resolver's non-loopback answer is taken as it is, even off the interfaces.
  Inspection r = Inspect(client, "10.9.8.7 labhost\n", nullptr);
  ASSERT_TRUE(r.ok) << r.failure;
  EXPECT_EQ(r.localAddress, "10.9.8.7");
  EXPECT_EQ(r.ipv4, 1);
  EXPECT_EQ(r.ipx, 0);  // no NetWare client
}

TEST_F(NetCheck, IPv4Only) {
  ScopedLab lab("client ipv6=no\n1 alder-snmpd\n");
  ASSERT_TRUE(lab.ok()) << lab.error();
  Inspection r = Inspect(lab.clientNamespace(), kDebianHosts, nullptr);
  ASSERT_TRUE(r.ok) << r.failure;
  EXPECT_EQ(r.ipv4, 1);
  EXPECT_EQ(r.localAddress, "198.51.100.1");
  EXPECT_EQ(r.ipv6, 0);
  EXPECT_EQ(r.tcpIp, 1);
  EXPECT_EQ(r.subnetMask, "255.255.255.0");
}

TEST_F(NetCheck, LoopbackOnly) {
  ScopedLab lab("client eth0=no\n1 alder-snmpd\n");
  ASSERT_TRUE(lab.ok()) << lab.error();
  Inspection r = Inspect(lab.clientNamespace(), kLoopbackHosts, "4.60", /*alwaysMask=*/true);
  ASSERT_TRUE(r.ok) << r.failure;
  EXPECT_EQ(r.ipv4, 0);
  EXPECT_EQ(r.localAddress, "127.0.0.1");
  EXPECT_EQ(r.ipv6, 0);  // ::1 does not count
  EXPECT_EQ(r.tcpIp, 0);
  EXPECT_EQ(r.ipx, 0);                 // a NetWare client is not enough without IPv4
  EXPECT_EQ(r.subnetMask, "0.0.0.0");  // the loopback interface's mask is skipped
  EXPECT_EQ(r.interfaceRecords, 1);

  // fe80::1 on the loopback interface ("fe80::1%lo") does not count either.
  ASSERT_EQ(
      std::system(("ip -n " + lab.clientNamespace() + " addr add fe80::1/64 dev lo nodad").c_str()),
      0);
  r = Inspect(lab.clientNamespace(), kLoopbackHosts, nullptr);
  ASSERT_TRUE(r.ok) << r.failure;
  EXPECT_EQ(r.ipv6, 0);
}

TEST_F(NetCheck, GlobalIPv6Only) {
  ScopedLab lab("client ipv4=no ipv6=global\n1 alder-snmpd\n");
  ASSERT_TRUE(lab.ok()) << lab.error();
  Inspection r = Inspect(lab.clientNamespace(), kLoopbackHosts, "4.60");
  ASSERT_TRUE(r.ok) << r.failure;
  // The host name resolves only to 127.0.0.1: no IPv4, TCP/IP follows IPv6 alone, and no IPX
  // even with an adequate NetWare client.
  EXPECT_EQ(r.ipv4, 0);
  EXPECT_EQ(r.localAddress, "127.0.0.1");
  EXPECT_EQ(r.ipv6, 1);
  EXPECT_EQ(r.tcpIp, 1);
  EXPECT_EQ(r.ipx, 0);
  EXPECT_EQ(r.subnetMask, "0.0.0.0");
}

TEST_F(NetCheck, LinkLocalIPv6Only) {
  ScopedLab lab("client ipv4=no ipv6=linklocal\n1 alder-snmpd\n");
  ASSERT_TRUE(lab.ok()) << lab.error();
  Inspection r = Inspect(lab.clientNamespace(), kLoopbackHosts, nullptr);
  ASSERT_TRUE(r.ok) << r.failure;
  EXPECT_EQ(r.ipv4, 0);
  // Only the loopback pseudo-interface's fe80::1 is excluded; the client's own link-local
  // address fe80::51ff:feff:1 reaches the link, where the multicast search works.
  EXPECT_EQ(r.ipv6, 1);
  EXPECT_EQ(r.tcpIp, 1);
}

TEST_F(NetCheck, InterfaceListHasOneRecordPerAddressAndAtMostTwenty) {
  ScopedLab lab("client eth0=no\n1 alder-snmpd\n");
  ASSERT_TRUE(lab.ok()) << lab.error();
  std::string ns = lab.clientNamespace();
  std::string batch = "link add v0 type veth peer name v1\nlink set v0 up\n";
  for (int n = 1; n <= 25; ++n) batch += "addr add 10.1.0." + std::to_string(n) + "/0 dev v0\n";
  std::string batchFile = (std::filesystem::temp_directory_path() /
                           ("printscout-netcheck-" + std::to_string(getpid())))
                              .string();
  { std::ofstream(batchFile) << batch; }
  int added = std::system(("ip -n " + ns + " -batch " + batchFile).c_str());
  std::filesystem::remove(batchFile);
  ASSERT_EQ(added, 0);
  Inspection r = Inspect(ns, kLoopbackHosts, nullptr, /*alwaysMask=*/true);
  ASSERT_TRUE(r.ok) << r.failure;
  EXPECT_EQ(r.interfaceRecords, 20);
  EXPECT_EQ(r.subnetMask, "0.0.0.0");  // every mask is 0.0.0.0 or the loopback's
  // With IPv4 interfaces, the resolver's loopback answer gives way to them.
  EXPECT_EQ(r.ipv4, 1);
  EXPECT_EQ(r.localAddress.rfind("10.1.0.", 0), 0u) << r.localAddress;
}

}  // namespace
}  // namespace ps
