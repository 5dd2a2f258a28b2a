// A discovery run's inputs from the discovery state (see run_inputs.h), and the working copies
// of the IPv6 range bounds.
#include "discovery/run_inputs.h"

#include "address/ipv4_address.h"
#include "address/ipv4_range.h"
#include "address/ipv6_range.h"
#include "discovery/discovery_state.h"

namespace ps {

SearchFamilyFilter SearchFamilyFilterOf(const FamilyFlags& flags, int nModelCode) {
  SearchFamilyFilter filter;
  filter.ModelCode = nModelCode;
  filter.AnyFamilyFlag = flags.AnyFamilyWithoutModelCode();
  return filter;
}

AnswerRange AnswerRangeOf(const SearchSettings& settings) {
  return AnswerRangeOf(settings.UseSubnet, settings.IPv6RangeFrom, settings.IPv6RangeTo,
                       {IPv4Span{settings.RangeFrom.Octets(), settings.RangeTo.Octets()}});
}

AnswerRange AnswerRangeOf(int useSubnet, const std::string& ipv6From, const std::string& ipv6To,
                          const std::vector<IPv4Span>& ipv4Ranges) {
  AnswerRange range;
  range.UseSubnet = useSubnet;
  range.IPv6RangeFrom = ipv6From;
  range.IPv6RangeTo = ipv6To;
  range.IPv4InRange = [ipv4Ranges](const std::string& szAddress) {
    const std::optional<IPv4Octets> address = ParseIPv4Octets(szAddress);
    if (!address) return false;
    for (const IPv4Span& span : ipv4Ranges) {
      if (IsAtOrBelow(*address, span.to) == 1 && IsAtOrAbove(*address, span.from) == 1) return true;
    }
    return false;
  };
  return range;
}

FamilySelection SelectedFamiliesOf(const FamilyFlags& flags) {
  // The capture copies just the FamilyFlags part, even when a whole DiscoveryState is passed.
  return FamilySelection([flags](ControllerFamily family) { return flags.FlagOf(family) != 0; });
}

void DiscoveryState::ExpandIPv6RangeBounds() {
  ipv6RangeToExpanded_ = ExpandedIPv6RangeText(settings_.IPv6RangeTo);
  ipv6RangeFromExpanded_ = ExpandedIPv6RangeText(settings_.IPv6RangeFrom);
}

}  // namespace ps
