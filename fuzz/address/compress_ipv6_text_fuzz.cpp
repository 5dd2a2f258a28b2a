// Fuzzes the compression to the short form: no access outside the input or the 40-byte
// output, an untouched output on rejection, and for a full form a short form that expands
// back to it.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "address/ipv6_text.h"
#include "fuzz_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
  using namespace ps;
  using namespace ps::fuzz;
  ExactText input(pData, nSize);
  std::string shortForm;
  const bool bCompressed = Convert(CompressIPv6Text, input.Data(), &shortForm);

  // What the compression looks at: the input cut to its first word, when it is short enough.
  const std::size_t nInput = strnlen(input.Data(), kIPv6CompressMaxInput + 1);
  if (nInput > kIPv6CompressMaxInput) {
    Require(!bCompressed);
    return 0;
  }
  std::string word(input.Data(), nInput);
  const std::size_t nStart = word.find_first_not_of(' ');
  word = nStart == std::string::npos ? std::string() : word.substr(nStart);
  word = word.substr(0, word.find(' '));
  Require(bCompressed == (word.size() == kIPv6FullFormLength));
  if (!IsFullForm(word)) return 0;

  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  ExactText shortText(shortForm);
  std::string full;
  Require(Convert(ExpandIPv6Text, shortText.Data(), &full));
  Require(full == word);
  return 0;
}
