// Fuzzes the compression of an address that may carry its interface scope: no access outside
// the input or the exactly sized output, an untouched output on rejection, an accepted text
// whose address part has the full form's length and whose scope is kept unchanged, and for a
// real full form a short form that expands back to it.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "address/ipv6_text.h"
#include "fuzz_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
  using namespace ps;
  using namespace ps::fuzz;
  ExactText input(pData, nSize);
  auto pOutput = std::make_unique<char[]>(kIPv6ScopedOutputSize);
  std::fill_n(pOutput.get(), kIPv6ScopedOutputSize, '#');
  const int nResult = CompressIPv6TextKeepingScope(input.Data(), pOutput.get());
  Require(nResult == 0 || nResult == 1);
  if (nResult == 0) {
    Require(std::all_of(pOutput.get(), pOutput.get() + kIPv6ScopedOutputSize,
                        [](char c) { return c == '#'; }));
    return 0;
  }
  const std::size_t nLength = strnlen(pOutput.get(), kIPv6ScopedOutputSize);
  Require(nLength < kIPv6ScopedOutputSize);
  const std::string output(pOutput.get(), nLength);

  // What was accepted: the input's first word, a full form and, after a "%", a short scope.
  std::string word(input.Data(), strnlen(input.Data(), kIPv6ScopedMaxInput + 1));
  Require(word.size() <= kIPv6ScopedMaxInput);
  const std::size_t nStart = word.find_first_not_of(' ');
  Require(nStart != std::string::npos);
  word = word.substr(nStart);
  word = word.substr(0, word.find(' '));
  const std::size_t nPercent = word.find('%');
  std::string address = word.substr(0, nPercent);
  Require(address.size() == kIPv6FullFormLength);

  const std::size_t nOutputPercent = output.find('%');
  Require((nPercent == std::string::npos) == (nOutputPercent == std::string::npos));
  if (nPercent != std::string::npos) {
    const std::string scope = word.substr(nPercent + 1);
    Require(!scope.empty() && scope.size() <= kIPv6ScopeMaxLength);
    Require(output.substr(nOutputPercent + 1) == scope);
  }
  // Like CompressIPv6Text, only the length of the address part is checked; only a real full
  // form expands back.
  if (!IsFullForm(address)) return 0;
  ExactText shortText(output.substr(0, nOutputPercent));
  std::string full;
  Require(Convert(ExpandIPv6Text, shortText.Data(), &full));
  for (char& c : address) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  Require(full == address);
  return 0;
}
