// Fuzzes the port number read from a device's answer: no access outside the input, and a port
// is kept only as 1 to 5 decimal digits of a value from 1 to 65535 that reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "address/port_number.h"
#include "fuzz_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
  using namespace ps;
  using namespace ps::fuzz;
  ExactText input(pData, nSize);
  const std::string_view text(input.Data(), nSize);
  const std::string kept = PortNumberText(text);
  Require(kept.empty() == !ParsePortNumber(text).has_value());
  if (kept.empty()) return 0;
  Require(kept.size() <= 5 && kept.find_first_not_of("0123456789") == std::string::npos);
  Require(kept.front() != '0');
  const unsigned long value = std::stoul(kept);
  Require(value >= 1 && value <= 65535);
  Require(ParsePortNumber(kept) == value);
  Require(text.find(kept) != std::string_view::npos);  // taken from the answer, not made up
  return 0;
}
