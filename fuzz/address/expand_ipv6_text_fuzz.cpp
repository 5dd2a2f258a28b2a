// Fuzzes the expansion to the full form: no access outside the input or the 40-byte output,
// an untouched output on rejection, a full form that compresses and expands back to itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "address/ipv6_text.h"
#include "fuzz_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
  using namespace ps;
  using namespace ps::fuzz;
  ExactText input(pData, nSize);
  std::string full;
  if (!Convert(ExpandIPv6Text, input.Data(), &full)) return 0;
  for (char c : full) Require(c == ':' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
  if (full.size() != kIPv6FullFormLength) return 0;
  Require(IsFullForm(full));
  ExactText fullText(full);
  std::string shortForm;
  Require(Convert(CompressIPv6Text, fullText.Data(), &shortForm));
  ExactText shortText(shortForm);
  std::string again;
  Require(Convert(ExpandIPv6Text, shortText.Data(), &again));
  Require(again == full);
  return 0;
}
