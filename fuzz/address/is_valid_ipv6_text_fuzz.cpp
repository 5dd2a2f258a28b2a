// Fuzzes the IPv6 text check: no access outside the input, and for texts without a dotted
// tail agreement with the C library's parser (apart from the colon count the check limits to
// 7) and a full form with the same 16 bytes.
#include <arpa/inet.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "address/ipv6_check.h"
#include "address/ipv6_text.h"
#include "fuzz_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
  using namespace ps;
  using namespace ps::fuzz;
  ExactText input(pData, nSize);
  const bool bValid = IsValidIPv6Text(input.Data());
  const std::string text(input.Data());
  if (bValid)
    Require(!text.empty() && text.size() <= kIPv6FullFormLength &&
            text.find(' ') == std::string::npos);
  if (text.find('.') != std::string::npos || text.size() > kIPv6FullFormLength) return 0;

  in6_addr parsed{};
  const bool bLibraryValid = inet_pton(AF_INET6, text.c_str(), &parsed) == 1;
  const auto nColons = std::count(text.begin(), text.end(), ':');
  if (bLibraryValid != bValid) Require(bLibraryValid && nColons == 8);
  if (!bValid) return 0;

  std::string full;
  Require(Convert(ExpandIPv6Text, input.Data(), &full));
  Require(IsFullForm(full));
  in6_addr expanded{};
  Require(inet_pton(AF_INET6, full.c_str(), &expanded) == 1);
  Require(std::memcmp(&parsed, &expanded, sizeof parsed) == 0);
  return 0;
}
