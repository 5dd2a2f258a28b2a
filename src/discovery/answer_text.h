// The address text of one answer of a discovery pass: what every search (the installer's and
// the discovery dialog's) makes of the printable text of a responder (DiscoveredAddress::
// get_printable) before it reads or lists the device.
//
// | Transport | Printable text         | Address text                                    |
// | Ipx       | "network-node/socket"  | "network:node" (the first "-" only)             |
// | IPv4      | "a.b.c.d/port"         | "a.b.c.d"                                       |
// | IPv6      | "[address]/port"       | "address"; a link-local one with its interface, |
// |           |                        | "fe80:...:a3e5%eth0"                            |
//
// The interface of a link-local IPv6 answer stays with its address: without it the device
// could not be reached again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "discovery/search_pass.h"

namespace ps {

// An answer's text fits a 260-byte buffer: at most 259 characters.
inline constexpr std::size_t kAnswerTextChars = 259;

// The address text of a responder's printable text (table above), from its first 259
// characters. A text without "/" is kept whole (for IPv6 its first character is still dropped
// and the rest cut at "]").
std::string AnswerAddressText(SearchTransport transport, std::string_view printable);

}  // namespace ps
