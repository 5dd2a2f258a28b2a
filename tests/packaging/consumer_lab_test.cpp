// The installed library as a program of the suite uses it: the consumers that
// packaging_test.sh built against the staging tree (pkg-config, find_package) run the installer
// search inside the lab, with PRINTSCOUT_MODULE_PATH unset, so the library must find its
// language and cipher modules from where it is installed. The same with only the library's
// Debian package unpacked (no Qt plugin beside it). The report is read back with the installed
// tool.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "lab_support/lab_network.h"

namespace ps {
namespace {

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

class ScratchHome {
 public:
  ScratchHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ps-consumer-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : "";
  }
  ~ScratchHome() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

struct ConsumerCase {
  const char* name;
  const char* consumer;     // below PS_WORK
  const char* libraryRoot;  // below PS_WORK: the tree whose library and modules are used
  const char* prefix;       // of the installed layout in that tree ("" for the staging prefix)
  bool libraryPath;         // the consumer finds the library through LD_LIBRARY_PATH
};

void PrintTo(const ConsumerCase& c, std::ostream* os) { *os << c.name; }

class ConsumerLab : public ::testing::TestWithParam<ConsumerCase> {
 protected:
  void SetUp() override {
    if (!LabTestsCanRun() || CurrentLabPrefix().empty()) GTEST_SKIP() << "needs the lab (root)";
    printers_ = ListLabPrinters(CurrentLabPrefix());
    ASSERT_EQ(printers_.size(), 3u);
  }
  std::vector<LabPrinter> printers_;
};

std::string Under(const std::string& root, const std::string& prefix, const std::string& dir) {
  return root + (prefix.empty() ? "" : "/" + std::string(prefix)) + "/" + dir;
}

TEST_P(ConsumerLab, FindsThePrintersWithTheInstalledModules) {
  const ConsumerCase& c = GetParam();
  const std::string work = Setting("PS_WORK");
  const std::string root = work + "/" + c.libraryRoot;
  const std::string libdir = Under(root, c.prefix, Setting("PS_LIBDIR"));
  const std::string moduledir = Under(root, c.prefix, Setting("PS_MODULEDIR"));
  ASSERT_TRUE(std::filesystem::exists(moduledir + "/QXDSCVLG.so")) << moduledir;
  ScratchHome home;
  ASSERT_FALSE(home.path().empty());

  std::vector<std::string> argv = {"env",
                                   "-u",
                                   "PRINTSCOUT_MODULE_PATH",
                                   "-u",
                                   "LD_LIBRARY_PATH",
                                   "PRINTSCOUT_HOME=" + home.path(),
                                   "LD_DEBUG=files"};
  if (c.libraryPath) argv.push_back("LD_LIBRARY_PATH=" + libdir);
  argv.push_back(work + "/" + c.consumer);
  argv.push_back("127");
  LabCommandResult run = RunInClient(CurrentLabPrefix(), argv);
  ASSERT_EQ(run.status, 0) << run.out << run.err.substr(0, 4000);
  EXPECT_NE(run.out.find("DoNetworkDiscoveryInstaller(127) = 1"), std::string::npos) << run.out;
  // The dynamic loader names every file it opens: the library and its language module come
  // from the installed tree, and nothing from the build tree.
  EXPECT_NE(run.err.find("calling init: " + libdir + "/libprintscout.so.0"), std::string::npos);
  EXPECT_NE(run.err.find("file=" + moduledir + "/QXDSCVLG.so"), std::string::npos);
  EXPECT_EQ(run.err.find(Setting("PRINTSCOUT_BINARY_DIR") + "/lib"), std::string::npos);
  // The silent search needs neither the Qt plugin nor Qt.
  EXPECT_EQ(run.err.find("PSQTHOST"), std::string::npos);
  EXPECT_EQ(run.err.find("libQt6"), std::string::npos);

  // The report, read with the installed tool: Hazel and Cedar over IPv4, then over IPv6; the
  // Elm printer is of no family of caller 127.
  const std::string tool = work + "/stage/" + Setting("PS_BINDIR") + "/printscout";
  LabCommandResult exported = RunInClient(
      CurrentLabPrefix(), {"env", "-u", "PRINTSCOUT_MODULE_PATH", "PRINTSCOUT_HOME=" + home.path(),
                           tool, "reg", "export", "Software\\printscout\\Installer\\Devices"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  nlohmann::json json = nlohmann::json::parse(exported.out);
  std::map<std::string, std::string> values;
  for (const auto& value : json["values"]) values[value["name"]] = value["data"];
  EXPECT_EQ(values["Address1"], printers_[0].ipv4);
  EXPECT_EQ(values["Address2"], printers_[1].ipv4);
  EXPECT_NE(values["Address3"].find(':'), std::string::npos);
  EXPECT_NE(values["Address4"].find(':'), std::string::npos);
  EXPECT_EQ(values.count("Address5"), 0u);
  EXPECT_FALSE(values["Name1"].empty());
  // The consumer read the same devices with the store functions of store.h.
  EXPECT_NE(run.out.find("device 1: " + values["Address1"] + "\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("device 4: " + values["Address4"] + "\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("device 5:"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Installed, ConsumerLab,
    ::testing::Values(ConsumerCase{"find_package", "consumer-cmake/consumer", "stage", "", false},
                      ConsumerCase{"pkg_config", "consumer-pc/consumer", "stage", "", true},
                      ConsumerCase{"deb_library_only", "consumer-pc/consumer", "unpacked-runtime",
                                   "usr", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ps
