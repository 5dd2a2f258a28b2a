// Fuzzes the dotted-decimal IPv4 reading of stored range bounds: no access outside the input,
// agreement with the C library's parser (same acceptance, same four bytes), and a printable
// text that reads back as the same address.
#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "address/ipv4_address.h"
#include "fuzz_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
  using namespace ps;
  using namespace ps::fuzz;
  ExactText input(pData, nSize);
  const std::string_view text(input.Data(), nSize);
  const std::optional<IPv4Octets> octets = ParseIPv4Octets(text);

  // The C library sees the text up to its first NUL; a text with a NUL in it is no address.
  const bool bHasNul = std::strlen(input.Data()) != nSize;
  in_addr parsed{};
  const bool bLibrary = !bHasNul && inet_pton(AF_INET, input.Data(), &parsed) == 1;
  Require(octets.has_value() == bLibrary);
  if (!octets) return 0;
  Require(std::memcmp(octets->data(), &parsed, sizeof parsed) == 0);

  const IPv4Address address(*octets);
  Require(address.PrintableText() == text);  // only the one canonical text is accepted
  Require(IPv4Address::FromText(address.PrintableText()) == address);
  return 0;
}
