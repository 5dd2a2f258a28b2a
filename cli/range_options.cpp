// The range options of the searches and their messages (see range_options.h).
#include "range_options.h"

#include <iostream>

#include "command_registry.h"

namespace ps::cli {
namespace {

struct RefusalMessage {
  RangeRefusal refusal;
  const char* text;
};

constexpr RefusalMessage kRefusalMessages[] = {
    {RangeRefusal::kMalformed, "not a range FROM-TO or ADDRESS/PREFIX"},
    {RangeRefusal::kFromAboveTo, "FROM lies above TO"},
    {RangeRefusal::kPrefixTooShort,
     "a prefix shorter than /16 (a search asks at most 65,536 addresses a run)"},
    {RangeRefusal::kTooManyAddresses,
     "more than 65,536 addresses (a search asks at most 65,536 addresses a run)"},
    {RangeRefusal::kMulticast, "a multicast address is no printer's"},
    {RangeRefusal::kLoopback, "a loopback address is no printer's"},
    {RangeRefusal::kReserved,
     "a reserved address (0.0.0.0/8, 240.0.0.0/4, :: or an IPv4-mapped address)"},
    {RangeRefusal::kWrongFamily, "an address of the other IP version"},
};

CLI::Validator RangeValidator(RangeFamily family, const char* name) {
  return CLI::Validator(
      [family](std::string& text) {
        const RangeRefusal refusal = ParseSearchRange(text, family).refusal;
        return refusal == RangeRefusal::kNone ? std::string()
                                              : RefusalText(refusal) + ": " + text;
      },
      "FROM-TO|ADDRESS/PREFIX", name);
}

const CLI::Validator kBroadcastAddress(
    [](std::string& text) {
      const RangeRefusal refusal = CheckBroadcastAddress(text);
      if (refusal == RangeRefusal::kNone) return std::string();
      if (refusal == RangeRefusal::kMalformed) {
        return "not a directed broadcast address A.B.C.D: " + text;
      }
      return RefusalText(refusal) + ": " + text;
    },
    "A.B.C.D", "BROADCAST_ADDRESS");

}  // namespace

std::string RefusalText(RangeRefusal refusal) {
  for (const RefusalMessage& message : kRefusalMessages) {
    if (message.refusal == refusal) return message.text;
  }
  return "not a range";
}

void AddRangeOptions(CLI::App* command, RangeOptions& options) {
  command
      ->add_option("--ipv4-range", options.ipv4Ranges,
                   "search these IPv4 addresses (FROM-TO, both included, or "
                   "ADDRESS/PREFIX, /16 or longer; repeatable; at most 65,536 addresses a "
                   "run): the part inside a local subnet by the broadcast, the rest with one "
                   "request per address")
      ->check(RangeValidator(RangeFamily::kIPv4, "IPV4_RANGE"));
  command
      ->add_option("--ipv6-range", options.ipv6Ranges,
                   "search these IPv6 addresses (FROM-TO or ADDRESS/PREFIX, /112 or "
                   "longer; repeatable): beyond the local prefixes one request per address")
      ->check(RangeValidator(RangeFamily::kIPv6, "IPV6_RANGE"));
  command
      ->add_option("--broadcast-address", options.broadcastAddresses,
                   "also broadcast to this network's directed broadcast address (repeatable); "
                   "it finds printers only where the routers forward it")
      ->check(kBroadcastAddress);
  command
      ->add_option("--rate", options.rate,
                   "requests per second of a range search (default 1000)")
      ->check(kNotEmpty)
      ->check(CLI::Range(1U, 100000U));
}

std::optional<RemoteSearch> RemoteSearchOf(const RangeOptions& options) {
  if (options.ipv4Ranges.empty() && options.ipv6Ranges.empty() &&
      options.broadcastAddresses.empty()) {
    return std::nullopt;
  }
  std::vector<std::string> texts = options.ipv4Ranges;
  texts.insert(texts.end(), options.ipv6Ranges.begin(), options.ipv6Ranges.end());
  RangeListParse ranges = ParseSearchRanges(texts);
  if (ranges.refusal != RangeRefusal::kNone) {
    std::cerr << "printscout: " << RefusalText(ranges.refusal)
              << (ranges.offending.empty() ? "" : ": " + ranges.offending) << "\n";
    throw ExitStatus{kUsageErrorStatus};
  }
  RemoteSearch search;
  search.ranges = std::move(ranges.blocks);
  search.broadcastAddresses = options.broadcastAddresses;
  search.rate = options.rate;
  return search;
}

}  // namespace ps::cli
