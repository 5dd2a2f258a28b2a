// The --help of the commands: the searching commands say that they broadcast and multicast on
// every network of the computer, and each --caller option says its default and why it is
// that one. Only help texts are asked for: nothing is searched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "snmp/run_program.h"

namespace ps {
namespace {

using snmp::testing::PrintscoutTool;
using snmp::testing::ProgramResult;
using snmp::testing::RunProgram;

std::string HelpOf(const std::string& command) {
  const ProgramResult run = RunProgram({PrintscoutTool(), command, "--help"});
  EXPECT_EQ(run.status, 0) << command << ": " << run.err;
  return run.out;
}

// The help text with its line breaks and runs of blanks as one space, so that a phrase may
// be looked for however CLI11 and the footer break it.
std::string Flowing(const std::string& text) {
  std::string flowing;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (blank && (flowing.empty() || flowing.back() == ' ')) continue;
    flowing += blank ? ' ' : c;
  }
  return flowing;
}

TEST(CommandHelp, TheSearchingCommandsSayTheyBroadcastAndMulticastOnEveryNetwork) {
  for (const char* command : {"search", "discover", "broadcast"}) {
    const std::string help = Flowing(HelpOf(command));
    EXPECT_NE(help.find("Sends SNMP broadcasts (IPv4 to 255.255.255.255, IPX) and multicasts "
                        "(IPv6 to ff02::1) on every network of this computer"),
              std::string::npos)
        << command << ":\n"
        << help;
    EXPECT_NE(help.find("Exit status:"), std::string::npos) << command;
  }
  EXPECT_EQ(Flowing(HelpOf("snmp-settings")).find("Sends SNMP broadcasts"), std::string::npos);
}

TEST(CommandHelp, EachCallerOptionSaysItsDefaultAndWhy) {
  const struct {
    const char* command;
    const char* defaultAndWhy;
  } cases[] = {
      {"search", "(default 127: a caller of eight printer families, as many as any caller has)"},
      {"discover", "(default 127: a caller of eight printer families, as many as any caller has)"},
      {"dialog", "(default 5: a caller whose search settings only caller 4 shares"},
      {"snmp-settings", "(default 0: a caller without SNMP settings of its own"},
  };
  for (const auto& c : cases) {
    const std::string help = Flowing(HelpOf(c.command));
    EXPECT_NE(help.find(c.defaultAndWhy), std::string::npos) << c.command << ":\n" << help;
  }
}

}  // namespace
}  // namespace ps
