// Runs a program (no shell) with extra environment entries and a text on its standard input,
// and collects its exit status and output. For the tests of the printscout commands.
#pragma once

#include <string>
#include <vector>

namespace ps::snmp::testing {

struct ProgramResult {
  int status = -1;  // exit status; -1 when it could not run or was killed
  std::string out;
  std::string err;
};

// `environment` entries ("NAME=value") are added to (or replace in) the caller's environment.
ProgramResult RunProgram(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment = {},
                         const std::string& input = {});

// The printscout tool of this build: $PRINTSCOUT_BINARY_DIR/bin/printscout, else the one
// beside the running test program.
std::string PrintscoutTool();

}  // namespace ps::snmp::testing
