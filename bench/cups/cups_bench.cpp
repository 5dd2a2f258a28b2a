// The CUPS backend's benchmark: a lab of printers of known families whose agents answer 100 ms
// late (with a listener on TCP 9100, which CUPS's snmp backend probes), one private cupsd in
// the lab's client namespace holding both our backend and CUPS's snmp backend (snmp.conf:
// Address @LOCAL, Community public), and `lpinfo -v --include-schemes S` for each in turn, so
// both see the same cupsd, lab and machine load. Per run: printers listed (distinct URIs) and
// wall time of lpinfo (cups-deviced's start, the backend's whole run, the listing). Prints
// every run and the medians.
//
// With --v3-only N, N more printers answer SNMPv3 only (their community is not "public"), and
// our backend gets an ID file for them (snmp = 13), as an administrator would configure it.
//
//   build/default/bin/cups_bench [--printers N] [--delay MS] [--runs N] [--v3-only N]   (root)
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cups/private_cupsd.h"
#include "lab_support/lab_network.h"
#include "modules/cipher_library.h"

namespace {

struct Options {
  int printers = 100;
  int delayMs = 100;
  int runs = 10;
  int v3Only = 0;
};

struct Run {
  int listed = 0;  // distinct URIs
  int lines = 0;
  double seconds = 0;
};

// lpinfo for one scheme, timed from fork to exit.
Run Lpinfo(const std::string& socket, const std::string& scheme) {
  Run run;
  int fds[2];
  if (pipe(fds) != 0) return run;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    execl("/usr/sbin/lpinfo", "lpinfo", "-h", socket.c_str(), "--include-schemes", scheme.c_str(),
          "-v", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::istringstream lines(out);
  std::set<std::string> uris;
  for (std::string cls, uri; lines >> cls >> uri;) {
    ++run.lines;
    uris.insert(uri);
  }
  run.listed = static_cast<int>(uris.size());
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The lab: known families in turn, every answer `delay` ms late, TCP 9100 listening.
std::string LabText(const Options& options) {
  const char* profiles[] = {"alder-snmpd", "cedar-snmpd", "birch-snmpd", "hazel-snmpd",
                            "maple-snmpd"};
  const int each = options.printers / 5;
  std::string text;
  for (int i = 0; i < 5; ++i) {
    const int count = i == 4 ? options.printers - 4 * each : each;
    if (count > 0) {
      text += std::to_string(count) + " " + profiles[i] +
              " delay=" + std::to_string(options.delayMs) + " tcp9100=yes\n";
    }
  }
  if (options.v3Only > 0) {
    text += std::to_string(options.v3Only) +
            " oak-snmpd community=hidden delay=" + std::to_string(options.delayMs) +
            " tcp9100=yes\n";
  }
  return text;
}

struct Summary {
  std::vector<double> seconds;
  std::vector<int> listed;
  std::vector<int> lines;
};

void PrintSummary(const char* what, const Summary& s, int printers) {
  const int fewest = *std::min_element(s.listed.begin(), s.listed.end());
  const int most = *std::max_element(s.listed.begin(), s.listed.end());
  const int maxLines = *std::max_element(s.lines.begin(), s.lines.end());
  std::printf(
      "%s: listed %d-%d of %d (at most %d lines), median %.3f s, fastest %.3f s, slowest %.3f s\n",
      what, fewest, most, printers, maxLines, Median(s.seconds),
      *std::min_element(s.seconds.begin(), s.seconds.end()),
      *std::max_element(s.seconds.begin(), s.seconds.end()));
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const int value = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--printers") == 0) options.printers = value;
    if (std::strcmp(argv[i], "--delay") == 0) options.delayMs = value;
    if (std::strcmp(argv[i], "--runs") == 0) options.runs = value;
    if (std::strcmp(argv[i], "--v3-only") == 0) options.v3Only = value;
  }
  if (!ps::LabTestsCanRun()) {
    std::fprintf(stderr, "cups_bench: needs root (network namespaces)\n");
    return 2;
  }
  ps::ScopedLab lab(LabText(options));
  if (!lab.ok()) {
    std::fprintf(stderr, "cups_bench: lab: %s\n", lab.error().c_str());
    return 1;
  }
  // Everything from here on (cupsd, lpinfo, both backends) runs in the client namespace.
  ps::LabNamespaceScope scope(lab.clientNamespace());
  if (!scope.ok()) {
    std::fprintf(stderr, "cups_bench: cannot enter %s\n", lab.clientNamespace().c_str());
    return 1;
  }
  ps::testing::PrivateCupsd::Options cupsOptions;
  cupsOptions.backend = PS_CUPS_BACKEND;
  cupsOptions.setEnv = {std::string("PRINTSCOUT_MODULE_PATH ") + PS_MODULE_DIR};
  // The backend's configuration and ID file (user labsha), its key in a folder of lp's.
  namespace fs = std::filesystem;
  const fs::path work = fs::temp_directory_path() / ("cups-bench-" + std::to_string(getpid()));
  const fs::path writer = work / "writer";
  const fs::path backendHome = work / "backend-home";
  fs::create_directories(writer);
  fs::create_directories(backendHome);
  chmod(work.c_str(), 0755);
  setenv("PRINTSCOUT_HOME", writer.c_str(), 1);
  const group* lp = getgrnam("lp");
  const gid_t lpId = lp != nullptr ? lp->gr_gid : 0;
  const std::string idFile = (work / "cups.id").string();
  const std::string conf = (work / "cups.conf").string();
  if (options.v3Only > 0) {
    const ps::CipherLibrary cipher;
    if (cipher.EncryptIDFile(idFile.c_str(), "PGN", "labsha", "labauth-sha", "labpriv-sha", 2, 2) ==
        0) {
      std::fprintf(stderr, "cups_bench: cannot write the ID file\n");
      return 1;
    }
    (void)!chown(idFile.c_str(), 0, lpId);
    chmod(idFile.c_str(), 0640);
    fs::copy_file(writer / "idfile.key", backendHome / "idfile.key");
    for (const fs::path& p : {backendHome, backendHome / "idfile.key"}) {
      (void)!chown(p.c_str(), lpId, lpId);
    }
    chmod(backendHome.c_str(), 0700);
    chmod((backendHome / "idfile.key").c_str(), 0600);
    std::ofstream(conf) << "snmp = 13\nid-file = " << idFile << "\n";
  } else {
    std::ofstream(conf) << "# defaults\n";
  }
  chmod(conf.c_str(), 0644);
  cupsOptions.setEnv.push_back("PRINTSCOUT_CUPS_CONF " + conf);
  cupsOptions.setEnv.push_back("PRINTSCOUT_HOME " + backendHome.string());
  ps::testing::PrivateCupsd cupsd(cupsOptions);
  if (!cupsd.ok()) {
    std::fprintf(stderr, "cups_bench: cupsd: %s\n", cupsd.error().c_str());
    return 1;
  }
  std::ofstream(cupsd.folder() + "/root/snmp.conf") << "Address @LOCAL\nCommunity public\n";

  const int total = options.printers + options.v3Only;
  std::printf("lab: %d printers (%d SNMPv3 only), answers %d ms late; cupsd %s\n", total,
              options.v3Only, options.delayMs, cupsd.socket().c_str());
  Summary ours, theirs;
  for (int run = 0; run < options.runs; ++run) {
    const Run a = Lpinfo(cupsd.socket(), "printscout");
    const Run b = Lpinfo(cupsd.socket(), "snmp");
    std::printf(
        "  run %2d: printscout %3d listed (%3d lines) %.3f s | CUPS snmp %3d listed %.3f s\n",
        run + 1, a.listed, a.lines, a.seconds, b.listed, b.seconds);
    ours.seconds.push_back(a.seconds);
    ours.listed.push_back(a.listed);
    ours.lines.push_back(a.lines);
    theirs.seconds.push_back(b.seconds);
    theirs.listed.push_back(b.listed);
    theirs.lines.push_back(b.lines);
  }
  PrintSummary("printscout backend", ours, total);
  PrintSummary("CUPS snmp backend", theirs, total);
  std::printf("printscout: %.2f x the 3 s wait; CUPS snmp: %.2f x printscout's time\n",
              Median(ours.seconds) / 3.0, Median(theirs.seconds) / Median(ours.seconds));
  std::error_code ignored;
  if (std::getenv("PRINTSCOUT_KEEP_CUPSD") == nullptr) fs::remove_all(work, ignored);
  return 0;
}
