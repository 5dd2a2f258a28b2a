// Which answers of a discovery run are handed to the identification, with what address text,
// and the debug line the run writes for some of them.
//
// IPX answers are all kept. IPv4 answers are kept when they lie in the range RangeFrom to
// RangeTo, both inclusive (with "Search local subnet" the range is the subnet's). IPv6 answers
// are all kept with "Search local subnet", else when they lie in the range IPv6RangeFrom to
// IPv6RangeTo (ipv6_range.h).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "discovery/search_pass.h"

namespace ps {

// The IPv4 range test: true when RangeFrom <= address <= RangeTo, octet by octet from the
// first, both bounds inclusive (the discovery state's IsAtOrAbove(address, RangeFrom) and
// IsAtOrBelow(address, RangeTo)). Gets the answer's address text ("198.51.100.11").
using IPv4RangeTest = std::function<bool(const std::string& szAddress)>;

// What the answers are kept by, as the discovery state holds it.
struct AnswerRange {
  int UseSubnet = 0;
  std::string IPv6RangeFrom;  // as stored: full form, or a shorter form that is expanded
  std::string IPv6RangeTo;
  // The range test of IPv4 answers; when it is empty no IPv4 answer is kept.
  IPv4RangeTest IPv4InRange;
  // When set, IPv6 answers are kept by it instead of UseSubnet and the range texts (the
  // ranges of `printscout search --ipv6-range`).
  IPv4RangeTest IPv6InRange;
};

// True when the answer with this address text (answer_text.h) is handed over.
bool KeepsAnswer(SearchTransport transport, const std::string& szAddress, const AnswerRange& range);
// The same for an answer of the pass: a directed broadcast's answers all come from the
// network it was sent to, which the range does not name, and are all kept.
bool KeepsAnswer(const SearchPass& pass, const std::string& szAddress, const AnswerRange& range);

// The address text (answer_text.h) of a responder's printable text that the pass hands to the
// identification, or nullopt when the answer is not kept; for a kept answer of the SNMPv3
// pass over IPv4 the debug line is written first. The one step of a run per answer.
std::optional<std::string> AddressToHandOver(const SearchPass& pass, std::string_view printable,
                                             const AnswerRange& range);

// Writes the address to the debug output (OutputDebugStringA) when the pass is the SNMPv3
// pass over IPv4: the run calls it for each answer it keeps, just before handing it over.
void WriteHandOverDebugLine(const SearchPass& pass, const std::string& szAddress);

}  // namespace ps
