// The subnet range of a mask and an address, in both variants.
#include "address/subnet_range.h"

#include <gtest/gtest.h>

#include <string>

namespace ps {
namespace {

struct RangeCase {
  IPv4Octets mask;
  IPv4Octets address;
  SubnetRangeVariant variant;
  const char* szFrom;
  const char* szTo;
};

TEST(ComputeSubnetRange, GivesTheFirstAndLastAddress) {
  using enum SubnetRangeVariant;
  const RangeCase kCases[] = {
      {{255, 255, 255, 0}, {192, 168, 1, 57}, kPlain, "192.168.1.0", "192.168.1.255"},
      {{255, 255, 255, 0}, {192, 168, 1, 57}, kStartUp, "192.168.1.0", "192.168.1.255"},
      {{255, 255, 252, 0}, {10, 1, 6, 77}, kPlain, "10.1.4.0", "10.1.7.255"},
      {{255, 255, 255, 255}, {10, 1, 6, 77}, kPlain, "10.1.6.77", "10.1.6.77"},
      {{255, 255, 255, 192}, {198, 51, 100, 130}, kPlain, "198.51.100.128", "198.51.100.191"},
      {{255, 255, 255, 254}, {198, 51, 100, 131}, kPlain, "198.51.100.130", "198.51.100.131"},
      {{255, 128, 0, 0}, {172, 200, 3, 4}, kPlain, "172.128.0.0", "172.255.255.255"},
      // Octet by octet, also for a mask that is not contiguous.
      {{255, 255, 0, 255}, {10, 1, 6, 77}, kPlain, "10.1.0.77", "10.1.255.77"},
      {{255, 4, 255, 0}, {10, 13, 6, 77}, kPlain, "10.12.6.0", "10.15.6.255"},
      // A zero mask: the whole space, but nothing at start-up, where it means no subnet.
      {{0, 0, 0, 0}, {192, 168, 1, 57}, kPlain, "0.0.0.0", "255.255.255.255"},
      {{0, 0, 0, 0}, {192, 168, 1, 57}, kStartUp, "0.0.0.0", "0.0.0.0"},
      {{0, 0, 0, 1}, {192, 168, 1, 57}, kStartUp, "0.0.0.57", "255.255.255.57"},
  };
  for (const RangeCase& c : kCases) {
    const SubnetRange range = ComputeSubnetRange(c.mask, c.address, c.variant);
    const std::string label = FormatIPv4Octets(c.mask) + " " + FormatIPv4Octets(c.address);
    EXPECT_EQ(FormatIPv4Octets(range.from), c.szFrom) << label;
    EXPECT_EQ(FormatIPv4Octets(range.to), c.szTo) << label;
  }
}

// Every mask octet with every address octet: the bounds hold the address and span exactly
// the block the octet's trailing zero bits leave.
TEST(ComputeSubnetRange, EveryOctetPairGivesItsBlock) {
  for (unsigned nMask = 0; nMask < 256; ++nMask) {
    const unsigned nBlock = nMask == 0 ? 256 : (nMask & (~nMask + 1));
    for (unsigned nAddress = 0; nAddress < 256; ++nAddress) {
      const IPv4Octets mask{255, 255, 255, std::uint8_t(nMask)};
      const IPv4Octets address{1, 2, 3, std::uint8_t(nAddress)};
      const SubnetRange range = ComputeSubnetRange(mask, address, SubnetRangeVariant::kPlain);
      ASSERT_EQ(range.from[3] % nBlock, 0u) << nMask << " " << nAddress;
      ASSERT_LE(range.from[3], nAddress);
      ASSERT_GE(range.to[3], nAddress);
      ASSERT_EQ(unsigned(range.to[3]) - range.from[3] + 1, nBlock);
      ASSERT_EQ(range.from[0], 1);
      ASSERT_EQ(range.to[2], 3);
    }
  }
}

}  // namespace
}  // namespace ps
