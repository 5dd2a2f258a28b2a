// One address that answered a discovery pass, as the search's callers read it: its printable
// text, the peer it names and, for SNMPv3, the agent's engine ID.
#pragma once

#include <string>

#include "snmp/snmp_request.h"

namespace ps {

class DiscoveredAddress {
 public:
  explicit DiscoveredAddress(snmp::Responder responder);

  // The printable text: IPv4 "198.51.100.11/161"; IPv6 in full form in brackets,
  // "[2001:0db8:0051:0000:0000:0000:0000:0011]/161", a link-local one with its interface,
  // "[fe80:0000:0000:0000:1808:f7ff:fed8:a3e5%eth0]/161"; IPX "00000000-ffffffffffff/36879".
  // Valid as long as this element.
  const char* get_printable() const { return printable_.c_str(); }
  const snmp::PeerAddress& peer() const { return responder_.address; }
  // SNMPv3: the agent's engine ID (raw bytes); empty for version 1.
  const std::string& engineId() const { return responder_.engineId; }

 private:
  snmp::Responder responder_;
  std::string printable_;
};

}  // namespace ps
