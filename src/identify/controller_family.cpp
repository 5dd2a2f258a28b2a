// The names of the controller families and models (the family table of controller_family.h).
#include "identify/controller_family.h"

namespace ps {

std::string_view FamilyName(ControllerFamily family) { return FamilyRowOf(family).name; }

}  // namespace ps
