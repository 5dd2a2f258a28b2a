// The address ranges a search asks address by address: their texts, the limits that keep a
// network safe, and the refusals a tool or dialog turns into its own message.
//
// Texts read (IPv4 or IPv6, numeric only, no blanks inside):
//   FROM-TO          "203.0.113.1-203.0.113.254", "2001:db8::1-2001:db8::ff"; both included
//   ADDRESS/PREFIX   "203.0.112.0/22", "2001:db8::/120"; the address is rounded down to
//                    the prefix (203.0.113.7/24 is 203.0.113.0/24)
// One address is ADDRESS/32 (or /128); a bare address is no range, so that a mistyped range
// never becomes a search.
// A list ("SearchRanges", --ipv4-range given several times) is range texts separated by
// commas and/or blanks; it is taken whole or not at all.
//
// Limits: at most kMaxRangeAddresses addresses in one range and in one run (the sum over
// its ranges); an IPv4 prefix shorter than /16 is refused, and an IPv6 prefix shorter than
// /112 (more than kMaxRangeAddresses addresses) likewise. Multicast, loopback, the
// unspecified address, IPv4-mapped IPv6 addresses and the reserved IPv4 blocks (0.0.0.0/8,
// 240.0.0.0/4) are refused wherever they
// touch a range: a request to them either reaches every host or none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ps {

enum class RangeFamily { kIPv4, kIPv6 };

// An address as a number: IPv4 in the low 32 bits, IPv6 as its 128 bits, first byte highest.
using RangeAddress = unsigned __int128;

inline constexpr std::uint64_t kMaxRangeAddresses = 65536;
inline constexpr int kMinIPv4Prefix = 16;
inline constexpr int kMinIPv6Prefix = 112;

// Why a range text (or list) is not searched.
enum class RangeRefusal {
  kNone,
  kMalformed,          // not FROM-TO or ADDRESS/PREFIX of one family
  kFromAboveTo,        // FROM lies above TO
  kPrefixTooShort,     // IPv4 prefix under /16, IPv6 prefix under /112
  kTooManyAddresses,   // over kMaxRangeAddresses in the range or the run
  kMulticast,          // touches 224.0.0.0/4 or ff00::/8
  kLoopback,           // touches 127.0.0.0/8 or ::1
  kReserved,           // touches 0.0.0.0/8, 240.0.0.0/4, :: or ::ffff:0:0/96
  kWrongFamily,        // an IPv6 range where IPv4 is asked for, or the other way round
};

// One range: every address from `first` to `last`, both included. A CIDR range skips its
// network and broadcast addresses (IPv4, prefixes up to /30) or its subnet-router anycast
// address (IPv6, prefixes up to /126): no host answers there.
struct AddressBlock {
  RangeFamily family = RangeFamily::kIPv4;
  RangeAddress first = 0;
  RangeAddress last = 0;
  bool cidr = false;
  bool operator==(const AddressBlock&) const = default;
};

// The number of addresses from first to last (CIDR ends included).
std::uint64_t AddressCount(const AddressBlock& block);

struct RangeParse {
  std::optional<AddressBlock> block;  // set when refusal is kNone
  RangeRefusal refusal = RangeRefusal::kNone;
};

// One range text; `family`, when given, is the only family accepted.
RangeParse ParseSearchRange(std::string_view text,
                            std::optional<RangeFamily> family = std::nullopt);

struct RangeListParse {
  std::vector<AddressBlock> blocks;  // in the order given; empty when refused
  RangeRefusal refusal = RangeRefusal::kNone;
  std::string offending;  // the range text refused ("" for a run over the cap)
};

// Several range texts, each one whole; refused as a whole when one is refused or when the
// run would hold more than kMaxRangeAddresses addresses.
RangeListParse ParseSearchRanges(const std::vector<std::string>& texts,
                                 std::optional<RangeFamily> family = std::nullopt);
// A stored list: range texts separated by commas and/or blanks.
RangeListParse ParseSearchRangeList(std::string_view list);
// The words of such a list, in order (no empty ones).
std::vector<std::string> SplitRangeList(std::string_view list);

// The address of a numeric text of the family ("203.0.113.9", any IPv6 form without scope).
std::optional<RangeAddress> ParseRangeAddress(std::string_view text, RangeFamily family);
// Dotted decimal, or the compressed IPv6 form.
std::string RangeAddressText(RangeFamily family, RangeAddress address);
// The address's bytes in network order: 4 for IPv4, 16 for IPv6.
std::vector<std::uint8_t> RangeAddressBytes(RangeFamily family, RangeAddress address);

// True when the address lies in one of the blocks of its family (CIDR ends included: an
// answer from there is still one of the range).
bool InAnyBlock(const std::vector<AddressBlock>& blocks, RangeFamily family,
                RangeAddress address);

}  // namespace ps
