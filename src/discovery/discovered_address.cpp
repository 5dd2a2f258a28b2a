// A responder of a discovery pass with its printable text (see discovered_address.h).
#include "discovery/discovered_address.h"

namespace ps {

DiscoveredAddress::DiscoveredAddress(snmp::Responder responder)
    : responder_(std::move(responder)), printable_(responder_.address.PrintableText()) {}

}  // namespace ps
