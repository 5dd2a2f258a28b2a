// The installer's family table per caller code, and its family tests over the rows of the
// classification table that the installer uses.
#include "identify/installer_families.h"

#include "identify/controller_classification.h"

namespace ps {
namespace {

using enum ControllerFamily;

// Answers which controller families an installer caller code reports and whether a device's
// sysObjectID belongs to one of them. Each table row pairs a code with a span over one of the
// constexpr arrays below; these have static storage, so a returned span stays valid for the whole
// run. IsReportedForCaller gets the span from InstallerFamiliesOf and puts its families to
// IsInstallerFamily one by one until one matches.
struct CallerFamilies {
  int callerCode;
  std::span<const ControllerFamily> families;
};

constexpr ControllerFamily k4[] = {Elm};
constexpr ControllerFamily k5[] = {Alder};
constexpr ControllerFamily k12[] = {Dogwood};
constexpr ControllerFamily k19[] = {Cedar};
constexpr ControllerFamily k28[] = {Birch};
constexpr ControllerFamily k47[] = {Larch};
constexpr ControllerFamily k88[] = {Hazel};
constexpr ControllerFamily k89[] = {Juniper};
constexpr ControllerFamily k91[] = {Hazel, Juniper};
constexpr ControllerFamily k92[] = {Birch, Hazel, Juniper};
constexpr ControllerFamily k93[] = {Cedar, Birch, Hazel, Juniper};
constexpr ControllerFamily k94[] = {Alder, Elm, Dogwood, Cedar, Birch, Hazel, Juniper};
constexpr ControllerFamily k96[] = {Maple};
constexpr ControllerFamily k100[] = {Birch, Hazel, Maple};
constexpr ControllerFamily k101[] = {Birch, Hazel, Juniper, Maple};
constexpr ControllerFamily k102[] = {Cedar, Birch, Hazel, Juniper, Maple};
constexpr ControllerFamily k103[] = {Alder, Elm, Dogwood, Cedar, Birch, Hazel, Juniper, Maple};
constexpr ControllerFamily k124[] = {Hazel, Pine};
constexpr ControllerFamily k125[] = {Juniper, Rowan};
constexpr ControllerFamily k126[] = {Cedar, Oak};
constexpr ControllerFamily k127[] = {Cedar, Birch, Hazel, Juniper, Maple, Oak, Pine, Rowan};
constexpr ControllerFamily k128[] = {Cedar, Hazel, Juniper, Oak, Pine, Rowan};
constexpr ControllerFamily k137[] = {Spruce};
constexpr ControllerFamily k138[] = {Willow};
constexpr ControllerFamily k139[] = {Spruce, Willow};
constexpr ControllerFamily k140[] = {Spruce};
constexpr ControllerFamily k142[] = {Maple, Spruce, Willow};

// A new code needs both an array above and a row here, since an array without a row is never
// found. Keep codes unique: the lookup stops at the first row that matches.
constexpr CallerFamilies kCallerFamilies[] = {
    {4, k4},     {5, k5},     {12, k12},   {19, k19},   {28, k28},   {47, k47},   {88, k88},
    {89, k89},   {91, k91},   {92, k92},   {93, k93},   {94, k94},   {96, k96},   {100, k100},
    {101, k101}, {102, k102}, {103, k103}, {124, k124}, {125, k125}, {126, k126}, {127, k127},
    {128, k128}, {137, k137}, {138, k138}, {139, k139}, {140, k140}, {142, k142},
};

}  // namespace

// Scans the rows in order: 126 gives {Cedar, Oak}, while 6 has no row and gives an empty span.
std::span<const ControllerFamily> InstallerFamiliesOf(int callerCode) {
  for (const CallerFamilies& entry : kCallerFamilies) {
    if (entry.callerCode == callerCode) return entry.families;
  }
  return {};
}

bool IsInstallerFamily(ControllerFamily family, std::string_view sysObjectId) {
  return MatchesInstallerRow(family, sysObjectId);
}

// For an unlisted code the span is empty, the loop body never runs and the device is not reported.
bool IsReportedForCaller(int callerCode, std::string_view sysObjectId) {
  for (ControllerFamily family : InstallerFamiliesOf(callerCode)) {
    if (IsInstallerFamily(family, sysObjectId)) return true;
  }
  return false;
}

}  // namespace ps
