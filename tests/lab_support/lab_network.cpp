// The lab helpers: runs lab/lab as a child process, parses what it prints, switches network
// namespaces with setns, and keeps a signal-safe list of the labs this process built so that
// they are removed however the process ends (short of SIGKILL, which `lab reap` covers).
#include "lab_support/lab_network.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>

#include "platform/unique_fd.h"

// Runs the lab script as a child process and turns its output into results, printer lists and
// settings, and moves threads between network namespaces. The query helpers and ScopedLab go
// through RunLab to RunProgram, which spawns the script and drains its pipes. The cleanup path is
// separate: RemoveLabNow uses plain fork and execv, because it may run in a signal handler. The
// two paths meet in gSlots, where ScopedLab enters its prefix before building and clears it after
// removal, while the exit and signal handlers take whatever is still there.
extern char** environ;

#ifndef PS_LAB_SCRIPT_DEFAULT
#define PS_LAB_SCRIPT_DEFAULT "lab/lab"
#endif

namespace ps {
namespace {

using Fd = platform::UniqueFd;

bool MakePipe(Fd& readEnd, Fd& writeEnd) {
  int fds[2];
  // Close-on-exec keeps these descriptors out of the child; only the copies that dup2 puts on 0, 1
  // and 2 survive the exec.
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  readEnd = Fd(fds[0]);
  writeEnd = Fd(fds[1]);
  return true;
}

// Runs argv with its three standard streams on pipes; feeds `input`, collects both outputs.
LabCommandResult RunProgram(const std::vector<std::string>& argv, std::string_view input) {
  LabCommandResult result;
  Fd inRead, inWrite, outRead, outWrite, errRead, errWrite;
  if (argv.empty() || !MakePipe(inRead, inWrite) || !MakePipe(outRead, outWrite) ||
      !MakePipe(errRead, errWrite)) {
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inRead.get(), 0);
  posix_spawn_file_actions_adddup2(&actions, outWrite.get(), 1);
  posix_spawn_file_actions_adddup2(&actions, errWrite.get(), 2);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number instead of setting errno. The status stays -1, which
  // tells this case from a program that ran and failed.
  if (rc != 0) {
    result.err = std::string("cannot run ") + argv[0] + ": " + std::strerror(rc);
    return result;
  }
  // The parent must drop its copies of the child's ends, or the reads below would never see end of
  // file.
  inRead.reset();
  outWrite.reset();
  errWrite.reset();

  size_t written = 0;
  // With nothing to send, closing at once gives the child end of file on its standard input.
  if (input.empty()) inWrite.reset();
  std::array<char, 8192> buffer;
  // Both outputs are drained in one loop, so a child that fills one pipe while the other is quiet
  // does not stall. The loop ends when both have closed, whether or not all input was taken.
  while (outRead.get() >= 0 || errRead.get() >= 0) {
    pollfd fds[3];
    int n = 0;
    for (int fd : {outRead.get(), errRead.get()}) {
      if (fd >= 0) fds[n++] = {fd, POLLIN, 0};
    }
    if (inWrite.get() >= 0) fds[n++] = {inWrite.get(), POLLOUT, 0};
    if (::poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      // A hang-up also sets revents, though only POLLIN was asked for; the read then returns 0 and
      // closes that stream.
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == inWrite.get()) {
        ssize_t k = ::write(inWrite.get(), input.data() + written, input.size() - written);
        if (k > 0) written += static_cast<size_t>(k);
        if (k < 0 || written == input.size()) inWrite.reset();
        continue;
      }
      ssize_t k = ::read(fds[i].fd, buffer.data(), buffer.size());
      Fd& which = fds[i].fd == outRead.get() ? outRead : errRead;
      std::string& sink = fds[i].fd == outRead.get() ? result.out : result.err;
      if (k > 0) {
        sink.append(buffer.data(), static_cast<size_t>(k));
      } else if (k == 0 || errno != EINTR) {
        which.reset();
      }
    }
  }
  // The child may have closed its outputs while still reading input; without this close, waitpid
  // could wait forever.
  inWrite.reset();
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by SIGKILL (9) gives 137, as in a shell.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

bool SetNetworkNamespace(int fd) { return ::setns(fd, CLONE_NEWNET) == 0; }

// Labs this process built, for the cleanup at exit or on a fatal signal. Fixed storage: the
// signal handler may touch nothing that allocates.
struct CleanupSlot {
  // Set only after prefix is complete, so a handler that sees true finds a whole name.
  std::atomic<bool> used{false};
  char prefix[16] = {};
};
constexpr size_t kMaxScopedLabs = 32;
std::array<CleanupSlot, kMaxScopedLabs> gSlots;
// Resolved in advance, since looking up the script builds strings, which a signal handler may not
// do.
char gScript[4096] = {};
std::once_flag gInstallOnce;

// Waits until `down` has ended and ignores its exit status. The child leaves through _exit if
// execv fails, so it does not run the parent's exit handlers.
void RemoveLabNow(const char* prefix) {
  // fork, execv and waitpid are async-signal-safe.
  pid_t pid = ::fork();
  if (pid == 0) {
    int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      ::dup2(devnull, 0);
      ::dup2(devnull, 1);
    }
    char down[] = "down";
    char* args[] = {gScript, down, const_cast<char*>(prefix), nullptr};
    ::execv(gScript, args);
    ::_exit(127);
  }
  if (pid > 0) {
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

void RemoveAllScopedLabs() {
  for (auto& slot : gSlots) {
    bool expected = true;
    // The exchange claims the slot, so a signal that arrives during the exit cleanup does not
    // start a second removal of the same lab.
    if (slot.used.compare_exchange_strong(expected, false)) RemoveLabNow(slot.prefix);
  }
}

// Restoring the default action and raising the signal again makes the process die of that signal,
// so its parent sees the true cause.
void OnFatalSignal(int sig) {
  RemoveAllScopedLabs();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void InstallCleanup() {
  std::call_once(gInstallOnce, [] {
    std::string script = LabScript();
    // Copying one byte less than the size keeps the final zero. The path must be in place before a
    // handler that uses it is installed.
    std::strncpy(gScript, script.c_str(), sizeof gScript - 1);
    std::atexit(RemoveAllScopedLabs);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGABRT}) {
      struct sigaction sa = {};
      sa.sa_handler = OnFatalSignal;
      sigemptyset(&sa.sa_mask);
      sigaction(sig, &sa, nullptr);
    }
  });
}

CleanupSlot* TrackLab(const std::string& prefix) {
  InstallCleanup();
  for (auto& slot : gSlots) {
    if (slot.used.load()) continue;
    // strncpy pads with zeros, so nothing of a longer earlier name remains in a reused slot.
    std::strncpy(slot.prefix, prefix.c_str(), sizeof slot.prefix - 1);
    slot.used.store(true);
    return &slot;
  }
  return nullptr;
}

void UntrackLab(const std::string& prefix) {
  for (auto& slot : gSlots) {
    if (slot.used.load() && prefix == slot.prefix) slot.used.store(false);
  }
}

// For pid 1234 the first lab is "syax0": 1234 is 34 * 36 + 10, giving "ya", and the do-while loop
// still writes one digit for counter 0.
std::string NextScopedPrefix() {
  static std::atomic<unsigned> counter{0};
  // "s" + pid in base 36 + a counter in base 36: unique per process and lab, at most 10 chars.
  auto base36 = [](unsigned long v) {
    std::string s;
    do {
      s.insert(s.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[v % 36]);
      v /= 36;
    } while (v);
    return s;
  };
  return "s" + base36(static_cast<unsigned long>(::getpid())) + "x" + base36(counter++);
}

}  // namespace

bool LabTestsCanRun() { return ::geteuid() == 0; }

std::string CurrentLabPrefix() {
  const char* p = std::getenv("PRINTSCOUT_LAB");
  return p ? p : "";
}

std::string LabScript() {
  // An empty variable counts as unset and falls through to the next choice.
  if (const char* p = std::getenv("PRINTSCOUT_LAB_SCRIPT"); p && *p) return p;
  if (const char* src = std::getenv("PRINTSCOUT_SOURCE_DIR"); src && *src) {
    return std::string(src) + "/lab/lab";
  }
  return PS_LAB_SCRIPT_DEFAULT;
}

std::string LabTool(std::string_view name) {
  std::string script = LabScript();
  auto slash = script.rfind('/');
  // "/src/lab/lab" with "snmp-replies" gives "/src/lab/tools/snmp-replies"; a script name without
  // a slash is taken as lying in the current folder.
  std::string dir = slash == std::string::npos ? "." : script.substr(0, slash);
  return dir + "/tools/" + std::string(name);
}

LabCommandResult RunLab(const std::vector<std::string>& args, std::string_view input) {
  std::vector<std::string> argv{LabScript()};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, input);
}

LabCommandResult RunInClient(const std::string& prefix, const std::vector<std::string>& argv) {
  std::vector<std::string> args{"exec", prefix};
  args.insert(args.end(), argv.begin(), argv.end());
  return RunLab(args);
}

std::vector<LabPrinter> ListLabPrinters(const std::string& prefix) {
  std::vector<LabPrinter> printers;
  LabCommandResult r = RunLab({"list", prefix});
  if (r.status != 0) return printers;
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    LabPrinter p;
    // A line with fewer than six words, or without a number first, is skipped; further words are
    // ignored.
    if (words >> p.index >> p.name >> p.ipv4 >> p.ipv6 >> p.profile >> p.linkLocal) {
      printers.push_back(std::move(p));
    }
  }
  return printers;
}

std::map<std::string, std::string> LabPrinterInfo(const std::string& prefix, int index) {
  std::map<std::string, std::string> info;
  LabCommandResult r = RunLab({"info", prefix, std::to_string(index)});
  if (r.status != 0) return info;
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line)) {
    auto eq = line.find('=');
    // Splits at the first '=', so "a=b=c" gives "a" the value "b=c". A repeated key keeps its last
    // value.
    if (eq != std::string::npos) info[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return info;
}

// The descriptor may close on return, because the thread itself keeps the namespace it has joined.
bool EnterClientNamespace(const std::string& prefix, std::string* error) {
  std::string path = "/run/netns/" + prefix + "-c";
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0 || !SetNetworkNamespace(fd.get())) {
    if (error) *error = "cannot enter " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

LabNamespaceScope::LabNamespaceScope(const std::string& nsName) {
  // Namespaces belong to threads, so this opens the calling thread's own, not the main thread's.
  // The object must therefore be destroyed on the thread that made it.
  home_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  std::string path = "/run/netns/" + nsName;
  Fd target(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  entered_ = home_ >= 0 && target.get() >= 0 && SetNetworkNamespace(target.get());
}

LabNamespaceScope::~LabNamespaceScope() {
  if (home_ >= 0) {
    if (entered_) SetNetworkNamespace(home_);
    ::close(home_);
  }
}

ScopedLab::ScopedLab(std::string_view labText) : prefix_(NextScopedPrefix()) {
  if (!LabTestsCanRun()) {
    error_ = "the lab needs root";
    return;
  }
  // Tracked before `up`, so that a signal during the build still removes what was built.
  if (TrackLab(prefix_) == nullptr) {
    error_ = "too many labs at once in one process";
    return;
  }
  // The owner is this process: if it dies without cleaning up, `lab reap` removes the lab.
  LabCommandResult r =
      RunLab({"up", prefix_, "-", "--owner", std::to_string(::getpid()), "--quiet"}, labText);
  // After a failed build the slot stays in use, and the destructor still runs `down` on whatever
  // was built.
  ok_ = r.status == 0;
  if (!ok_) error_ = r.err.empty() ? "lab up failed" : r.err;
}

ScopedLab::~ScopedLab() {
  if (!LabTestsCanRun()) return;
  RunLab({"down", prefix_});
  // Released only after `down` returns, so a signal during the removal still finds the lab listed.
  UntrackLab(prefix_);
}

}  // namespace ps
