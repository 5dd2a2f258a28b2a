// The device line and its fields (see device_line.h).
#include "device_line.h"

#include <charconv>
#include <cstdint>

namespace ps::cups {
namespace {

// Builds the text of one backend line from a FoundPrinter, keeping no state. DeviceLine joins the
// pieces: the address is percent-encoded and stands unquoted, while the other texts pass
// CleanText, which repairs and cuts them, before QuotedField escapes them. That order matters,
// because a cut made after the escaping could part a backslash from its character. PortOfText
// works earlier, supplying the port that a FoundPrinter carries.
constexpr int kDefaultPort = 9100;

// The length of the valid UTF-8 sequence at text[at], 0 when none starts there (overlong
// forms, surrogates and code points past U+10FFFF are not valid).
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // These bounds apply to the second byte only, where the lead byte can narrow them: E0 80 would
  // be overlong, ED A0 would start the surrogate U+D800, and F4 90 would be U+110000, past the
  // last code point.
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The whole sequence must fit before any byte after the lead is read, since byte() does no
  // bounds check of its own.
  if (at + length > text.size()) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

bool IsControl(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F;
}

bool IsUnreserved(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// `extra`: one more character kept as it stands (':' inside an IPv6 literal).
std::string PercentEncoded(std::string_view text, char extra = '\0') {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    if (IsUnreserved(c) || (extra != '\0' && c == extra)) {
      out += c;
      continue;
    }
    const auto u = static_cast<unsigned char>(c);
    out += '%';
    out += kHex[u >> 4];
    out += kHex[u & 0x0F];
  }
  return out;
}

// A device ID value: clean, and without the separators of the ID's fields.
std::string DeviceIdValue(std::string_view text) {
  std::string value = CleanText(text, kFieldBytes);
  // Done after the cut: one byte replaces one byte, so the length holds, and the bytes of
  // multi-byte characters are all 0x80 or above and never match.
  for (char& c : value) {
    if (c == ';' || c == ':') c = ' ';
  }
  return value;
}

}  // namespace

std::string CleanText(std::string_view text, std::size_t maxBytes) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t length = Utf8SequenceAt(text, at);
    if (length == 0) {
      if (out.size() + 1 > maxBytes) break;
      out += '?';
      ++at;
      continue;
    }
    if (out.size() + length > maxBytes) break;
    if (length == 1) {
      out += IsControl(text[at]) ? ' ' : text[at];
    } else {
      out.append(text.substr(at, length));
    }
    at += length;
  }
  return out;
}

std::string SocketUri(std::string_view address, int port) {
  std::string host;
  if (address.find(':') == std::string_view::npos) {
    host = PercentEncoded(address);
  } else {
    const std::size_t percent = address.find('%');
    host = "[" + PercentEncoded(address.substr(0, percent), ':');
    // The zone is encoded without the ':' exception, and "%25" is the encoded form of the '%' that
    // separates it from the address.
    if (percent != std::string_view::npos)
      host += "%25" + PercentEncoded(address.substr(percent + 1));
    host += "]";
  }
  return "socket://" + host + ":" + std::to_string(port);
}

std::string MakeAndModel(const FoundPrinter& printer) {
  std::string text = CleanText(printer.model, kFieldBytes);
  if (text.find_first_not_of(' ') == std::string::npos)
    text = CleanText(printer.family, kFieldBytes);
  if (text.empty()) text = "Unknown";
  return text;
}

std::string DeviceInfo(const FoundPrinter& printer) {
  const std::string address = CleanText(printer.address, kFieldBytes);
  const std::string suffix = " (" + address + ")";
  const std::size_t room = suffix.size() < kFieldBytes ? kFieldBytes - suffix.size() : 0;
  std::string name = CleanText(printer.name, room);
  if (name.find_first_not_of(' ') == std::string::npos) name = CleanText(printer.family, room);
  if (name.empty()) return CleanText(address, kFieldBytes);
  return name + suffix;
}

std::string DeviceId(const FoundPrinter& printer) {
  std::string make = DeviceIdValue(printer.family);
  if (make.empty()) make = "Unknown";
  std::string model = DeviceIdValue(printer.model);
  if (model.find_first_not_of(' ') == std::string::npos) model = make;
  return "MFG:" + make + ";MDL:" + model + ";CLS:PRINTER;";
}

std::string QuotedField(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += IsControl(c) ? ' ' : c;
  }
  out += '"';
  return out;
}

std::string DeviceLine(const FoundPrinter& printer) {
  return "network " + SocketUri(printer.address, printer.port) + " " +
         QuotedField(MakeAndModel(printer)) + " " + QuotedField(DeviceInfo(printer)) + " " +
         QuotedField(DeviceId(printer)) + " " +
         QuotedField(CleanText(printer.location, kFieldBytes)) + "\n";
}

int PortOfText(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return kDefaultPort;
  const std::size_t last = text.find_last_not_of(" \t");
  const std::string_view digits = text.substr(first, last - first + 1);
  int port = 0;
  // from_chars stops at the first non-digit and reports overflow as an error, so "9100x" fails on
  // end, "99999999999" on error and "70000" on the range.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  if (error != std::errc() || end != digits.data() + digits.size() || port < 1 || port > 65535) {
    return kDefaultPort;
  }
  return port;
}

}  // namespace ps::cups
