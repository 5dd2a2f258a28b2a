// Sets the search settings' family flags for a test: only the families given, or all; and
// changes a discovery state's settings in place.
#pragma once

#include <initializer_list>

#include "discovery/discovery_state.h"
#include "discovery/search_settings.h"

namespace ps::test {

inline void SelectOnly(FamilyFlags& flags, std::initializer_list<ControllerFamily> families) {
  for (const FamilyTableRow& row : kFamilyTable) flags.FlagOf(row.family) = 0;
  for (ControllerFamily family : families) flags.FlagOf(family) = 1;
}

inline void SelectAllFamilies(FamilyFlags& flags) {
  for (const FamilyTableRow& row : kFamilyTable) flags.FlagOf(row.family) = 1;
}

// The state's settings changed by `change` (a copy changed and set back).
template <typename Change>
void ChangeSettings(DiscoveryState& state, Change change) {
  SearchSettings settings = state.Settings();
  change(settings);
  state.SetSettings(settings);
}

inline void SelectOnly(DiscoveryState& state, std::initializer_list<ControllerFamily> families) {
  ChangeSettings(state, [&](SearchSettings& s) { SelectOnly(s, families); });
}

inline void SelectAllFamilies(DiscoveryState& state) {
  ChangeSettings(state, [](SearchSettings& s) { SelectAllFamilies(s); });
}

}  // namespace ps::test
