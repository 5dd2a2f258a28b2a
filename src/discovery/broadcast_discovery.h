// The three discovery broadcasts, one per transport: each sends one SNMP discovery request
// to every agent in reach and collects the address of every agent that answered within the
// wait, in order of first arrival, once each (the SNMP engine drops repeated answers).
//
// | Function              | Local socket                     | Target                        |
// | BroadcastDiscoverIPv4 | UDP over IPv4, any port          | "255.255.255.255:161", on     |
// |                       |                                  | every interface that can      |
// |                       |                                  | broadcast                     |
// | BroadcastDiscoverIPv6 | UDP over IPv6, port 161          | "FF02::1/161", on every       |
// |                       | (an ephemeral port when 161      | interface with IPv6 multicast |
// |                       | cannot be bound)                 |                               |
// | BroadcastDiscoverIPX  | IPX (no provider on Linux)       | "00000000:ffffffffffff/36879" |
//
// versionSelector 1 sends an SNMP version 1 GET of sysDescr.0 carrying `community`: every
// agent that answers it, with a value or an error status, is a responder. 3 sends an SNMPv3
// engine-ID discovery request (the community is not read): every agent that answers with a
// Report is a responder. Any other value sends nothing. The result is 1 when the target text
// is a valid address and -1 when it is not (the request is attempted all the same); callers
// look only at the collection.
//
// Linux sends 255.255.255.255 only where the routing table leads, and nowhere on a host
// without a default route, where the search would silently find nothing; so the broadcast
// goes out once on each interface that can broadcast, from the interface's own address.
//
// The IPv6 search binding port 161 was meant to match agents that answer to port 161 only;
// on Linux the port is privileged and may be held by a local agent, and failing then would
// silently find nothing, so the search falls back to an ephemeral port.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "snmp/request_loop.h"

namespace ps {

// One address that answered a broadcast, as the callers read it.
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

// The result collection of a broadcast. The caller owns it and passes it in empty; a
// broadcast appends one element per responder (elements already there stay where they are);
// clear() deletes them.
class SnmpCollection {
 public:
  int size() const { return static_cast<int>(elements_.size()); }
  // 0 <= index < size().
  const DiscoveredAddress& operator[](int index) const { return elements_.at(index); }
  void clear() { elements_.clear(); }
  void append(DiscoveredAddress element) { elements_.push_back(std::move(element)); }

 private:
  std::deque<DiscoveredAddress> elements_;
};

// The synchronous forms: each blocks for waitSeconds (nothing when nothing is sent).
int BroadcastDiscoverIPv4(int waitSeconds, SnmpCollection& addresses, int versionSelector,
                          const char* community);
int BroadcastDiscoverIPv6(int waitSeconds, SnmpCollection& addresses, int versionSelector,
                          const char* community);
int BroadcastDiscoverIPX(int waitSeconds, SnmpCollection& addresses, int versionSelector,
                         const char* community);

// The asynchronous forms, so that several passes (and reads) overlap on one loop: the
// broadcast is submitted to `loop` and the result (1 or -1) returned at once; responders are
// appended to `addresses` in order of arrival while loop.Run() runs, and `onDone`, when given,
// runs once the wait has ended (at once, from here, when nothing is sent). `addresses` must
// live until then. `community` is copied.
int SubmitBroadcastDiscoverIPv4(snmp::RequestLoop& loop, int waitSeconds, SnmpCollection& addresses,
                                int versionSelector, const char* community,
                                std::function<void()> onDone = {});
int SubmitBroadcastDiscoverIPv6(snmp::RequestLoop& loop, int waitSeconds, SnmpCollection& addresses,
                                int versionSelector, const char* community,
                                std::function<void()> onDone = {});
int SubmitBroadcastDiscoverIPX(snmp::RequestLoop& loop, int waitSeconds, SnmpCollection& addresses,
                               int versionSelector, const char* community,
                               std::function<void()> onDone = {});

}  // namespace ps
