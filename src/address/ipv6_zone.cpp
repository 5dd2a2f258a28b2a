// The zone of an IPv6 text and the link-local test.
#include "address/ipv6_zone.h"

#include <charconv>

#include "address/ipv6_text.h"

namespace ps {

// Only the first "%" cuts, so a later one stays in the zone. The views are valid only as long as
// the caller's text.
IPv6ZoneSplit SplitIPv6Zone(std::string_view text) {
  const std::size_t percent = text.find('%');
  if (percent == std::string_view::npos) return {text, std::nullopt};
  return {text.substr(0, percent), text.substr(percent + 1)};
}

bool IsLinkLocalIPv6FullForm(std::string_view fullForm) {
  constexpr unsigned kLinkLocalMask = 0xffc0;
  constexpr unsigned kLinkLocalPrefix = 0xfe80;
  // The length test must come first, as it makes the reads of the first five characters valid.
  if (fullForm.size() != kIPv6FullFormLength || fullForm[4] != ':') return false;
  unsigned group = 0;
  const auto [end, error] = std::from_chars(fullForm.data(), fullForm.data() + 4, group, 16);
  // from_chars stops quietly at a non-hexadecimal character, so the end is compared too. febf
  // masked gives fe80 and passes; fec0 stays fec0 and fails.
  return error == std::errc() && end == fullForm.data() + 4 &&
         (group & kLinkLocalMask) == kLinkLocalPrefix;
}

}  // namespace ps
