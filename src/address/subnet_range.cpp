// The subnet range: the block of addresses that each mask octet leaves free, around the
// local address.
#include "address/subnet_range.h"

#include <cstdio>

namespace ps {
namespace {

// 2 to the power of the mask octet's trailing zero bits, 1 to 256 (a zero octet gives 256).
unsigned BlockSize(std::uint8_t nMaskOctet) {
  unsigned nBlock = 1;
  for (unsigned nBit = 0; nBit < 8 && (nMaskOctet & (1u << nBit)) == 0; ++nBit) nBlock *= 2;
  return nBlock;
}

}  // namespace

SubnetRange ComputeSubnetRange(const IPv4Octets& subnetMask, const IPv4Octets& address,
                               SubnetRangeVariant variant) {
  SubnetRange range;
  if (variant == SubnetRangeVariant::kStartUp && subnetMask == IPv4Octets{}) return range;
  for (std::size_t i = 0; i < subnetMask.size(); ++i) {
    const unsigned nBlock = BlockSize(subnetMask[i]);
    const unsigned nFrom = address[i] / nBlock * nBlock;
    range.from[i] = static_cast<std::uint8_t>(nFrom);
    range.to[i] = static_cast<std::uint8_t>(nFrom + nBlock - 1);
  }
  return range;
}

std::string FormatIPv4Octets(const IPv4Octets& octets) {
  char szText[16] = {};
  std::snprintf(szText, sizeof szText, "%d.%d.%d.%d", octets[0], octets[1], octets[2], octets[3]);
  return szText;
}

}  // namespace ps
