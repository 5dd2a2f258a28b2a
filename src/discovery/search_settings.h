// SearchSettings: what a discovery run searches for. The transports to use, whether the IPv4
// search covers the local subnet or a stored range, the range bounds, and the family filter
// that identification applies to the devices it finds. DiscoveryState derives from it, so the
// discovery dialog has these members under the same names; the Discovery Settings dialog
// works on a copy and hands the edited values back.
//
// The values are set at start by DiscoveryState::LoadSearchSettings (the transport
// availability, a few stored settings and the caller defaults of caller_defaults.h) and
// written back by DiscoveryState::SaveSearchSettings (search_settings.cpp). The family flags
// and ModelCode are never stored.
#pragma once

#include <iterator>
#include <string>

#include "address/ipv4_address.h"
#include "identify/controller_family.h"

namespace ps {

// One 0/1 flag per PC-based controller model and per controller family, in the order in
// which the Discovery Settings dialog takes them.
struct FamilyFlags {
  int QV7720 = 0;
  int QV7730 = 0;
  int XR2 = 0;
  int Alder = 0;
  int Elm = 0;
  int Dogwood = 0;
  int Cedar = 0;
  int Birch = 0;
  int Hazel = 0;
  int Juniper = 0;
  int Larch = 0;
  int Maple = 0;
  int Oak = 0;
  int Pine = 0;
  int Rowan = 0;
  int Spruce = 0;
  int Willow = 0;

  // The flag of a family or model (the same member as its name).
  constexpr int& FlagOf(ControllerFamily family);
  constexpr int FlagOf(ControllerFamily family) const;

  // True when a family without a model code bit (the thirteen from Elm to Willow, whose
  // own flags the entry check reads) is set.
  bool AnyFamilyWithoutModelCode() const;

  bool operator==(const FamilyFlags&) const = default;
};

// Which member holds the flag of each family and model: the one place besides the member
// list above that names them.
struct FamilyFlagMember {
  ControllerFamily family;
  int FamilyFlags::*flag;
};
inline constexpr FamilyFlagMember kFamilyFlagMembers[] = {
    {ControllerFamily::QV7720, &FamilyFlags::QV7720},
    {ControllerFamily::QV7730, &FamilyFlags::QV7730},
    {ControllerFamily::XR2, &FamilyFlags::XR2},
    {ControllerFamily::Alder, &FamilyFlags::Alder},
    {ControllerFamily::Elm, &FamilyFlags::Elm},
    {ControllerFamily::Dogwood, &FamilyFlags::Dogwood},
    {ControllerFamily::Cedar, &FamilyFlags::Cedar},
    {ControllerFamily::Birch, &FamilyFlags::Birch},
    {ControllerFamily::Hazel, &FamilyFlags::Hazel},
    {ControllerFamily::Juniper, &FamilyFlags::Juniper},
    {ControllerFamily::Larch, &FamilyFlags::Larch},
    {ControllerFamily::Maple, &FamilyFlags::Maple},
    {ControllerFamily::Oak, &FamilyFlags::Oak},
    {ControllerFamily::Pine, &FamilyFlags::Pine},
    {ControllerFamily::Rowan, &FamilyFlags::Rowan},
    {ControllerFamily::Spruce, &FamilyFlags::Spruce},
    {ControllerFamily::Willow, &FamilyFlags::Willow},
};
static_assert(std::size(kFamilyFlagMembers) == kControllerFamilyCount);

constexpr int FamilyFlags::*FlagMemberOf(ControllerFamily family) {
  for (const FamilyFlagMember& member : kFamilyFlagMembers) {
    if (member.family == family) return member.flag;
  }
  return nullptr;  // not reached: every family has a row
}

constexpr int& FamilyFlags::FlagOf(ControllerFamily family) { return this->*FlagMemberOf(family); }
constexpr int FamilyFlags::FlagOf(ControllerFamily family) const {
  return this->*FlagMemberOf(family);
}

struct SearchSettings : FamilyFlags {
  // Search switches (0/1).
  int TcpIpSearch = 0;
  int IpxSearch = 0;
  int IPv4Search = 0;
  int IPv6Search = 0;
  int UseSubnet = 1;  // 1: the IPv4 range is the local subnet's

  // The IPv4 range, both bounds inclusive; no address until loaded.
  IPv4Address RangeFrom;
  IPv4Address RangeTo;
  // The IPv6 range as the user typed it (short or full form, or empty).
  std::string IPv6RangeFrom;
  std::string IPv6RangeTo;

  // The family filter's code for the PC-based models and Alder: 0 for none, 5 for Alder
  // alone (the caller defaults give 0 or 5; the Discovery Settings dialog derives others).
  int ModelCode = 0;

  bool operator==(const SearchSettings&) const = default;
};

}  // namespace ps
