// Range texts and their limits (see search_range.h).
#include "address/search_range.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <charconv>

#include "address/ipv4_address.h"

namespace ps {
namespace {

constexpr int kBits[] = {32, 128};  // by RangeFamily

int BitsOf(RangeFamily family) { return kBits[static_cast<int>(family)]; }

RangeAddress Ones(int bits) {
  return bits >= 128 ? ~RangeAddress{0} : (RangeAddress{1} << bits) - 1;
}

// The blocks no range may touch, by family, with the refusal each gives.
struct ForbiddenBlock {
  RangeFamily family;
  RangeAddress first;
  RangeAddress last;
  RangeRefusal refusal;
};

constexpr RangeAddress V4(unsigned a, unsigned b, unsigned c, unsigned d) {
  return (RangeAddress{a} << 24) | (RangeAddress{b} << 16) | (RangeAddress{c} << 8) | d;
}
constexpr RangeAddress kIPv6Multicast = RangeAddress{0xff} << 120;

constexpr ForbiddenBlock kForbidden[] = {
    {RangeFamily::kIPv4, V4(0, 0, 0, 0), V4(0, 255, 255, 255), RangeRefusal::kReserved},
    {RangeFamily::kIPv4, V4(127, 0, 0, 0), V4(127, 255, 255, 255), RangeRefusal::kLoopback},
    {RangeFamily::kIPv4, V4(224, 0, 0, 0), V4(239, 255, 255, 255), RangeRefusal::kMulticast},
    {RangeFamily::kIPv4, V4(240, 0, 0, 0), V4(255, 255, 255, 255), RangeRefusal::kReserved},
    {RangeFamily::kIPv6, 0, 0, RangeRefusal::kReserved},
    {RangeFamily::kIPv6, 1, 1, RangeRefusal::kLoopback},
    // IPv4-mapped addresses (::ffff:0:0/96) are IPv4 addresses in IPv6 form.
    {RangeFamily::kIPv6, RangeAddress{0xffff} << 32, (RangeAddress{0xffff} << 32) | 0xffffffffU,
     RangeRefusal::kReserved},
    {RangeFamily::kIPv6, kIPv6Multicast, ~RangeAddress{0}, RangeRefusal::kMulticast},
};

RangeRefusal ForbiddenTouched(const AddressBlock& block) {
  for (const ForbiddenBlock& forbidden : kForbidden) {
    if (forbidden.family == block.family && block.first <= forbidden.last &&
        forbidden.first <= block.last) {
      return forbidden.refusal;
    }
  }
  return RangeRefusal::kNone;
}

std::optional<RangeAddress> ParseIPv6(std::string_view text) {
  // inet_pton wants a terminated text; an IPv6 text is at most 45 characters.
  if (text.empty() || text.size() > 45 || text.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  std::array<char, 46> buffer{};
  std::copy(text.begin(), text.end(), buffer.begin());
  std::array<std::uint8_t, 16> bytes{};
  if (inet_pton(AF_INET6, buffer.data(), bytes.data()) != 1) return std::nullopt;
  RangeAddress value = 0;
  for (std::uint8_t byte : bytes) value = (value << 8) | byte;
  return value;
}

// The family a text's address is written in: IPv6 texts hold a colon.
RangeFamily FamilyOfText(std::string_view text) {
  return text.find(':') != std::string_view::npos ? RangeFamily::kIPv6 : RangeFamily::kIPv4;
}

RangeParse Refused(RangeRefusal refusal) { return RangeParse{std::nullopt, refusal}; }

RangeParse Checked(AddressBlock block) {
  if (block.first > block.last) return Refused(RangeRefusal::kFromAboveTo);
  if (const RangeRefusal refusal = ForbiddenTouched(block); refusal != RangeRefusal::kNone) {
    return Refused(refusal);
  }
  if (AddressCount(block) > kMaxRangeAddresses) return Refused(RangeRefusal::kTooManyAddresses);
  return RangeParse{block, RangeRefusal::kNone};
}

RangeParse ParsePrefixRange(std::string_view address, std::string_view prefix,
                            RangeFamily family) {
  const auto value = ParseRangeAddress(address, family);
  int length = -1;
  const auto [end, error] = std::from_chars(prefix.data(), prefix.data() + prefix.size(), length);
  const int bits = BitsOf(family);
  if (!value || prefix.empty() || prefix.size() > 3 || error != std::errc() ||
      end != prefix.data() + prefix.size() || length < 0 || length > bits) {
    return Refused(RangeRefusal::kMalformed);
  }
  const int minimum = family == RangeFamily::kIPv4 ? kMinIPv4Prefix : kMinIPv6Prefix;
  if (length < minimum) {
    return Refused(family == RangeFamily::kIPv4 ? RangeRefusal::kPrefixTooShort
                                                : RangeRefusal::kTooManyAddresses);
  }
  const RangeAddress hostMask = Ones(bits - length);
  return Checked(AddressBlock{family, *value & ~hostMask, *value | hostMask, true});
}

}  // namespace

std::uint64_t AddressCount(const AddressBlock& block) {
  if (block.last < block.first) return 0;
  const RangeAddress span = block.last - block.first;
  // Anything beyond the cap counts as "more than the cap".
  if (span >= kMaxRangeAddresses) return kMaxRangeAddresses + 1;
  return static_cast<std::uint64_t>(span) + 1;
}

std::optional<RangeAddress> ParseRangeAddress(std::string_view text, RangeFamily family) {
  if (family == RangeFamily::kIPv6) return ParseIPv6(text);
  const std::optional<IPv4Octets> octets = ParseIPv4Octets(text);
  if (!octets) return std::nullopt;
  return V4((*octets)[0], (*octets)[1], (*octets)[2], (*octets)[3]);
}

RangeParse ParseSearchRange(std::string_view text, std::optional<RangeFamily> family) {
  const RangeFamily written = FamilyOfText(text);
  if (family && *family != written) return Refused(RangeRefusal::kWrongFamily);
  if (const std::size_t slash = text.find('/'); slash != std::string_view::npos) {
    return ParsePrefixRange(text.substr(0, slash), text.substr(slash + 1), written);
  }
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) return Refused(RangeRefusal::kMalformed);
  const std::string_view fromText = text.substr(0, dash);
  const std::string_view toText = text.substr(dash + 1);
  if (FamilyOfText(toText) != written) return Refused(RangeRefusal::kMalformed);
  const auto from = ParseRangeAddress(fromText, written);
  const auto to = ParseRangeAddress(toText, written);
  if (!from || !to) return Refused(RangeRefusal::kMalformed);
  return Checked(AddressBlock{written, *from, *to, false});
}

RangeListParse ParseSearchRanges(const std::vector<std::string>& texts,
                                 std::optional<RangeFamily> family) {
  RangeListParse result;
  std::uint64_t total = 0;
  for (const std::string& text : texts) {
    const RangeParse parse = ParseSearchRange(text, family);
    if (!parse.block) return RangeListParse{{}, parse.refusal, text};
    total += AddressCount(*parse.block);
    result.blocks.push_back(*parse.block);
  }
  if (total > kMaxRangeAddresses) return RangeListParse{{}, RangeRefusal::kTooManyAddresses, ""};
  return result;
}

RangeListParse ParseSearchRangeList(std::string_view list) {
  return ParseSearchRanges(SplitRangeList(list));
}

std::vector<std::string> SplitRangeList(std::string_view list) {
  std::vector<std::string> texts;
  constexpr std::string_view kSeparators = ", \t\r\n";
  std::size_t position = 0;
  while (position < list.size()) {
    const std::size_t start = list.find_first_not_of(kSeparators, position);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(list.find_first_of(kSeparators, start), list.size());
    texts.emplace_back(list.substr(start, end - start));
    position = end;
  }
  return texts;
}

std::vector<std::uint8_t> RangeAddressBytes(RangeFamily family, RangeAddress address) {
  const int count = BitsOf(family) / 8;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
  for (int i = count - 1; i >= 0; --i) {
    bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(address & 0xff);
    address >>= 8;
  }
  return bytes;
}

std::string RangeAddressText(RangeFamily family, RangeAddress address) {
  const std::vector<std::uint8_t> bytes = RangeAddressBytes(family, address);
  std::array<char, INET6_ADDRSTRLEN> text{};
  const int af = family == RangeFamily::kIPv4 ? AF_INET : AF_INET6;
  if (inet_ntop(af, bytes.data(), text.data(), text.size()) == nullptr) return {};
  return text.data();
}

bool InAnyBlock(const std::vector<AddressBlock>& blocks, RangeFamily family,
                RangeAddress address) {
  return std::any_of(blocks.begin(), blocks.end(), [&](const AddressBlock& block) {
    return block.family == family && block.first <= address && address <= block.last;
  });
}

}  // namespace ps
