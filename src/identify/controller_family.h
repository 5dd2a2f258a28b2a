// The controller families of the printer family and the PC-based controller models, and the
// one family table that says what the rest of the library needs to know of each. Code that
// goes over the families goes over kFamilyTable; a family's name stands only here, in the
// tables per caller code, in the classification and in the type that declares the search
// settings' flags (discovery/search_settings.h).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace ps {

enum class ControllerFamily {
  Alder,
  Birch,
  Cedar,
  Dogwood,
  Elm,
  Hazel,
  Juniper,
  Larch,
  Maple,
  Oak,
  Pine,
  Rowan,
  Spruce,
  Willow,
  // PC-based controllers, recognised through a Windows or net-snmp agent.
  QV7720,
  QV7730,
  XR2,
};

inline constexpr std::size_t kControllerFamilyCount = 17;

struct FamilyTableRow {
  ControllerFamily family;
  std::string_view name;
  // A PC-based controller model, recognised through a Windows or net-snmp agent.
  bool pcBasedModel;
  // Its bit in the index of the search settings' model code (-1: it has none; the family
  // filter's entry check then looks at its own flag).
  int modelCodeBit;
};

// Every family and model, in the order of ControllerFamily.
inline constexpr std::array<FamilyTableRow, kControllerFamilyCount> kFamilyTable = {{
    {ControllerFamily::Alder, "Alder", false, 3},
    {ControllerFamily::Birch, "Birch", false, -1},
    {ControllerFamily::Cedar, "Cedar", false, -1},
    {ControllerFamily::Dogwood, "Dogwood", false, -1},
    {ControllerFamily::Elm, "Elm", false, -1},
    {ControllerFamily::Hazel, "Hazel", false, -1},
    {ControllerFamily::Juniper, "Juniper", false, -1},
    {ControllerFamily::Larch, "Larch", false, -1},
    {ControllerFamily::Maple, "Maple", false, -1},
    {ControllerFamily::Oak, "Oak", false, -1},
    {ControllerFamily::Pine, "Pine", false, -1},
    {ControllerFamily::Rowan, "Rowan", false, -1},
    {ControllerFamily::Spruce, "Spruce", false, -1},
    {ControllerFamily::Willow, "Willow", false, -1},
    {ControllerFamily::QV7720, "QV7720", true, 0},
    {ControllerFamily::QV7730, "QV7730", true, 1},
    {ControllerFamily::XR2, "XR2", true, 2},
}};

constexpr bool FamilyTableFollowsTheEnum() {
  for (std::size_t i = 0; i < kFamilyTable.size(); ++i) {
    if (static_cast<std::size_t>(kFamilyTable[i].family) != i) return false;
  }
  return true;
}
static_assert(FamilyTableFollowsTheEnum());

constexpr const FamilyTableRow& FamilyRowOf(ControllerFamily family) {
  return kFamilyTable[static_cast<std::size_t>(family)];
}

// "Alder", "Birch", ..., "QV7720", "QV7730", "XR2".
std::string_view FamilyName(ControllerFamily family);

}  // namespace ps
