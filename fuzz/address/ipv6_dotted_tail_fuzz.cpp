// Fuzzes the texts with a dotted IPv4 tail and the zone split: the expansion gives lower-case
// hexadecimal groups only; an accepted text is at most 45 characters without a space, and
// when it expands its full form holds the same 16 bytes as the C library reads from the text;
// an accepted text without a tail always expands; the zone split gives the text back.
#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "address/ipv6_dotted_tail.h"
#include "address/ipv6_zone.h"
#include "fuzz_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
  using namespace ps;
  using namespace ps::fuzz;
  ExactText input(pData, nSize);
  const std::string text(input.Data());

  const std::optional<std::string> full = FullIPv6FormOf(text);
  if (full) {
    Require(full->size() <= kIPv6FullFormLength);
    Require(full->find_first_not_of("0123456789abcdef:") == std::string::npos);
    if (IsLinkLocalIPv6FullForm(*full)) Require(full->starts_with("fe"));
  }

  const bool bValid = IsValidIPv6TextWithDottedFullForm(text);
  if (bValid) {
    Require(!text.empty() && text.size() <= kIPv6DottedFullFormLength &&
            text.find(' ') == std::string::npos);
    if (text.find('.') == std::string::npos) Require(full && IsFullForm(*full));
    in6_addr parsed{};
    in6_addr expanded{};
    if (full && IsFullForm(*full) && inet_pton(AF_INET6, text.c_str(), &parsed) == 1) {
      Require(inet_pton(AF_INET6, full->c_str(), &expanded) == 1);
      Require(std::memcmp(&parsed, &expanded, sizeof parsed) == 0);
    }
  }

  const IPv6ZoneSplit split = SplitIPv6Zone(text);
  const std::string joined =
      std::string(split.address) + (split.zone ? "%" + std::string(*split.zone) : "");
  Require(joined == text);
  Require(split.address.find('%') == std::string::npos);
  return 0;
}
