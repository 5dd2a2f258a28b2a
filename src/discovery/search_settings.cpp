// Loading and saving the search settings of the discovery state. At start the switches come
// from the transport availability, only "DoIpDiscovery" and the four range texts are read
// back, the family filter comes from the caller defaults, and a subnet search (or a stored
// range that is no pair of addresses) takes the local subnet's range. Saving writes every
// switch and range text under the caller type's settings key; the store reports no failures.
#include <iterator>
#include <string>

#include "address/subnet_range.h"
#include "caller/caller_codes.h"
#include "discovery/caller_defaults.h"
#include "discovery/discovery_state.h"
#include "snmpsettings/setting_functions.h"
#include "snmpsettings/settings_table.h"

namespace ps {
namespace {

constexpr int kTextBufferSize = 260;

// The stored text of the setting; "" when the key or the value is missing.
std::string ReadText(int nSettingId, int nCallerType) {
  char szBuffer[kTextBufferSize] = {};
  ReadSettingText(nSettingId, szBuffer, sizeof szBuffer, nCallerType);
  return szBuffer;
}

// The octets of a dotted text of the local network inspection; 0.0.0.0 when it holds none
// (no local address was found).
IPv4Octets OctetsOf(const std::string& strDotted) {
  return IPv4Address::FromText(strDotted).Octets();
}

}  // namespace

bool FamilyFlags::AnyFamilyWithoutModelCode() const {
  for (const FamilyTableRow& row : kFamilyTable) {
    if (row.modelCodeBit < 0 && FlagOf(row.family) != 0) return true;
  }
  return false;
}

void DiscoveryState::LoadSearchSettings() {
  const int nCallerType = caller_->Type();

  settings_.UseSubnet = 1;
  if (transports_.TcpIpAvailable) {
    settings_.TcpIpSearch = ReadSettingDword(kSettingDoIpDiscovery, nCallerType);
    settings_.IPv4Search = transports_.IPv4Available ? 1 : 0;
    settings_.IPv6Search = transports_.IPv6Available ? 1 : 0;
  } else {
    settings_.TcpIpSearch = 0;
    settings_.IPv4Search = 0;
    settings_.IPv6Search = 0;
  }
  settings_.IpxSearch = transports_.IpxAvailable ? 1 : 0;

  ApplyCallerDefaults(settings_, caller_->Code());  // clears the PC-based model flags as well

  settings_.RangeFrom = IPv4Address::FromText(ReadText(kSettingDoIpDiscoveryRangeFrom, nCallerType));
  settings_.RangeTo = IPv4Address::FromText(ReadText(kSettingDoIpDiscoveryRangeTo, nCallerType));
  settings_.IPv6RangeFrom = ReadText(kSettingDoIpDiscoveryIPV6RangeFrom, nCallerType);
  settings_.IPv6RangeTo = ReadText(kSettingDoIpDiscoveryIPV6RangeTo, nCallerType);

  if ((settings_.TcpIpSearch && settings_.UseSubnet) || !settings_.RangeFrom.IsValid() || !settings_.RangeTo.IsValid()) {
    const SubnetRange range = ComputeSubnetRange(OctetsOf(transports_.SubnetMask), OctetsOf(transports_.LocalAddress),
                                                 SubnetRangeVariant::kStartUp);
    settings_.RangeFrom = IPv4Address(range.from);
    settings_.RangeTo = IPv4Address(range.to);
  }
}

void DiscoveryState::SaveSearchSettings() {
  const int nCallerType = caller_->Type();
  WriteSettingDword(kSettingDoIpDiscoveryUseSubnet, settings_.UseSubnet, nCallerType);
  WriteSettingDword(kSettingDoIpDiscovery, settings_.TcpIpSearch, nCallerType);
  WriteSettingDword(kSettingDoIpxDiscovery, settings_.IpxSearch, nCallerType);
  WriteSettingDword(kSettingIPv4Search, settings_.IPv4Search, nCallerType);
  WriteSettingDword(kSettingIPv6Search, settings_.IPv6Search, nCallerType);
  WriteSettingText(kSettingDoIpDiscoveryRangeFrom, settings_.RangeFrom.PrintableText().c_str(), nCallerType);
  WriteSettingText(kSettingDoIpDiscoveryRangeTo, settings_.RangeTo.PrintableText().c_str(), nCallerType);
  WriteSettingText(kSettingDoIpDiscoveryIPV6RangeFrom, settings_.IPv6RangeFrom.c_str(), nCallerType);
  WriteSettingText(kSettingDoIpDiscoveryIPV6RangeTo, settings_.IPv6RangeTo.c_str(), nCallerType);
}

}  // namespace ps
