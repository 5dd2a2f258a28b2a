// The names of the controller families and models.
#include "identify/controller_family.h"

#include <array>

namespace ps {

std::string_view FamilyName(ControllerFamily family) {
  constexpr std::array<std::string_view, kControllerFamilyCount> kNames = {
      "Alder", "Birch", "Cedar", "Dogwood", "Elm",    "Hazel",  "Juniper", "Larch", "Maple",
      "Oak",   "Pine",  "Rowan", "Spruce",  "Willow", "QV7720", "QV7730",  "XR2"};
  return kNames[static_cast<std::size_t>(family)];
}

}  // namespace ps
