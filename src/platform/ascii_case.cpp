// ASCII case folding for the platform layer's case-insensitive names.
#include "platform/ascii_case.h"

#include <algorithm>

namespace ps::platform {

std::string FoldAsciiCase(std::string_view text) {
  std::string folded(text);
  std::transform(folded.begin(), folded.end(), folded.begin(), FoldAsciiChar);
  return folded;
}

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldAsciiChar(x) == FoldAsciiChar(y);
         });
}

}  // namespace ps::platform
