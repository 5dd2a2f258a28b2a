// Helpers for tests that run against the lab (lab/lab): the printer list, running commands in
// the client namespace, moving the test into it, and labs of a test's own (ScopedLab).
//
// A test registered with ps_lab_test() finds its lab's prefix in $PRINTSCOUT_LAB. Lab tests need
// root; LabTestsCanRun() says whether to skip.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ps {

// One printer of a lab, as `lab list` prints it.
struct LabPrinter {
  int index = 0;          // 1-based
  std::string name;       // its namespace
  std::string ipv4;       // "198.51.100.11"
  std::string ipv6;       // "2001:db8:51::11"
  std::string profile;    // profile file name without ".profile"
  std::string linkLocal;  // "fe80::51ff:fe00:1" (reachable from the client as ...%eth0)
};

// The output of a program the helpers ran.
struct LabCommandResult {
  int status = -1;  // exit status; 128+N when killed by signal N; -1 when it could not start
  std::string out;
  std::string err;
};

// True when this process may build and enter labs (root).
bool LabTestsCanRun();

// $PRINTSCOUT_LAB, or empty when the test runs outside a lab fixture.
std::string CurrentLabPrefix();

// The lab tool: $PRINTSCOUT_LAB_SCRIPT, else lab/lab of this source tree.
std::string LabScript();

// A file of lab/tools, e.g. LabTool("snmp-replies").
std::string LabTool(std::string_view name);

// Runs `lab ARGS...` and collects its output; `input` goes to its standard input.
LabCommandResult RunLab(const std::vector<std::string>& args, std::string_view input = {});

// Runs argv inside the lab's client namespace (`lab exec PREFIX argv...`).
LabCommandResult RunInClient(const std::string& prefix, const std::vector<std::string>& argv);

// The lab's printers (`lab list`); empty when the lab does not exist.
std::vector<LabPrinter> ListLabPrinters(const std::string& prefix);

// A printer's resolved settings (`lab info`): "sysName", "delay", "user1", ... -> value.
std::map<std::string, std::string> LabPrinterInfo(const std::string& prefix, int index);

// Moves the calling thread into the lab's client network namespace for good. Call it from the
// main thread before any socket is opened and before other threads start (threads started
// later inherit it). Returns false (and says why in *error) when it cannot.
bool EnterClientNamespace(const std::string& prefix, std::string* error = nullptr);

// Moves the calling thread into a namespace for the object's lifetime and back after.
class LabNamespaceScope {
 public:
  // nsName: a namespace of /run/netns, e.g. "ps1-c". ok() tells whether the move worked.
  explicit LabNamespaceScope(const std::string& nsName);
  ~LabNamespaceScope();
  LabNamespaceScope(const LabNamespaceScope&) = delete;
  LabNamespaceScope& operator=(const LabNamespaceScope&) = delete;
  bool ok() const { return home_ >= 0 && entered_; }

 private:
  int home_ = -1;
  bool entered_ = false;
};

// A lab of the test's own, built from lab-file text ("client ipv4=no\n3 alder-snmpd\n"), removed
// when the object goes, when the process exits, or on SIGINT/SIGTERM/SIGHUP/SIGABRT; `lab reap`
// removes what a SIGKILL left. The prefix is unique per process and object.
class ScopedLab {
 public:
  explicit ScopedLab(std::string_view labText);
  ~ScopedLab();
  ScopedLab(const ScopedLab&) = delete;
  ScopedLab& operator=(const ScopedLab&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }  // why `up` failed
  const std::string& prefix() const { return prefix_; }
  std::string clientNamespace() const { return prefix_ + "-c"; }
  std::vector<LabPrinter> printers() const { return ListLabPrinters(prefix_); }
  LabCommandResult RunInClient(const std::vector<std::string>& argv) const {
    return ps::RunInClient(prefix_, argv);
  }

 private:
  std::string prefix_;
  std::string error_;
  bool ok_ = false;
};

}  // namespace ps
