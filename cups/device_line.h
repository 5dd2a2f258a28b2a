// The device lines the CUPS backend prints: one line per printer in the form cups-deviced reads
// from a backend's standard output,
//   network socket://ADDRESS:PORT "MAKE AND MODEL" "INFO" "DEVICE-ID" "LOCATION"
// quoted as libcups's cupsBackendReport quotes (a backslash before '\' and '"', every control
// character a space), so a printer's texts can neither end a field nor start another line.
// Texts from the network are also made valid UTF-8 (a byte that is not part of a valid
// sequence becomes '?'), since CUPS hands them on as IPP text, and cut without splitting a
// character: make-and-model, info and location at 127 bytes (cups-deviced cuts class and info
// there), the device ID's values at 127 bytes each, so a line stays far below the 2,048 bytes
// cups-deviced reads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ps::cups {

// A printer the search identified, as the line shows it.
struct FoundPrinter {
  std::string address;   // IPv4 dotted, or IPv6 (a link-local one with "%interface")
  int port = 9100;       // TCP port of the printer's raw print service
  std::string model;     // the printer's model (host-resources device description); may be ""
  std::string family;    // the controller family ("Alder", ..., "XR2")
  std::string name;      // the printer's name; may be ""
  std::string location;  // may be ""
};

// The longest value a field or a device ID value gets, in bytes.
inline constexpr std::size_t kFieldBytes = 127;

// `text` as valid UTF-8 (stray bytes '?') with every control character a space, cut to at most
// `maxBytes` bytes at a character boundary.
std::string CleanText(std::string_view text, std::size_t maxBytes);

// "socket://198.51.100.11:9100", "socket://[2001:db8::11]:9100",
// "socket://[fe80::1%25eth0]:9100": an IPv6 address in brackets, its zone percent-encoded.
std::string SocketUri(std::string_view address, int port);

// The model, else the family; "Unknown" when both are empty.
std::string MakeAndModel(const FoundPrinter& printer);
// "NAME (ADDRESS)", the family in place of an empty name; the name is cut so that the address
// always fits.
std::string DeviceInfo(const FoundPrinter& printer);
// "MFG:FAMILY;MDL:MODEL;CLS:PRINTER;": ';' and ':' in a value become spaces, so a printer's
// text cannot add fields.
std::string DeviceId(const FoundPrinter& printer);

// One field as cupsBackendReport writes it: in double quotes, '\' and '"' escaped, control
// characters spaces.
std::string QuotedField(std::string_view text);

// The whole line, ending in '\n'.
std::string DeviceLine(const FoundPrinter& printer);

// The TCP port a port object's text names (decimal 1 to 65535, blanks around allowed), else
// 9100.
int PortOfText(std::string_view text);

}  // namespace ps::cups
