// The device link's text. An IPv6 zone in a URL is written "%25" followed by the zone, each
// byte outside the unreserved characters percent-encoded (RFC 6874); a bare "%" would make
// the URL invalid and no browser would open it.
#include "identify/device_link.h"

#include <string>

#include "address/ipv6_text.h"

namespace ps {
namespace {

bool IsUnreservedUrlChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

std::string PercentEncoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreservedUrlChar(c)) {
      encoded += ch;
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 0x0F];
    }
  }
  return encoded;
}

// "[address%25zone]" for an IPv6 text with or without its zone.
std::string BracketedIPv6Host(std::string_view address) {
  const std::size_t zoneAt = address.find('%');
  if (zoneAt == std::string_view::npos) return "[" + std::string(address) + "]";
  return "[" + std::string(address.substr(0, zoneAt)) + "%25" +
         PercentEncoded(address.substr(zoneAt + 1)) + "]";
}

}  // namespace

std::string DeviceLinkText(std::string_view address) {
  const std::string text(address);
  const std::string host = IsIPv6Text(text.c_str()) ? BracketedIPv6Host(address) : text;
  return "http://" + host + ":" + std::to_string(kDeviceLinkPort);
}

}  // namespace ps
