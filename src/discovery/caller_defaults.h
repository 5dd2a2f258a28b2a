// The caller defaults of the family filter: for each caller code, the ModelCode and the
// family flags a discovery starts with. The discovery state applies them at start; the
// Discovery Settings hand-off applies them again, with a ModelCode of its own for some
// callers, until the user has confirmed a choice.
#pragma once

#include <optional>

#include "discovery/search_settings.h"

namespace ps {

struct CallerDefaults {
  int ModelCode = 0;
  FamilyFlags Families;  // QV7720, QV7730 and XR2 are 0 for every caller
};

// The caller code's defaults; a code the table does not list gets ModelCode 5 and no family.
const CallerDefaults& CallerDefaultsOf(int nCallerCode);

// Sets ModelCode and all seventeen family flags from the caller code's defaults; every flag
// the defaults do not set is cleared. nModelCode, when given, is taken instead of the
// defaults' ModelCode.
void ApplyCallerDefaults(SearchSettings& settings, int nCallerCode,
                         std::optional<int> nModelCode = std::nullopt);

}  // namespace ps
