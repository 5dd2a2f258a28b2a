// The pieces of a search plan taken from the search settings (PlanSearch puts them together,
// search_plan.h): the family filter of its entry check, the range its answers are kept by,
// and the families its identification keeps.
#pragma once

#include <string>
#include <vector>

#include "discovery/answer_filter.h"
#include "discovery/search_plan.h"
#include "discovery/search_settings.h"
#include "identify/family_selection.h"

namespace ps {

// ModelCode, and whether any family flag without a model code bit is set.
SearchFamilyFilter SearchFamilyFilterOf(const FamilyFlags& flags, int nModelCode);

// The range of the settings: IPv4 answers kept when IsAtOrAbove(answer, RangeFrom) and
// IsAtOrBelow(answer, RangeTo) both give 1 (a text that is no dotted address is not kept);
// IPv6 answers by UseSubnet and the IPv6 range texts.
AnswerRange AnswerRangeOf(const SearchSettings& settings);
// The same over a list of IPv4 ranges: an IPv4 answer is kept when it lies in any of them.
AnswerRange AnswerRangeOf(int useSubnet, const std::string& ipv6From, const std::string& ipv6To,
                          const std::vector<IPv4Span>& ipv4Ranges);

// The families whose flags are set now: a copy of the flags, so that a change to the
// settings while a run goes on does not change the run.
FamilySelection SelectedFamiliesOf(const FamilyFlags& flags);

}  // namespace ps
