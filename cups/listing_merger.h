// Which answers of the device listing the backend prints: one line per printer. A printer
// answers once per transport and SNMP version that reaches it; its answers are one printer
// when
//   - both carry an SNMP engine ID (the listing reads snmpEngineID, SNMPv3 answers bring it
//     with the discovery) and the IDs are equal: an engine ID is unique per agent by design,
//     and survives a second address, a second interface and both versions; or
//   - one of them has no engine ID and their identity texts are equal and not empty: family,
//     name, system name, location and model (an agent without snmpEngineID, such as a
//     simulator, still has its own name).
// An answer with neither an engine ID nor a name or system name is never merged.
//
// The IPv4 address is the one a printer is listed by where it has one: an IPv4 answer is
// printed at once, an IPv6 answer waits until every IPv4 answer is in (TransportDone), and is
// then printed only when no IPv4 answer was the same printer.
#pragma once

#include <string>
#include <vector>

#include "device_line.h"
#include "discovery/device_listing.h"

namespace ps::cups {

// The line's view of an answer: an IPv6 address in its short form, the port object's port
// (else 9100), the name object's name (else the system name), the family's name.
FoundPrinter FoundPrinterOf(const ListedDevice& device);

class ListingMerger {
 public:
  // ipv4Searched: whether IPv4 answers may still come (false: IPv6 answers print at once).
  explicit ListingMerger(bool ipv4Searched) : ipv4Done_(!ipv4Searched) {}

  // The printers to print now for this answer (none or one).
  std::vector<FoundPrinter> Offer(const ListedDevice& device);
  // Every answer of the transport is in: the held IPv6 answers that are new printers, in the
  // order they came.
  std::vector<FoundPrinter> TransportDone(SearchTransport transport);

 private:
  struct Seen {
    std::string engineId;
    std::string texts;  // empty: no name or system name
  };
  static Seen SeenOf(const ListedDevice& device);
  bool IsKnown(const Seen& seen) const;
  std::vector<FoundPrinter> Take(const ListedDevice& device);

  bool ipv4Done_;
  std::vector<Seen> printed_;
  std::vector<ListedDevice> held_;
};

}  // namespace ps::cups
