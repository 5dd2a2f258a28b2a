// The check that a typed text is an acceptable IPv6 address, applied before the Discovery
// Settings dialog stores a text as an IPv6 range bound and before the Manual Selection dialog
// takes one as a printer's address.
#pragma once

namespace ps {

// True when szText is an acceptable IPv6 address: at most 60 characters and no space at all,
// 1 to 39 characters after the first-word cut, hexadecimal groups of up to four digits, at
// most one "::", 2 to 7 colons, optionally a dotted IPv4 tail of exactly three dots whose
// parts are "0" or 1 to 255, and exactly 16 bytes once the "::" is filled with zeros. A text
// that starts or ends with a single colon (":1::2", "1::2:") is not an address. A null text
// is not acceptable.
bool IsValidIPv6Text(const char* szText);

}  // namespace ps
