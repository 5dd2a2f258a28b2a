// The caller-default table. Each row names the families that are on; every other flag is 0,
// and the PC-based models QV7720, QV7730 and XR2 are never on by default. Codes 137 and 140
// share their defaults and have a row each.
#include "discovery/caller_defaults.h"

#include <array>

namespace ps {
namespace {

// Maps a caller code to the model code and family flags a search starts with. CallerDefaultsOf
// looks the code up in a constant table and falls back to a shared default, and
// ApplyCallerDefaults writes the result into the search settings. The table is checked at compile
// time and never changes at run time.
struct CallerDefaultsRow {
  int nCallerCode;
  CallerDefaults defaults;
};

// clang-format off
constexpr std::array kCallerDefaults = {
    CallerDefaultsRow{4,   {0, {.Elm = 1}}},
    CallerDefaultsRow{5,   {5, {.Alder = 1}}},
    CallerDefaultsRow{12,  {0, {.Dogwood = 1}}},
    CallerDefaultsRow{19,  {0, {.Cedar = 1}}},
    CallerDefaultsRow{21,  {5, {.Alder = 1, .Elm = 1, .Dogwood = 1}}},
    CallerDefaultsRow{23,  {5, {.Alder = 1, .Elm = 1, .Dogwood = 1, .Cedar = 1}}},
    CallerDefaultsRow{28,  {0, {.Birch = 1}}},
    CallerDefaultsRow{31,  {5, {.Alder = 1, .Elm = 1, .Dogwood = 1, .Cedar = 1, .Birch = 1}}},
    CallerDefaultsRow{47,  {5, {.Larch = 1}}},
    CallerDefaultsRow{88,  {5, {.Hazel = 1}}},
    CallerDefaultsRow{89,  {5, {.Juniper = 1}}},
    CallerDefaultsRow{91,  {5, {.Hazel = 1, .Juniper = 1}}},
    CallerDefaultsRow{92,  {5, {.Birch = 1, .Hazel = 1, .Juniper = 1}}},
    CallerDefaultsRow{93,  {5, {.Cedar = 1, .Birch = 1, .Hazel = 1, .Juniper = 1}}},
    CallerDefaultsRow{94,  {5, {.Alder = 1, .Elm = 1, .Dogwood = 1, .Cedar = 1, .Birch = 1,
                                .Hazel = 1, .Juniper = 1}}},
    CallerDefaultsRow{96,  {5, {.Maple = 1}}},
    CallerDefaultsRow{100, {5, {.Birch = 1, .Hazel = 1, .Maple = 1}}},
    CallerDefaultsRow{101, {5, {.Birch = 1, .Hazel = 1, .Juniper = 1, .Maple = 1}}},
    CallerDefaultsRow{102, {5, {.Cedar = 1, .Birch = 1, .Hazel = 1, .Juniper = 1, .Maple = 1}}},
    CallerDefaultsRow{103, {5, {.Alder = 1, .Elm = 1, .Dogwood = 1, .Cedar = 1, .Birch = 1,
                                .Hazel = 1, .Juniper = 1, .Maple = 1}}},
    CallerDefaultsRow{124, {5, {.Hazel = 1, .Pine = 1}}},
    CallerDefaultsRow{125, {5, {.Juniper = 1, .Rowan = 1}}},
    CallerDefaultsRow{126, {0, {.Cedar = 1, .Oak = 1}}},
    CallerDefaultsRow{127, {5, {.Cedar = 1, .Birch = 1, .Hazel = 1, .Juniper = 1, .Maple = 1,
                                .Oak = 1, .Pine = 1, .Rowan = 1}}},
    CallerDefaultsRow{128, {5, {.Cedar = 1, .Hazel = 1, .Juniper = 1, .Oak = 1, .Pine = 1,
                                .Rowan = 1}}},
    CallerDefaultsRow{137, {5, {.Spruce = 1}}},
    CallerDefaultsRow{140, {5, {.Spruce = 1}}},
    CallerDefaultsRow{138, {5, {.Willow = 1}}},
    CallerDefaultsRow{139, {5, {.Spruce = 1, .Willow = 1}}},
    CallerDefaultsRow{142, {5, {.Maple = 1, .Spruce = 1, .Willow = 1}}},
};
// clang-format on

constexpr CallerDefaults kOtherCallerDefaults{5, {}};

constexpr bool NoRowSetsAModel() {
  for (const CallerDefaultsRow& row : kCallerDefaults) {
    for (const FamilyTableRow& family : kFamilyTable) {
      if (family.pcBasedModel && row.defaults.Families.FlagOf(family.family) != 0) return false;
    }
  }
  return true;
}
static_assert(NoRowSetsAModel());

}  // namespace

// Scans from the top and returns the first match, so the rows need no order (140 stands before
// 138), but a second row with the same code would never be reached. Code 21 gives model code 5
// with Alder, Elm and Dogwood. The reference points to static data and stays valid.
const CallerDefaults& CallerDefaultsOf(int nCallerCode) {
  for (const CallerDefaultsRow& row : kCallerDefaults) {
    if (row.nCallerCode == nCallerCode) return row.defaults;
  }
  // A code without a row, such as 6, gets model code 5 and no family at all.
  return kOtherCallerDefaults;
}

void ApplyCallerDefaults(SearchSettings& settings, int nCallerCode, std::optional<int> nModelCode) {
  const CallerDefaults& defaults = CallerDefaultsOf(nCallerCode);
  // Assigns only the FamilyFlags part of the settings, but all of it: flags set earlier are
  // cleared unless the row turns them on. Apply the defaults before any flag chosen individually,
  // or that choice is lost.
  static_cast<FamilyFlags&>(settings) = defaults.Families;
  // A given model code wins even when it is 0, since only an absent one falls back to the row.
  // Caller 5 with 0 gives 0; caller 5 with nullopt gives 5.
  settings.ModelCode = nModelCode.value_or(defaults.ModelCode);
}

}  // namespace ps
