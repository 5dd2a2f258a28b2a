// The web address of a listed device, as the discovery dialog shows it under the device list
// when a row is selected: the device's own web page on port 8080.
#pragma once

#include <string>
#include <string_view>

namespace ps {

// The port of a device's web page.
inline constexpr int kDeviceLinkPort = 8080;

// "http://" + address + ":8080" for the address text of the list's column 1. An IPv6 text
// (two or more colons) goes between "[" and "]"; its interface scope, when it has one
// ("fe80::1%eth0"), is written with the percent sign encoded ("%25eth0") and every byte that
// may not stand in a URL's zone encoded too, so that a browser can open the link. IPv4 and
// IPX texts are used as they are.
std::string DeviceLinkText(std::string_view address);

}  // namespace ps
