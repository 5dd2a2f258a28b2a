// The loopback snmpd of the engine's tests.
#include "loopback_snmpd.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "snmp/request_loop.h"

namespace ps::snmp::testing {

namespace {

// Runs a private snmpd as a child process for as long as a LoopbackSnmpd object lives. The
// constructor clears the folders of dead test processes, makes a folder of its own, writes the
// configuration into it and then tries random ports until StartOn gets an answer from the agent.
// The process id is the shared state: it is positive only while a child is held, and the retry
// loop, Stop and available() all go by it. The destructor stops the child before it removes the
// folder, because the agent's log and persistent data are in there.
constexpr const char* kSnmpd = "/usr/sbin/snmpd";
// Folders are named after the test process ("/tmp/ps-snmpd-PID-XXXXXX").
const std::string kFolderPrefix = "/tmp/ps-snmpd-";

// Whether the process still runs (a zombie that nobody reaps counts as gone).
bool ProcessRuns(long pid) {
  // The line reads "pid (name) state ...", and the name may itself hold spaces or parentheses, so
  // the search is for the last ")". In "4711 (a) b) Z 1" the state letter stands two characters
  // after it.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// A test that crashed left its folder behind (its agent died with it): remove the folders of
// processes that are gone.
void RemoveFoldersOfEndedTests() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/tmp", error)) {
    const std::string name = entry.path().string();
    if (name.rfind(kFolderPrefix, 0) != 0) continue;
    // atol stops at the first character that is no digit: "/tmp/ps-snmpd-4711-Ab12Cd" gives 4711.
    // A name without a number gives 0 and its folder stays. Folders of this process stay too, as
    // it is running.
    const long pid = std::atol(name.c_str() + kFolderPrefix.size());
    if (pid > 0 && !ProcessRuns(pid)) std::filesystem::remove_all(entry.path(), error);
  }
}

// Tries the port by binding it on both loopback addresses and closing the sockets again. A socket
// that cannot be made fails its bind as well, so a machine without ::1 has no free port and ends
// up without an agent. The answer holds for this moment only; StartOn finds out whether snmpd
// really got the port.
bool PortIsFree(std::uint16_t port) {
  bool free = true;
  const int v4 = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a4{};
  a4.sin_family = AF_INET;
  a4.sin_port = htons(port);
  a4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  free = free && bind(v4, reinterpret_cast<sockaddr*>(&a4), sizeof a4) == 0;
  close(v4);
  const int v6 = socket(AF_INET6, SOCK_DGRAM, 0);
  sockaddr_in6 a6{};
  a6.sin6_family = AF_INET6;
  a6.sin6_port = htons(port);
  a6.sin6_addr = in6addr_loopback;
  free = free && bind(v6, reinterpret_cast<sockaddr*>(&a6), sizeof a6) == 0;
  close(v6);
  return free;
}

// The last word of a rouser line is the lowest security level at which that user may read. The
// override lines make the agent serve fixed strings at object ids it would not otherwise have.
void WriteConfig(const std::filesystem::path& file) {
  std::ofstream out(file);
  out << "rocommunity public 127.0.0.1\n"
         "rocommunity6 public ::1\n"
         "createUser md5des MD5 \"authpass1\" DES \"privpass1\"\n"
         "createUser shades SHA \"authpass2\" DES \"privpass2\"\n"
         "createUser authonly MD5 \"authpass3\"\n"
         "createUser noauth\n"
         "rouser md5des priv\n"
         "rouser shades priv\n"
         "rouser authonly auth\n"
         "rouser noauth noauth\n"
         "sysDescr Loopback test agent\n"
         "sysObjectID ."
      << LoopbackSnmpdValues::kSysObjectId << "\n"
      << "sysName " << LoopbackSnmpdValues::kSysName << "\n"
      << "sysLocation " << LoopbackSnmpdValues::kSysLocation << "\n"
      << "override ." << LoopbackSnmpdValues::kPrinterNameOid << " octet_str \""
      << LoopbackSnmpdValues::kPrinterName << "\"\n"
      << "override ." << LoopbackSnmpdValues::kPortOid << " octet_str \""
      << LoopbackSnmpdValues::kPort << "\"\n";
}

}  // namespace

LoopbackSnmpd::LoopbackSnmpd() {
  if (access(kSnmpd, X_OK) != 0) return;
  RemoveFoldersOfEndedTests();
  std::string pattern = kFolderPrefix + std::to_string(getpid()) + "-XXXXXX";
  // mkdtemp fills in the X characters in place. The folder member is set only after it succeeds,
  // so the destructor never removes a folder that was not made here.
  if (mkdtemp(pattern.data()) == nullptr) return;
  folder_ = pattern;
  std::filesystem::create_directories(folder_ / "persist");
  WriteConfig(folder_ / "snmpd.conf");

  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> ports(20000, 60000);
  // A failed StartOn leaves the process id at -1, which keeps the loop going with another port,
  // ten at most.
  for (int attempt = 0; attempt < 10 && pid_ <= 0; ++attempt) {
    const auto port = static_cast<std::uint16_t>(ports(random));
    if (PortIsFree(port) && StartOn(port)) port_ = port;
  }
}

LoopbackSnmpd::~LoopbackSnmpd() {
  Stop();
  if (!folder_.empty()) std::filesystem::remove_all(folder_);
}

bool LoopbackSnmpd::StartOn(std::uint16_t port) {
  const std::string endpoints =
      "udp:127.0.0.1:" + std::to_string(port) + ",udp6:[::1]:" + std::to_string(port);
  const std::string config = (folder_ / "snmpd.conf").string();
  const std::string log = (folder_ / "snmpd.log").string();
  // -f keeps snmpd in the foreground, so the pid from fork stays the agent's own. -C with -c reads
  // this configuration alone, and -r lets it run without root.
  std::vector<std::string> args = {kSnmpd, "-f", "-C", "-c", config, "-Lf",    log,
                                   "-r",   "-M", "",   "-m", "",     endpoints};
  // The pointers borrow the strings' buffers, so args must not change until execve. Building both
  // lists before the fork spares the child any allocation, which could hang if another thread held
  // the heap lock at that moment.
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  std::vector<std::string> env = {"SNMP_PERSISTENT_DIR=" + (folder_ / "persist").string(),
                                  "MIBS=", "MIBDIRS=", "HOME=" + folder_.string(),
                                  "PATH=/usr/sbin:/usr/bin:/sbin:/bin"};
  std::vector<char*> envp;
  for (auto& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);

  // fork and exec rather than posix_spawn: the agent is told to die with this process, so
  // a test that crashes leaves no agent behind.
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // Linux sends this signal when the thread that forked ends, so the object belongs on a thread
    // that outlives it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no signal would ever come; a changed parent id
    // shows that case.
    if (getppid() != parent) _exit(127);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execve(kSnmpd, argv.data(), envp.data());
    _exit(127);
  }
  pid_ = pid;

  // Ready once it answers a version 1 GET.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < giveUp) {
    int status = 0;
    // The child ended early, for example because the port was taken. It is reaped now, so its id
    // must be forgotten, or Stop could signal an unrelated process that got the same number.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    Request request;
    request.target.address = *PeerAddress::Parse("127.0.0.1:" + std::to_string(port));
    // A short wait without retries brings the loop back soon to the check for an ended child.
    request.target.timeout = std::chrono::milliseconds(200);
    request.target.retries = 0;
    request.oids = {"1.3.6.1.2.1.1.5.0"};
    if (RunRequest(request).status == Status::kOk) return true;
  }
  Stop();
  return false;
}

// Asks with SIGTERM, polls for about two seconds (100 times 20 ms), then kills and waits without a
// limit. Each way out reaps the child and resets the id, so a second call does nothing.
void LoopbackSnmpd::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

}  // namespace ps::snmp::testing
