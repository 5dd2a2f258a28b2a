// The texts a row of the device list shows for what a device was found with: its address in
// column 1 and its SNMP version in column 2, and which addresses the discovery history keeps.
#pragma once

#include <string>
#include <string_view>

namespace ps {

// The version texts of column 2: "V1/V2" for version 1; the language library's text for
// version 3 is passed in.
inline constexpr const char* kVersionV1V2Text = "V1/V2";

// Column 1 for an address text: an IPv6 text (two or more colons) in its compressed form,
// with the "%scope" of a link-local address kept after it; any other text, and an IPv6 text
// that cannot be compressed (already short, or not an address), as it stands, so that a row
// never loses its address. At most 259 characters.
std::string DeviceListAddressText(const char* szAddress);

// Column 2: "V1/V2" for version 1, v3Text for version 3, "" for anything else.
std::string DeviceListVersionText(int nSnmpVersion, std::string_view v3Text);

// True when the history records the column-1 text: it holds a "." or a ":" (an IPv4, IPv6 or
// IPX address, not an empty or other text).
bool IsHistoryAddress(std::string_view shownAddress);

}  // namespace ps
