// How a search's ranges split between the local networks and the rest. A part inside a
// local IPv4 subnet or IPv6 prefix (and every link-local IPv6 address) is reached by the
// broadcast or multicast the search sends anyway, and its answers are kept by the range
// test as before; the rest, the remote part, is asked address by address. The network and
// broadcast addresses of a CIDR range and this host's own addresses are never asked.
//
// The remote part is held as a few intervals (the ranges less the local networks, sorted and
// merged), never as a list of addresses: a cursor walks them, so a /16 costs the same memory
// as a /30.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "address/search_range.h"

namespace ps {

// One address of this host with its prefix length (an interface's address and netmask).
struct LocalNetwork {
  RangeFamily family = RangeFamily::kIPv4;
  RangeAddress address = 0;
  int prefixLength = 0;
};

class RangePlan {
 public:
  RangePlan() = default;
  RangePlan(const std::vector<AddressBlock>& ranges, const std::vector<LocalNetwork>& local);

  // Some address of the ranges of this family lies inside a local network.
  bool HasLocalPart(RangeFamily family) const;
  // Some address of this family is to be asked by unicast.
  bool HasRemotePart(RangeFamily family) const;
  // The remote addresses of the family that are asked (skipped ones not counted).
  std::uint64_t RemoteCount(RangeFamily family) const;

  // Walks the remote addresses of one family in ascending order. Holds a copy of what it
  // needs: it may outlive the plan.
  class Cursor {
   public:
    Cursor() = default;
    // The next address to ask; nullopt at the end.
    std::optional<RangeAddress> Next();

   private:
    friend class RangePlan;
    std::vector<AddressBlock> pieces_;     // sorted, disjoint
    std::vector<RangeAddress> skipped_;    // sorted
    std::size_t piece_ = 0;
    RangeAddress next_ = 0;
    bool started_ = false;
  };
  Cursor RemoteAddresses(RangeFamily family) const;

 private:
  struct FamilyPart {
    std::vector<AddressBlock> remote;  // sorted, disjoint, merged
    std::vector<RangeAddress> skipped;
    bool local = false;
  };
  const FamilyPart& Part(RangeFamily family) const;

  FamilyPart ipv4_;
  FamilyPart ipv6_;
};

}  // namespace ps
