// A cupsd of a test's own: its folders under a fresh folder in /tmp (its own cupsd.conf and
// cups-files.conf, spool, cache, state and logs), a ServerBin whose folders link Debian's
// /usr/lib/cups/* and whose backend folder holds links to Debian's socket and snmp backends
// and a copy of the backend under test, and a local socket as its only listener. It runs in the
// namespace of the process that makes it (a lab test's client namespace), as a child of that
// process, and ends with it: stopped by its pid when the object goes (SIGTERM, then SIGKILL),
// and sent SIGTERM by the kernel should the test process die first. The machine's own CUPS is
// never touched.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace ps::testing {

class PrivateCupsd {
 public:
  struct Options {
    std::string backend;              // the backend to stage as backend/printscout
    std::vector<std::string> setEnv;  // "NAME VALUE" lines for cups-files.conf's SetEnv
    std::vector<std::string> debianBackends = {"socket", "snmp"};
    // <Limit ...> sections of the default policy before the one that allows everything
    // (a test that is refused an operation).
    std::string policyLimits;
  };

  // Makes the folders and starts cupsd; waits until its socket accepts connections.
  explicit PrivateCupsd(const Options& options);
  ~PrivateCupsd();
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  bool ok() const { return pid_ > 0 && error_.empty(); }
  const std::string& error() const { return error_; }
  // The folder that holds everything (the server root is its root/).
  const std::string& folder() const { return folder_; }
  // The socket clients reach it on (lpinfo -h SOCKET).
  std::string socket() const { return folder_ + "/cups.sock"; }
  std::string errorLog() const;

  // Ends cupsd (by its pid) and removes the folder; the destructor does it too.
  void Stop();

 private:
  bool Prepare(const Options& options);
  bool Start();

  std::string folder_;
  std::string error_;
  pid_t pid_ = -1;
};

}  // namespace ps::testing
