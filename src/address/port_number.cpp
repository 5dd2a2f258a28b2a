// Reading a port number from a device's text (port_number.h).
#include "address/port_number.h"

namespace ps {
namespace {

constexpr std::string_view kBlanks = " \t\r\n\v\f";
constexpr unsigned kHighestPort = 65535;

}  // namespace

std::optional<unsigned> ParsePortNumber(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return std::nullopt;
  // A non-blank character was found above, so the second search cannot fail.
  text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
  unsigned value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // The value is at most 65535 before this step, so it reaches 655359 at most and fits, however
    // many digits follow.
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > kHighestPort) return std::nullopt;  // stops before it could overflow
  }
  if (value == 0) return std::nullopt;
  return value;
}

// Goes through the number instead of copying the text, so " 0080 " gives "80".
std::string PortNumberText(std::string_view text) {
  const std::optional<unsigned> port = ParsePortNumber(text);
  return port ? std::to_string(*port) : std::string();
}

}  // namespace ps
