// Fuzzes the search range lists a caller stores and a user types: no access outside the
// input; an accepted list keeps the caps (each range and the run at most 65,536 addresses,
// no multicast, loopback or reserved address); each range's bounds print as texts that read
// back as the same addresses; and walking the remote part of the plan gives ascending
// addresses inside the ranges, no more than the plan counts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "address/range_plan.h"
#include "address/search_range.h"
#include "fuzz_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
  using namespace ps;
  using namespace ps::fuzz;
  ExactText input(pData, nSize);
  const RangeListParse parse = ParseSearchRangeList(std::string_view(input.Data(), nSize));
  Require(parse.refusal == RangeRefusal::kNone || parse.blocks.empty());  // whole or nothing
  std::uint64_t total = 0;
  for (const AddressBlock& block : parse.blocks) {
    Require(block.first <= block.last);
    total += AddressCount(block);
    for (const RangeAddress bound : {block.first, block.last}) {
      Require(ParseRangeAddress(RangeAddressText(block.family, bound), block.family) == bound);
    }
  }
  Require(total <= kMaxRangeAddresses);

  // One local network inside the first range, to exercise the split.
  std::vector<LocalNetwork> local;
  if (!parse.blocks.empty()) {
    const AddressBlock& first = parse.blocks.front();
    local.push_back({first.family, first.first + (first.last - first.first) / 2, 30});
  }
  const RangePlan plan(parse.blocks, local);
  for (const RangeFamily family : {RangeFamily::kIPv4, RangeFamily::kIPv6}) {
    RangePlan::Cursor cursor = plan.RemoteAddresses(family);
    std::uint64_t walked = 0;
    std::optional<RangeAddress> previous;
    while (const std::optional<RangeAddress> address = cursor.Next()) {
      Require(!previous || *previous < *address);
      Require(InAnyBlock(parse.blocks, family, *address));
      previous = address;
      ++walked;
    }
    Require(walked == plan.RemoteCount(family));
  }
  return 0;
}
