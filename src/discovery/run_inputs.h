// What a discovery run takes from the discovery state when it starts: the switches and
// transports its passes are planned from, the family filter of its entry check, the range its
// answers are kept by, and the families its identification keeps. The concurrent run and the
// sequential algorithm both take them from here, so that both search for the same thing.
#pragma once

#include "discovery/answer_filter.h"
#include "discovery/search_plan.h"
#include "discovery/search_settings.h"
#include "identify/family_selection.h"

namespace ps {

class DiscoveryState;

SearchSwitches SearchSwitchesOf(const DiscoveryState& state);

// ModelCode, and whether any of the thirteen family flags from Elm to Willow is set.
SearchFamilyFilter SearchFamilyFilterOf(const FamilyFlags& flags, int nModelCode);

// The entry check of a run (HasSomethingToSearch) on the state's settings and switches.
bool HasSomethingToSearch(const DiscoveryState& state);

// The range of the settings: IPv4 answers kept when IsAtOrAbove(answer, RangeFrom) and
// IsAtOrBelow(answer, RangeTo) both give 1 (a text that is no dotted address is not kept);
// IPv6 answers by UseSubnet and the IPv6 range texts.
AnswerRange AnswerRangeOf(const SearchSettings& settings);

// The families whose flags are set now: a copy of the flags, so that a change to the
// settings while a run goes on does not change the run.
FamilySelection SelectedFamiliesOf(const FamilyFlags& flags);

}  // namespace ps
