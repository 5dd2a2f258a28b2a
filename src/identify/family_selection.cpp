// Family selections of a fixed set of families.
#include "identify/family_selection.h"

#include <bitset>

namespace ps {

// One bit per family, indexed by its enumerator, so a family named twice counts once. The
// predicate keeps its own copy of the bits and does not need the list afterwards.
FamilySelection FamilySelection::Of(std::initializer_list<ControllerFamily> families) {
  std::bitset<kControllerFamilyCount> selected;
  for (ControllerFamily family : families) selected.set(static_cast<std::size_t>(family));
  return FamilySelection([selected](ControllerFamily family) {
    return selected.test(static_cast<std::size_t>(family));
  });
}

FamilySelection FamilySelection::All() {
  return FamilySelection([](ControllerFamily) { return true; });
}

}  // namespace ps
