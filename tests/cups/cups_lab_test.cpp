// The CUPS backend and add-queue with a real cupsd in the lab's client namespace (cups.lab):
// lpinfo lists every printer of a known family once, with its fields; the SNMPv3-only printer
// only with an ID file that the backend accepts; a refused configuration lists nothing; the
// backend refuses job arguments and ends at once on SIGTERM; a queue made by add-queue prints,
// and the bytes arrive at the printer's port 9100.
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cups/private_cupsd.h"
#include "lab_support/lab_network.h"
#include "modules/cipher_library.h"
#include "snmp/run_program.h"

namespace ps {
namespace {

using snmp::testing::ProgramResult;
using snmp::testing::RunProgram;
using testing::PrivateCupsd;

// Drives the backend in two ways: through a private cupsd, whose device list lpinfo prints, and
// directly, where its exit status and error text can be read. What must be listed is worked out
// from the lab's own list of printers, so the tests follow the lab's setup. The fixture loads that
// list once for the suite, but gives each test a fresh folder and a fresh cupsd; a test writes its
// configuration there before it asks for devices. The add-queue tests run the command line tool
// against the same kind of server.
constexpr const char* kV3OnlyProfile = "birch-snmpd";
constexpr const char* kOtherVendor = "other-vendor";
// The final dot lets this serve as a prefix of whole address parts, and the range test appends
// "0/24" to it.
constexpr const char* kRemoteNet = "203.0.113.";  // the network behind the lab's router

std::string BinaryDir() {
  const char* dir = std::getenv("PRINTSCOUT_BINARY_DIR");
  // A std::string must not be built from a null pointer, so an unset variable becomes an empty
  // string.
  return dir != nullptr ? dir : "";
}
std::string Backend() { return BinaryDir() + "/cups/printscout"; }
std::string ModuleDir() {
  const char* dir = std::getenv("PRINTSCOUT_MODULE_PATH");
  return dir != nullptr ? dir : "";
}

// One device of `lpinfo -l -v`: its fields by name.
using Device = std::map<std::string, std::string>;

// A "Device: uri = " line opens a new device, and the lines after it add their fields to that
// device. An indented "class = network" becomes the entry class with the value network.
std::vector<Device> ParseLongListing(const std::string& text) {
  std::vector<Device> devices;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("Device: uri = ", 0) == 0) {
      // 14 is the length of "Device: uri = ".
      devices.push_back({{"uri", line.substr(14)}});
      continue;
    }
    const std::size_t equals = line.find(" = ");
    // Before the first device line there is no back() to write to, so such lines are dropped, as
    // are lines without " = ".
    if (devices.empty() || equals == std::string::npos) continue;
    const std::size_t first = line.find_first_not_of(" \t");
    // The line is split at its first " = ", so a value may contain another one.
    devices.back()[line.substr(first, equals - first)] = line.substr(equals + 3);
  }
  return devices;
}

class CupsLab : public ::testing::Test {
 protected:
  // Runs once before the suite's tests. It returns early on the same condition on which SetUp
  // skips, so the pointers are null only when no test body uses them.
  static void SetUpTestSuite() {
    if (!LabTestsCanRun() || CurrentLabPrefix().empty()) return;
    printers_ = new std::vector<LabPrinter>(ListLabPrinters(CurrentLabPrefix()));
    infos_ = new std::map<int, std::map<std::string, std::string>>;
    for (const LabPrinter& p : *printers_)
      (*infos_)[p.index] = LabPrinterInfo(CurrentLabPrefix(), p.index);
  }
  // Deleting is fine after an early return too, as the pointers are then null.
  static void TearDownTestSuite() {
    delete printers_;
    delete infos_;
    printers_ = nullptr;
    infos_ = nullptr;
  }

  // A skip here leaves home_ and cupsd_ empty, yet TearDown still runs and has to cope with that.
  void SetUp() override {
    if (!LabTestsCanRun() || CurrentLabPrefix().empty()) GTEST_SKIP() << "needs root and the lab";
    home_ =
        std::filesystem::path(::testing::TempDir()) / ("cups_lab_home_" + std::to_string(getpid()));
    std::filesystem::create_directories(home_);
    config_ = home_ / "printscout-cups.conf";
    // The ID files are written with the key of a configuration folder of the test's; the
    // backend, run as lp by cupsd, has its own folder, owned by lp, with a copy of that key.
    writerHome_ = home_ / "writer";
    // Only the path is set here; WriteIdFile creates the folder, so tests without an ID file run
    // without it.
    backendHome_ = home_ / "backend-home";
    // This holds for the whole test process, so TearDown takes it back.
    setenv("PRINTSCOUT_HOME", writerHome_.c_str(), 1);
    PrivateCupsd::Options options;
    options.backend = Backend();
    // Name and value are parted by a blank here, unlike the NAME=value strings given to
    // RunProgram.
    options.setEnv = {"PRINTSCOUT_CUPS_CONF " + config_.string(),
                      "PRINTSCOUT_MODULE_PATH " + ModuleDir(),
                      "PRINTSCOUT_HOME " + backendHome_.string()};
    cupsd_ = std::make_unique<PrivateCupsd>(options);
    // A fatal failure in SetUp keeps the test body from running without a server.
    ASSERT_TRUE(cupsd_->ok()) << cupsd_->error();
    // cupsd runs the backend as lp: it must reach the configuration's folder.
    chmod(home_.c_str(), 0755);
  }

  // The server goes first, because the backend it starts uses the folder that is removed below.
  void TearDown() override {
    cupsd_.reset();
    unsetenv("PRINTSCOUT_HOME");
    std::error_code ec;
    // After a skipped SetUp home_ is empty and there is nothing to remove. The error code keeps a
    // failed removal from throwing.
    if (!home_.empty()) std::filesystem::remove_all(home_, ec);
  }

  void WriteConfig(const std::string& text, mode_t mode = 0644) {
    // The unnamed stream is closed at the end of this statement, so the text is on file before the
    // mode is changed.
    std::ofstream(config_, std::ios::trunc) << text;
    // The mode is set explicitly because the umask limits the one a new file gets; the 0666 case
    // depends on having exactly those bits.
    chmod(config_.c_str(), mode);
  }

  // An ID file for the lab's user labsha (SHA, DES), owned by root and group lp.
  std::string WriteIdFile(mode_t mode) {
    const std::string path = (home_ / "cups.id").string();
    const CipherLibrary cipher;
    // EXPECT is used because the ASSERT macros return without a value and so do not fit a function
    // that returns a string. The result is nonzero on success.
    EXPECT_NE(
        cipher.EncryptIDFile(path.c_str(), "PGN", "labsha", "labauth-sha", "labpriv-sha", 2, 2), 0);
    const group* lp = getgrnam("lp");
    EXPECT_EQ(chown(path.c_str(), 0, lp != nullptr ? lp->gr_gid : 0), 0);
    chmod(path.c_str(), mode);
    // The same key for the backend, in its own folder, both lp's alone.
    std::filesystem::create_directories(backendHome_);
    const std::filesystem::path key = backendHome_ / "idfile.key";
    // This must follow EncryptIDFile, since the key is expected in the writer's folder by then.
    // Without overwrite_existing, a second call in one test would throw.
    std::filesystem::copy_file(writerHome_ / "idfile.key", key,
                               std::filesystem::copy_options::overwrite_existing);
    for (const std::filesystem::path& p : {backendHome_, key}) {
      EXPECT_EQ(chown(p.c_str(), lp != nullptr ? lp->gr_gid : 0, lp != nullptr ? lp->gr_gid : 0),
                0);
    }
    chmod(backendHome_.c_str(), 0700);
    chmod(key.c_str(), 0600);
    return path;
  }

  ProgramResult Lpinfo(bool longForm) {
    // The -h option points lpinfo at the private server instead of the computer's own, and the
    // scheme filter leaves out the devices of other backends.
    std::vector<std::string> argv = {"/usr/sbin/lpinfo", "-h", cupsd_->socket(),
                                     "--include-schemes", "printscout"};
    // The long form is the one ParseLongListing reads; ListedUris reads the short one.
    if (longForm) argv.push_back("-l");
    argv.push_back("-v");
    return RunProgram(argv);
  }

  // The IPv4 URIs lpinfo lists for our backend, with their number of lines.
  std::map<std::string, int> ListedUris() {
    const ProgramResult result = Lpinfo(false);
    EXPECT_EQ(result.status, 0) << result.err;
    // Counting instead of collecting a set makes duplicates visible: a printer listed twice gets
    // 2, which differs from the 1 in ExpectedUris.
    std::map<std::string, int> uris;
    std::istringstream lines(result.out);
    std::string cls, uri;
    while (lines >> cls >> uri) ++uris[uri];
    return uris;
  }

  // Behind the router: reached by a range key only.
  static bool BehindTheRouter(const LabPrinter& p) { return p.ipv4.rfind(kRemoteNet, 0) == 0; }

  // Starts from all printers of the lab and leaves out those that the configuration under test
  // cannot find. Printers of the other vendor are never expected. The result has the same form as
  // that of ListedUris, so the two compare directly, and a missing, extra or repeated printer
  // fails the test.
  static std::map<std::string, int> ExpectedUris(bool withV3Only, bool withRemote = false) {
    std::map<std::string, int> uris;
    for (const LabPrinter& p : *printers_) {
      if (p.profile == kOtherVendor) continue;
      if (BehindTheRouter(p) && !withRemote) continue;
      if (p.profile == kV3OnlyProfile && !withV3Only) continue;
      uris["socket://" + p.ipv4 + ":9100"] = 1;
    }
    return uris;
  }

  // Gives the first match. The reference points into the suite's list and stays valid until
  // TearDownTestSuite. If the lab lacks the profile, the exception makes the calling test fail.
  static const LabPrinter& PrinterOf(const std::string& profile) {
    for (const LabPrinter& p : *printers_) {
      if (p.profile == profile) return p;
    }
    throw std::runtime_error("no printer of profile " + profile);
  }

  // Shared by the suite's tests, which only read them, so the order of the tests does not matter.
  static std::vector<LabPrinter>* printers_;
  static std::map<int, std::map<std::string, std::string>>* infos_;
  std::filesystem::path home_;
  std::filesystem::path config_;
  std::filesystem::path writerHome_;
  std::filesystem::path backendHome_;
  std::unique_ptr<PrivateCupsd> cupsd_;
};

std::vector<LabPrinter>* CupsLab::printers_ = nullptr;
std::map<int, std::map<std::string, std::string>>* CupsLab::infos_ = nullptr;

TEST_F(CupsLab, ListsEveryPrinterOfAKnownFamilyOnceWithItsFields) {
  // No configuration file: every family, SNMP version 1 only (no ID file).
  EXPECT_EQ(ListedUris(), ExpectedUris(false));

  const ProgramResult result = Lpinfo(true);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<Device> devices = ParseLongListing(result.out);
  std::map<std::string, Device> byUri;
  // at("uri") cannot throw, since ParseLongListing starts each device with that field.
  for (const Device& d : devices) byUri[d.at("uri")] = d;
  for (const LabPrinter& p : *printers_) {
    if (p.profile == kOtherVendor || p.profile == kV3OnlyProfile || BehindTheRouter(p)) continue;
    const auto& info = infos_->at(p.index);
    SCOPED_TRACE(p.profile + " " + p.ipv4);
    const auto found = byUri.find("socket://" + p.ipv4 + ":9100");
    // Must be fatal: the next line reads through the iterator, which is not allowed for end().
    ASSERT_NE(found, byUri.end());
    const Device& d = found->second;
    EXPECT_EQ(d.at("class"), "network");
    // The lab describes a printer's name under one of two keys; at() throws if neither is there.
    const std::string name = info.count("ctlName") != 0 ? info.at("ctlName") : info.at("ctlNameN");
    EXPECT_EQ(d.at("info"), name + " (" + p.ipv4 + ")");
    EXPECT_EQ(d.at("make-and-model"), info.at("hrDeviceDescr"));
    EXPECT_EQ(d.at("location"), info.at("ctlLocation"));
    // The semicolons on both sides make the whole model match, so a longer model that merely
    // begins with this one does not pass.
    EXPECT_NE(d.at("device-id").find(";MDL:" + info.at("hrDeviceDescr") + ";"), std::string::npos)
        << d.at("device-id");
    EXPECT_EQ(d.at("device-id").rfind("MFG:", 0), 0U) << d.at("device-id");
  }
}

TEST_F(CupsLab, TheSnmpV3OnlyPrinterNeedsAnAcceptedIdFile) {
  const std::string idFile = WriteIdFile(0640);
  WriteConfig("snmp = 13\nid-file = " + idFile + "\n");
  EXPECT_EQ(ListedUris(), ExpectedUris(true)) << cupsd_->errorLog().substr(0, 4000);

  // Readable by others: refused, and the search goes on with version 1.
  chmod(idFile.c_str(), 0644);
  EXPECT_EQ(ListedUris(), ExpectedUris(false));
  // The list alone shows that the printer is gone, not why. Running the backend directly gives its
  // error text.
  const std::string direct =
      RunProgram({Backend()}, {"PRINTSCOUT_CUPS_CONF=" + config_.string()}).err;
  EXPECT_NE(direct.find("refusing the ID file"), std::string::npos) << direct;

  // SNMPv3 only: every snmpd printer of a known family, once each although each answers over
  // IPv4 and IPv6 (snmpsim answers SNMPv3 only to requests that name a context).
  chmod(idFile.c_str(), 0640);
  WriteConfig("snmp = 3\nid-file = " + idFile + "\n");
  // The expected set is the one for an accepted ID file, less the printer that snmpsim plays.
  std::map<std::string, int> v3 = ExpectedUris(true);
  v3.erase("socket://" + PrinterOf("alder-snmpsim").ipv4 + ":9100");
  EXPECT_EQ(ListedUris(), v3);
}

TEST_F(CupsLab, ACallerCodeNarrowsTheFamiliesAndARefusedConfigurationListsNothing) {
  WriteConfig("caller = 9999\n");  // a code without families
  EXPECT_TRUE(ListedUris().empty());

  // The text itself is valid, so the refusal can come only from the mode, which lets others write.
  WriteConfig("wait = 2\n", 0666);
  EXPECT_TRUE(ListedUris().empty());
  // A caller without families gives an empty list as well; the exit status and the message of a
  // direct run tell a refusal apart from it.
  const ProgramResult direct =
      RunProgram({Backend()}, {"PRINTSCOUT_CUPS_CONF=" + config_.string()});
  EXPECT_EQ(direct.status, 1);
  EXPECT_NE(direct.err.find("refusing"), std::string::npos) << direct.err;
  EXPECT_TRUE(direct.out.empty());
}

// A range key adds the printers behind the router to what the broadcasts find; a key that
// names no searchable range is told, and the broadcasts' printers are still listed.
TEST_F(CupsLab, ARangeKeyListsThePrintersBehindTheRouter) {
  WriteConfig(std::string("range = ") + kRemoteNet + "0/24\n");
  EXPECT_EQ(ListedUris(), ExpectedUris(false, true));

  WriteConfig("range = 10.0.0.0/8\n");
  const ProgramResult direct =
      RunProgram({Backend()}, {"PRINTSCOUT_CUPS_CONF=" + config_.string()});
  // A bad range is not a refused configuration file: the backend reports it and still exits with
  // 0, not 1.
  EXPECT_EQ(direct.status, 0) << direct.err;
  EXPECT_NE(direct.err.find("ignoring every range key: 10.0.0.0/8"), std::string::npos)
      << direct.err;
  EXPECT_EQ(ListedUris(), ExpectedUris(false));
}

TEST_F(CupsLab, LinesComeWhileTheWaitRunsAndSigtermEndsAtOnce) {
  // CUPS runs a backend without arguments to list devices, and with job number, user, title,
  // copies, options and file to print.
  const ProgramResult job = RunProgram({Backend(), "1", "user", "title", "1", "", "/tmp/file"});
  EXPECT_EQ(job.status, 1);  // CUPS_BACKEND_FAILED
  EXPECT_NE(job.err.find("only lists devices"), std::string::npos) << job.err;

  // A 10-second wait: the first line must come while it runs, and SIGTERM then ends it.
  WriteConfig("wait = 10\n");
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const std::string backend = Backend();
  const std::string conf = "PRINTSCOUT_CUPS_CONF=" + config_.string();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    // putenv keeps the pointer instead of copying the text, so conf has to live until execl.
    putenv(const_cast<char*>(conf.c_str()));
    execl(backend.c_str(), "printscout", static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit skips the exit handlers and buffered output that the
    // child inherited from the test program.
    _exit(127);
  }
  // While the parent held its own write end open, read would never report the end of the output,
  // even after the backend had ended.
  close(out[1]);
  std::string first;
  pollfd readable{out[0], POLLIN, 0};
  // A chunk may hold part of a line, so reading goes on until a line break is there. The limit of
  // 8 seconds applies to each poll and is shorter than the backend's wait of 10.
  while (first.find('\n') == std::string::npos && poll(&readable, 1, 8000) == 1) {
    char buffer[512];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    first.append(buffer, n);
  }
  int status = 0;
  // With WNOHANG, 0 means that the child is still running, which shows that the line came before
  // the wait was over.
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the backend ended before its wait";
  EXPECT_EQ(first.rfind("network socket://198.51.100.", 0), 0U) << first;
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  pid_t ended = 0;
  // A blocking waitpid would sit out the rest of the wait if the signal had no effect; this loop
  // gives up after 2 seconds.
  while ((ended = waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  close(out[0]);
  if (ended == 0) {
    // The child is killed and reaped before FAIL, which leaves the test, so no process stays
    // behind.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the backend did not end on SIGTERM";
  }
  // The backend has to handle the signal and exit by itself with 0. A process that SIGTERM kills
  // does not count as exited here.
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(CupsLab, AQueueMadeByAddQueuePrintsToThePrintersPort9100) {
  const LabPrinter& printer = PrinterOf("alder-snmpd");
  const auto& info = infos_->at(printer.index);
  const std::vector<std::string> env = {"PRINTSCOUT_HOME=" + (home_ / "store").string()};
  const ProgramResult added = RunProgram(
      {snmp::testing::PrintscoutTool(), "add-queue", "--server", cupsd_->socket(), printer.ipv4},
      env);
  ASSERT_EQ(added.status, 0) << added.err;
  // The queue is expected under the printer's unchanged name, so this printer needs a name that is
  // already a valid queue name.
  const std::string queue = info.at("ctlName");
  EXPECT_NE(added.out.find("Added queue " + queue + " for socket://" + printer.ipv4 + ":9100"),
            std::string::npos)
      << added.out;
  EXPECT_NE(added.out.find("raw queue"), std::string::npos) << added.out;

  const ProgramResult attributes =
      RunProgram({"/usr/bin/lpstat", "-h", cupsd_->socket(), "-l", "-p", queue});
  EXPECT_NE(attributes.out.find(info.at("ctlLocation")), std::string::npos) << attributes.out;
  EXPECT_NE(attributes.out.find(info.at("hrDeviceDescr")), std::string::npos) << attributes.out;

  // The name is taken now: nothing is changed.
  const ProgramResult again = RunProgram(
      {snmp::testing::PrintscoutTool(), "add-queue", "--server", cupsd_->socket(), printer.ipv4},
      env);
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("exists already"), std::string::npos) << again.err;

  const std::string job = (home_ / "job.txt").string();
  // The process number marks this run's job, so bytes the printer received earlier are not taken
  // for it.
  const std::string text = "printscout job " + std::to_string(getpid()) + "\n";
  std::ofstream(job) << text;
  chmod(job.c_str(), 0644);
  const ProgramResult lp = RunProgram({"/usr/bin/lp", "-h", cupsd_->socket(), "-d", queue, job});
  ASSERT_EQ(lp.status, 0) << lp.err;
  std::string received;
  // lp returns once the job is queued, and the bytes arrive later, so the printer's record is read
  // again every 100 ms for up to 30 seconds.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < until) {
    received = RunLab({"received", CurrentLabPrefix(), std::to_string(printer.index)}).out;
    if (received.find(text) != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_NE(received.find(text), std::string::npos) << "received: " << received << "\n"
                                                    << cupsd_->errorLog().substr(0, 4000);
}

TEST_F(CupsLab, AddQueueErrors) {
  const std::vector<std::string> env = {"PRINTSCOUT_HOME=" + (home_ / "empty-store").string()};
  const std::string tool = snmp::testing::PrintscoutTool();
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  // Status 2 goes with arguments that are wrong in themselves, such as "a/b"; status 1 goes with
  // failures found while working, such as a socket with no server. The first case names no address
  // and its store is empty, so there is no printer to use.
  const Case cases[] = {
      {{"--server", cupsd_->socket()}, 1, "no printer was picked"},
      {{"--server", (home_ / "none.sock").string(), "198.51.100.11"},
       1,
       "cannot reach the CUPS server"},
      {{"--server", cupsd_->socket(), "--name", "a/b", "198.51.100.11"}, 2, "not a queue name"},
      {{"--server", cupsd_->socket(), "not-an-address"}, 2, "not an IPv4 or IPv6 address"},
      {{"--server", cupsd_->socket(), PrinterOf(kOtherVendor).ipv4},
       1,
       "no printer of a known family"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {tool, "add-queue"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ProgramResult result = RunProgram(argv, env);
    EXPECT_EQ(result.status, c.status) << c.message << ": " << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // One line break means that the error is a single line.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
}

}  // namespace
}  // namespace ps

namespace ps {
namespace {

// This test stands outside the fixture because it needs a server with its own policy, which the
// fixture's SetUp does not set.
TEST(CupsLabRefusing, AServerThatRefusesQueuesIsOneClearLine) {
  if (!LabTestsCanRun() || CurrentLabPrefix().empty()) GTEST_SKIP() << "needs root and the lab";
  PrivateCupsd::Options options;
  options.backend = Backend();
  // The policy lets only the user nobody add queues, so the server answers but turns the request
  // down.
  options.policyLimits =
      "  <Limit CUPS-Add-Modify-Printer>\n    AuthType Default\n    Require user nobody\n"
      "  </Limit>\n";
  PrivateCupsd cupsd(options);
  ASSERT_TRUE(cupsd.ok()) << cupsd.error();
  const std::string home = ::testing::TempDir() + "cups_refusing_" + std::to_string(getpid());
  const ProgramResult result =
      RunProgram({snmp::testing::PrintscoutTool(), "add-queue", "--server", cupsd.socket(),
                  "--name", "refused", ListLabPrinters(CurrentLabPrefix()).at(0).ipv4},
                 {"PRINTSCOUT_HOME=" + home});
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  EXPECT_EQ(result.status, 1) << result.out;
  EXPECT_NE(result.err.find("does not allow this user to add queues"), std::string::npos)
      << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  // Asks the server itself, to show that no queue was left behind under the name given above.
  const ProgramResult queues = RunProgram({"/usr/bin/lpstat", "-h", cupsd.socket(), "-v"});
  EXPECT_EQ(queues.out.find("refused"), std::string::npos) << queues.out;
}

}  // namespace
}  // namespace ps
