// Dotted-decimal IPv4 texts read strictly: the forms other readers take as octal ("010") or
// as fewer fields ("10.1") are no address here, so a text means the same address to every
// reader of it.
#include "address/ipv4_address.h"

namespace ps {
namespace {

constexpr std::size_t kMaxFieldDigits = 3;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One field: one to three digits, no leading zero, at most 255.
std::optional<std::uint8_t> ParseField(std::string_view field) {
  if (field.empty() || field.size() > kMaxFieldDigits) return std::nullopt;
  if (field.size() > 1 && field.front() == '0') return std::nullopt;
  unsigned nValue = 0;
  for (char c : field) {
    if (!IsDigit(c)) return std::nullopt;
    nValue = nValue * 10 + static_cast<unsigned>(c - '0');
  }
  if (nValue > 255) return std::nullopt;
  return static_cast<std::uint8_t>(nValue);
}

}  // namespace

std::optional<IPv4Octets> ParseIPv4Octets(std::string_view text) {
  IPv4Octets octets{};
  for (std::size_t i = 0; i < octets.size(); ++i) {
    const bool bLast = i + 1 == octets.size();
    const std::size_t nDot = text.find('.');
    if (bLast != (nDot == std::string_view::npos)) return std::nullopt;
    const std::optional<std::uint8_t> field = ParseField(text.substr(0, nDot));
    if (!field) return std::nullopt;
    octets[i] = *field;
    if (!bLast) text.remove_prefix(nDot + 1);
  }
  return octets;
}

IPv4Address IPv4Address::FromText(std::string_view text) {
  const std::optional<IPv4Octets> octets = ParseIPv4Octets(text);
  return octets ? IPv4Address(*octets) : IPv4Address();
}

std::string IPv4Address::PrintableText() const {
  return valid_ ? FormatIPv4Octets(octets_) : std::string();
}

}  // namespace ps
