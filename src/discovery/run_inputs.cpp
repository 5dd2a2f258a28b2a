// A discovery run's inputs from the discovery state (see run_inputs.h), and the working copies
// of the IPv6 range bounds.
#include "discovery/run_inputs.h"

#include "address/ipv4_address.h"
#include "address/ipv4_range.h"
#include "address/ipv6_range.h"
#include "discovery/discovery_state.h"

namespace ps {
namespace {

// The flags the entry check looks at besides ModelCode (Alder and the PC-based models are
// covered by ModelCode).
constexpr int FamilyFlags::*kEntryCheckFlags[] = {
    &FamilyFlags::Elm,    &FamilyFlags::Dogwood, &FamilyFlags::Cedar, &FamilyFlags::Birch,
    &FamilyFlags::Hazel,  &FamilyFlags::Juniper, &FamilyFlags::Larch, &FamilyFlags::Maple,
    &FamilyFlags::Oak,    &FamilyFlags::Pine,    &FamilyFlags::Rowan, &FamilyFlags::Spruce,
    &FamilyFlags::Willow,
};

}  // namespace

// The switches are copied by value, so a plan made from them keeps the state of this moment.
// IPv4Available is not among them: on a computer with IPv6 only, TcpIpAvailable is 1 as well, and
// the IPv4 passes are then held back by IPv4Search, which LoadSearchSettings sets to 0.
SearchSwitches SearchSwitchesOf(const DiscoveryState& state) {
  SearchSwitches switches;
  switches.TcpIpAvailable = state.TcpIpAvailable;
  switches.IpxAvailable = state.IpxAvailable;
  switches.IPv6Available = state.IPv6Available;
  switches.TcpIpSearch = state.TcpIpSearch;
  switches.IpxSearch = state.IpxSearch;
  switches.IPv4Search = state.IPv4Search;
  switches.IPv6Search = state.IPv6Search;
  return switches;
}

SearchFamilyFilter SearchFamilyFilterOf(const FamilyFlags& flags, int nModelCode) {
  SearchFamilyFilter filter;
  filter.ModelCode = nModelCode;
  for (int FamilyFlags::*flag : kEntryCheckFlags) {
    // One non-zero flag is enough, and nothing sets the result back to false. A flag outside the
    // list, such as Alder's, changes nothing here, so such a choice passes the entry check through
    // ModelCode alone.
    if (flags.*flag != 0) filter.AnyFamilyFlag = true;
  }
  return filter;
}

bool HasSomethingToSearch(const DiscoveryState& state) {
  return HasSomethingToSearch(SearchFamilyFilterOf(state, state.ModelCode),
                              SearchSwitchesOf(state));
}

AnswerRange AnswerRangeOf(const SearchSettings& settings) {
  AnswerRange range;
  range.UseSubnet = settings.UseSubnet;
  range.IPv6RangeFrom = settings.IPv6RangeFrom;
  range.IPv6RangeTo = settings.IPv6RangeTo;
  // The octets are captured by value, so the filter does not depend on the settings object after
  // this function returns.
  range.IPv4InRange = [from = settings.RangeFrom.Octets(),
                       to = settings.RangeTo.Octets()](const std::string& szAddress) {
    const std::optional<IPv4Octets> address = ParseIPv4Octets(szAddress);
    // The parse result is tested first: a text that does not parse is rejected before it is
    // dereferenced.
    return address && IsAtOrBelow(*address, to) == 1 && IsAtOrAbove(*address, from) == 1;
  };
  return range;
}

FamilySelection SelectedFamiliesOf(const FamilyFlags& flags) {
  // The capture copies just the FamilyFlags part, even when a whole DiscoveryState is passed.
  return FamilySelection([flags](ControllerFamily family) { return flags.FlagOf(family) != 0; });
}

// The expanded texts follow the bounds only when this runs. LoadSearchSettings replaces the bounds
// without refreshing them, so call this after a load or an edit.
void DiscoveryState::ExpandIPv6RangeBounds() {
  IPv6RangeToExpanded = ExpandedIPv6RangeText(IPv6RangeTo);
  IPv6RangeFromExpanded = ExpandedIPv6RangeText(IPv6RangeFrom);
}

}  // namespace ps
