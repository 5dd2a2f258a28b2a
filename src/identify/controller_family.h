// The controller families of the printer family and the PC-based controller models, as the
// device identification, the installer report and the family selection name them.
#pragma once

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

// "Alder", "Birch", ..., "QV7720", "QV7730", "XR2".
std::string_view FamilyName(ControllerFamily family);

}  // namespace ps
