// The test's own cupsd (see private_cupsd.h).
#include "private_cupsd.h"

#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace ps::testing {
namespace {

namespace fs = std::filesystem;

// Builds a throwaway server tree under /tmp and runs cupsd on it as a child process. The
// constructor calls Prepare, and Start only if that succeeded; where either returns false, the
// reason is in error_. Stop works from folder_ and pid_, which say what there is to undo, so it
// copes with a half-finished setup and with being called twice.
constexpr const char* kDebianServerBin = "/usr/lib/cups";
constexpr auto kStartWait = std::chrono::seconds(15);
constexpr auto kStopWait = std::chrono::seconds(10);

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::trunc);
  file << text;
  return static_cast<bool>(file);
}

bool Accepts(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The structure starts zeroed and its last byte is never written, so the path stays terminated;
  // a longer path would be cut.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

}  // namespace

PrivateCupsd::PrivateCupsd(const Options& options) {
  if (Prepare(options)) Start();
}

PrivateCupsd::~PrivateCupsd() { Stop(); }

bool PrivateCupsd::Prepare(const Options& options) {
  // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/ps-cupsd-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    error_ = "mkdtemp failed";
    return false;
  }
  // Recorded before the next check, so that Stop removes the folder even when a later step fails.
  folder_ = pattern;
  const group* lp = getgrnam("lp");
  if (lp == nullptr) {
    error_ = "no group lp";
    return false;
  }
  std::error_code ec;
  // cupsd refuses a ServerBin (and its backends) that others than root may write; the folders
  // it writes belong to group lp.
  for (const char* sub : {"bin", "bin/backend", "root"})
    fs::create_directories(folder_ + "/" + sub, ec);
  for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log"}) {
    const std::string path = folder_ + "/" + sub;
    fs::create_directories(path, ec);
    // The explicit chmod gives the group its write access whatever the umask was. Changing the
    // owner to root needs the matching privilege, so an ordinary user normally ends here.
    if (chown(path.c_str(), 0, lp->gr_gid) != 0 || chmod(path.c_str(), 0770) != 0) {
      error_ = "cannot hand " + path + " to group lp";
      return false;
    }
  }
  // mkdtemp makes the folder for its owner alone; processes running as lp must be able to pass
  // through it to reach the spool.
  chmod(folder_.c_str(), 0755);
  for (const fs::directory_entry& entry : fs::directory_iterator(kDebianServerBin, ec)) {
    const std::string name = entry.path().filename();
    // The backend folder is a real one made above, so that it holds just the chosen backends and
    // the one under test.
    if (name == "backend") continue;
    fs::create_symlink(entry.path(), folder_ + "/bin/" + name, ec);
  }
  for (const std::string& name : options.debianBackends) {
    fs::create_symlink(std::string(kDebianServerBin) + "/backend/" + name,
                       folder_ + "/bin/backend/" + name, ec);
  }
  const std::string staged = folder_ + "/bin/backend/printscout";
  fs::copy_file(options.backend, staged, fs::copy_options::overwrite_existing, ec);
  // copy_file clears ec when it succeeds, so this judges the copy alone and not the links made
  // before it.
  if (ec || chmod(staged.c_str(), 0755) != 0) {
    error_ = "cannot stage the backend " + options.backend;
    return false;
  }

  const std::string& d = folder_;
  std::ostringstream conf;
  conf << "Listen " << socket() << "\nLogLevel debug\nWebInterface No\nBrowsing No\n"
       << "<Policy default>\n"
       << options.policyLimits << "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"
       << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n";
  std::ostringstream files;
  files << "ServerRoot " << d << "/root\nServerBin " << d << "/bin\nDataDir /usr/share/cups\n"
        << "RequestRoot " << d << "/spool\nTempDir " << d << "/spool/tmp\nCacheDir " << d
        << "/cache\nStateDir " << d << "/state\nAccessLog " << d << "/log/access_log\nErrorLog "
        << d << "/log/error_log\nPageLog " << d << "/log/page_log\nUser lp\nGroup lp\n"
        << "SystemGroup root\n";
  // The entries go in as they are, one directive per line, so a line break inside one would start
  // another directive.
  for (const std::string& line : options.setEnv) files << "SetEnv " << line << "\n";
  if (!WriteFile(d + "/root/cupsd.conf", conf.str()) ||
      !WriteFile(d + "/root/cups-files.conf", files.str())) {
    error_ = "cannot write the configuration";
    return false;
  }
  return true;
}

bool PrivateCupsd::Start() {
  // Both paths are built before the fork, so the child has no memory to allocate between fork and
  // exec.
  const std::string conf = folder_ + "/root/cupsd.conf";
  const std::string files = folder_ + "/root/cups-files.conf";
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) {
    error_ = "fork failed";
    return false;
  }
  if (pid_ == 0) {
    // Ends with the test process, whatever kills it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Had the parent died before prctl took effect, the signal would never come; a changed parent
    // pid reveals that case.
    if (getppid() != parent) _exit(127);
    // With -f cupsd stays in the foreground, so pid_ remains the process to wait for and to
    // signal.
    execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(),
          static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit skips the exit handlers and stream buffers inherited from
    // the test process, and the parent's loop notices the ended child.
    _exit(127);
  }
  const auto until = std::chrono::steady_clock::now() + kStartWait;
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // waitpid has reaped the child and its pid may be used again, so Stop must not signal it.
      pid_ = -1;
      error_ = "cupsd ended at start; its log: " + errorLog();
      return false;
    }
    if (Accepts(socket())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // cupsd may still be running here, so pid_ is kept for Stop to end it; ok() is false all the
  // same because error_ is set.
  error_ = "cupsd did not open its socket";
  return false;
}

std::string PrivateCupsd::errorLog() const {
  // A log that cannot be opened gives an empty text.
  std::ifstream file(folder_ + "/log/error_log");
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void PrivateCupsd::Stop() {
  // The check matters beyond skipping work: kill with -1 would signal every process the caller may
  // signal.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    const auto until = std::chrono::steady_clock::now() + kStopWait;
    int status = 0;
    // With WNOHANG the call returns 0 while cupsd is still running, so the loop polls for up to
    // ten seconds. After SIGKILL the wait blocks, so that no zombie is left.
    while (waitpid(pid_, &status, WNOHANG) != pid_) {
      if (std::chrono::steady_clock::now() >= until) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
  }
  // The folder goes only after cupsd has ended, since it writes its logs and spool there. Setting
  // the variable, even to an empty value, keeps the folder for inspection; otherwise clearing
  // folder_ makes a second Stop do nothing.
  if (!folder_.empty() && std::getenv("PRINTSCOUT_KEEP_CUPSD") == nullptr) {
    std::error_code ec;
    fs::remove_all(folder_, ec);
    folder_.clear();
  }
}

}  // namespace ps::testing
