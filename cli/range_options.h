// The options of the searches beyond the local networks, shared by `printscout search` and
// `printscout discover`: --ipv4-range and --ipv6-range (FROM-TO or ADDRESS/PREFIX, each
// repeatable), --broadcast-address A.B.C.D (repeatable) and --rate N (unicast requests per
// second). Each value is checked as it is read; the run's total after parsing. A refused value
// is one line on stderr and exit status 2, before anything is sent.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "discovery/range_pass.h"

namespace ps::cli {

struct RangeOptions {
  std::vector<std::string> ipv4Ranges;
  std::vector<std::string> ipv6Ranges;
  std::vector<std::string> broadcastAddresses;
  unsigned rate = snmp::kDefaultRangeRate;
};

// Adds the four options to `command`; `options` must outlive the parse.
void AddRangeOptions(CLI::App* command, RangeOptions& options);

// The run's search beyond the local networks; nullopt when none of the options was given.
// Throws ExitStatus{kUsageErrorStatus} (after its one line on stderr) when the run would ask
// more addresses than a run may.
std::optional<RemoteSearch> RemoteSearchOf(const RangeOptions& options);

// Why a range is refused, as the tool says it ("FROM lies above TO").
std::string RefusalText(RangeRefusal refusal);

}  // namespace ps::cli
