// The IPv4 range of the local subnet, searched when the user chooses "Search &local subnet":
// from the local subnet mask and the local address, the first and the last address of the
// subnet.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ps {

// An IPv4 address or mask as four octets, the first octet first.
using IPv4Octets = std::array<std::uint8_t, 4>;

enum class SubnetRangeVariant {
  // The Discovery Settings dialog's: a zero mask gives 0.0.0.0 to 255.255.255.255.
  kPlain,
  // The discovery dialog's start-up: a mask of 0.0.0.0 (no subnet known) gives 0.0.0.0 for
  // both bounds.
  kStartUp,
};

struct SubnetRange {
  IPv4Octets from{};
  IPv4Octets to{};
};

// Computes the range octet by octet: with n the number of trailing zero bits of the mask
// octet (8 for a zero octet) and a block of 2^n, the from octet is the address octet rounded
// down to a multiple of the block and the to octet the last one of that block. A mask that is
// not contiguous (255.255.0.255) is treated octet by octet in the same way.
SubnetRange ComputeSubnetRange(const IPv4Octets& subnetMask, const IPv4Octets& address,
                               SubnetRangeVariant variant);

// The dotted-decimal text of the octets ("%d.%d.%d.%d").
std::string FormatIPv4Octets(const IPv4Octets& octets);

}  // namespace ps
