// `search` and `discover` for a caller code without printer families, inside the lab's client
// namespace: both say so in the same line and exit 0; search then sends nothing (the lab's
// printer counts no request) and prints an empty list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "lab_support/lab_network.h"
#include "snmp/run_program.h"

namespace ps {
namespace {

using snmp::testing::PrintscoutTool;
using snmp::testing::ProgramResult;
using snmp::testing::RunProgram;

// The requests printer 1 has counted ("unicast=0 broadcast=0 multicast=0").
std::string CountersOfPrinter1(const std::string& prefix) {
  std::istringstream line(RunLab({"counters", prefix, "1"}).out);
  int index = 0;
  line >> index;
  std::string counts;
  std::getline(line, counts);
  return counts;
}

class SearchCallerLab : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!LabTestsCanRun() || CurrentLabPrefix().empty()) GTEST_SKIP() << "needs the lab (root)";
    home_ =
        std::filesystem::temp_directory_path() / ("ps-search-caller-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home_);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
  }

  ProgramResult Tool(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {PrintscoutTool()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv,
                      {"HOME=" + home_.string(), "PRINTSCOUT_HOME=" + (home_ / "store").string()});
  }

  std::filesystem::path home_;
};

TEST_F(SearchCallerLab, ACallerWithoutFamiliesIsToldAsDiscoverTellsItAndNothingIsSent) {
  const std::string prefix = CurrentLabPrefix();
  const std::string before = CountersOfPrinter1(prefix);
  const ProgramResult search = Tool({"search", "--caller", "999"});
  EXPECT_EQ(search.status, 0) << search.err;
  EXPECT_EQ(search.err, "printscout: caller 999 has no printer families: nothing is reported\n");
  EXPECT_NE(search.out.find("(no printers found)"), std::string::npos) << search.out;
  EXPECT_EQ(CountersOfPrinter1(prefix), before) << "search sent requests for nothing";

  const ProgramResult json = Tool({"search", "--caller", "999", "--json"});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out, "{\n  \"caller\": 999,\n  \"devices\": []\n}\n");

  const ProgramResult discover = Tool({"discover", "--caller", "999"});
  EXPECT_EQ(discover.status, search.status);
  EXPECT_EQ(discover.err, search.err);
}

}  // namespace
}  // namespace ps
