// Sets the search settings' family flags for a test: only the families given, or all.
#pragma once

#include <cstddef>
#include <initializer_list>

#include "discovery/search_settings.h"

namespace ps::test {

inline void SelectOnly(FamilyFlags& flags, std::initializer_list<ControllerFamily> families) {
  for (std::size_t i = 0; i < kControllerFamilyCount; ++i) {
    flags.FlagOf(static_cast<ControllerFamily>(i)) = 0;
  }
  for (ControllerFamily family : families) flags.FlagOf(family) = 1;
}

inline void SelectAllFamilies(FamilyFlags& flags) {
  for (std::size_t i = 0; i < kControllerFamilyCount; ++i) {
    flags.FlagOf(static_cast<ControllerFamily>(i)) = 1;
  }
}

}  // namespace ps::test
