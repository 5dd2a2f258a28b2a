// The split of a search's ranges between the local networks and the rest, and the walk over
// the remote addresses (see range_plan.h).
#include "address/range_plan.h"

#include <algorithm>

namespace ps {
namespace {

constexpr RangeAddress kLinkLocalFirst = RangeAddress{0xfe80} << 112;  // fe80::/10
// The prefix fixes the top 10 of 128 bits, so the lower 118 are all set here, which ends the
// interval at febf:ffff and so on.
constexpr RangeAddress kLinkLocalLast = kLinkLocalFirst | ((RangeAddress{1} << 118) - 1);

int BitsOf(RangeFamily family) { return family == RangeFamily::kIPv4 ? 32 : 128; }

AddressBlock NetworkOf(const LocalNetwork& network) {
  const int hostBits = BitsOf(network.family) - std::clamp(network.prefixLength, 0, 128);
  // Shifting a 128-bit value by 128 is undefined, so an IPv6 prefix length of 0 takes the all-ones
  // mask directly.
  const RangeAddress hostMask =
      hostBits >= 128 ? ~RangeAddress{0} : (RangeAddress{1} << hostBits) - 1;
  return {network.family, network.address & ~hostMask, network.address | hostMask, false};
}

// The local intervals of the family, sorted by their first address.
std::vector<AddressBlock> LocalBlocks(const std::vector<LocalNetwork>& local, RangeFamily family) {
  std::vector<AddressBlock> blocks;
  for (const LocalNetwork& network : local) {
    if (network.family == family) blocks.push_back(NetworkOf(network));
  }
  // Every link reaches its link-local addresses by the multicast.
  if (family == RangeFamily::kIPv6) blocks.push_back({family, kLinkLocalFirst, kLinkLocalLast});
  std::sort(blocks.begin(), blocks.end(),
            [](const AddressBlock& a, const AddressBlock& b) { return a.first < b.first; });
  return blocks;
}

// The CIDR ends no host answers at: IPv4 network and broadcast addresses (/30 and wider),
// the IPv6 subnet-router anycast address (/126 and wider).
void AddCidrEnds(const AddressBlock& block, std::vector<RangeAddress>* skipped) {
  if (!block.cidr || block.last - block.first < 3) return;
  skipped->push_back(block.first);
  if (block.family == RangeFamily::kIPv4) skipped->push_back(block.last);
}

// The block less every local interval, appended to `remote`; true when they overlap.
bool SubtractLocal(const AddressBlock& block, const std::vector<AddressBlock>& local,
                   std::vector<AddressBlock>* remote) {
  bool overlaps = false;
  RangeAddress start = block.first;
  bool more = true;
  for (const AddressBlock& network : local) {
    if (!more) break;
    // Also passes over an interval nested in an earlier one, since start already lies beyond its
    // end.
    if (network.last < start || network.first > block.last) continue;
    overlaps = true;
    if (network.first > start) remote->push_back({block.family, start, network.first - 1});
    // The local interval reaches the end of the block, so nothing remains to append after the
    // loop.
    if (network.last >= block.last) {
      more = false;
    } else {
      start = std::max(start, network.last + 1);
    }
  }
  if (more) remote->push_back({block.family, start, block.last});
  return overlaps;
}

// Joins overlapping and directly adjacent pieces, so an address given by two ranges is counted and
// returned once. With the pieces sorted by first address, only the last merged one can touch the
// next.
std::vector<AddressBlock> Merged(std::vector<AddressBlock> pieces) {
  std::sort(pieces.begin(), pieces.end(),
            [](const AddressBlock& a, const AddressBlock& b) { return a.first < b.first; });
  std::vector<AddressBlock> merged;
  for (const AddressBlock& piece : pieces) {
    if (!merged.empty() && piece.first <= merged.back().last + 1) {
      // The maximum keeps the longer end when the new piece lies wholly inside the merged one.
      merged.back().last = std::max(merged.back().last, piece.last);
    } else {
      merged.push_back(piece);
    }
  }
  return merged;
}

}  // namespace

RangePlan::RangePlan(const std::vector<AddressBlock>& ranges,
                     const std::vector<LocalNetwork>& local) {
  // The families are planned separately, because their addresses share one number type and would
  // otherwise mix.
  for (RangeFamily family : {RangeFamily::kIPv4, RangeFamily::kIPv6}) {
    FamilyPart& part = family == RangeFamily::kIPv4 ? ipv4_ : ipv6_;
    const std::vector<AddressBlock> localBlocks = LocalBlocks(local, family);
    std::vector<AddressBlock> remote;
    for (const AddressBlock& block : ranges) {
      if (block.family != family) continue;
      if (SubtractLocal(block, localBlocks, &remote)) part.local = true;
      // Takes the range as given, not the pieces left after the subtraction, whose ends are
      // ordinary host addresses.
      AddCidrEnds(block, &part.skipped);
    }
    for (const LocalNetwork& network : local) {
      if (network.family == family) part.skipped.push_back(network.address);
    }
    // The cursor's binary search needs this order, and RemoteCount needs each address once, or it
    // would subtract a repeated one twice.
    std::sort(part.skipped.begin(), part.skipped.end());
    part.skipped.erase(std::unique(part.skipped.begin(), part.skipped.end()), part.skipped.end());
    part.remote = Merged(std::move(remote));
  }
}

const RangePlan::FamilyPart& RangePlan::Part(RangeFamily family) const {
  return family == RangeFamily::kIPv4 ? ipv4_ : ipv6_;
}

bool RangePlan::HasLocalPart(RangeFamily family) const { return Part(family).local; }

bool RangePlan::HasRemotePart(RangeFamily family) const { return RemoteCount(family) > 0; }

std::uint64_t RangePlan::RemoteCount(RangeFamily family) const {
  const FamilyPart& part = Part(family);
  std::uint64_t count = 0;
  for (const AddressBlock& piece : part.remote) count += AddressCount(piece);
  for (RangeAddress address : part.skipped) {
    // A skipped address may lie in a local network and was then never counted, so only those
    // inside a remote piece are taken off.
    if (InAnyBlock(part.remote, family, address)) --count;
  }
  return count;
}

RangePlan::Cursor RangePlan::RemoteAddresses(RangeFamily family) const {
  Cursor cursor;
  cursor.pieces_ = Part(family).remote;
  cursor.skipped_ = Part(family).skipped;
  return cursor;
}

// Hands out one address per call, in ascending order, and keeps its place between calls. Once the
// pieces are used up, further calls keep giving nullopt.
std::optional<RangeAddress> RangePlan::Cursor::Next() {
  while (piece_ < pieces_.size()) {
    if (!started_) {
      next_ = pieces_[piece_].first;
      started_ = true;
    }
    if (next_ > pieces_[piece_].last) {
      ++piece_;
      started_ = false;
      continue;
    }
    // Moves on before the test, so a skipped address is not tried again.
    const RangeAddress candidate = next_++;
    if (!std::binary_search(skipped_.begin(), skipped_.end(), candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace ps
