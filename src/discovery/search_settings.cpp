// Loading and saving the search settings of the discovery state. At start the switches come
// from the transport availability, only "DoIpDiscovery" and the four range texts are read
// back, the family filter comes from the caller defaults, and a subnet search (or a stored
// range that is no pair of addresses) takes the local subnet's range. Saving writes every
// switch and range text under the caller type's settings key; the store reports no failures.
#include <iterator>
#include <string>

#include "address/subnet_range.h"
#include "core/caller_codes.h"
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
  const int nCallerType = CallerTypeOf(CallerCode);

  UseSubnet = 1;
  if (transports_.TcpIpAvailable) {
    TcpIpSearch = ReadSettingDword(kSettingDoIpDiscovery, nCallerType);
    IPv4Search = transports_.IPv4Available ? 1 : 0;
    IPv6Search = transports_.IPv6Available ? 1 : 0;
  } else {
    TcpIpSearch = 0;
    IPv4Search = 0;
    IPv6Search = 0;
  }
  IpxSearch = transports_.IpxAvailable ? 1 : 0;

  ApplyCallerDefaults(*this, CallerCode);  // clears QV7720, QV7730 and XR2 as well

  RangeFrom = IPv4Address::FromText(ReadText(kSettingDoIpDiscoveryRangeFrom, nCallerType));
  RangeTo = IPv4Address::FromText(ReadText(kSettingDoIpDiscoveryRangeTo, nCallerType));
  IPv6RangeFrom = ReadText(kSettingDoIpDiscoveryIPV6RangeFrom, nCallerType);
  IPv6RangeTo = ReadText(kSettingDoIpDiscoveryIPV6RangeTo, nCallerType);

  if ((TcpIpSearch && UseSubnet) || !RangeFrom.IsValid() || !RangeTo.IsValid()) {
    const SubnetRange range = ComputeSubnetRange(OctetsOf(transports_.SubnetMask), OctetsOf(transports_.LocalAddress),
                                                 SubnetRangeVariant::kStartUp);
    RangeFrom = IPv4Address(range.from);
    RangeTo = IPv4Address(range.to);
  }
}

void DiscoveryState::SaveSearchSettings() {
  const int nCallerType = CallerTypeOf(CallerCode);
  WriteSettingDword(kSettingDoIpDiscoveryUseSubnet, UseSubnet, nCallerType);
  WriteSettingDword(kSettingDoIpDiscovery, TcpIpSearch, nCallerType);
  WriteSettingDword(kSettingDoIpxDiscovery, IpxSearch, nCallerType);
  WriteSettingDword(kSettingIPv4Search, IPv4Search, nCallerType);
  WriteSettingDword(kSettingIPv6Search, IPv6Search, nCallerType);
  WriteSettingText(kSettingDoIpDiscoveryRangeFrom, RangeFrom.PrintableText().c_str(), nCallerType);
  WriteSettingText(kSettingDoIpDiscoveryRangeTo, RangeTo.PrintableText().c_str(), nCallerType);
  WriteSettingText(kSettingDoIpDiscoveryIPV6RangeFrom, IPv6RangeFrom.c_str(), nCallerType);
  WriteSettingText(kSettingDoIpDiscoveryIPV6RangeTo, IPv6RangeTo.c_str(), nCallerType);
}

}  // namespace ps
