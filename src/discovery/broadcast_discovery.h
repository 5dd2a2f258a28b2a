// The three discovery broadcasts, one per transport, in the shape the discovery's callers
// use: each sends one discovery pass (search_pass.h: targets, ports, version selector) and
// collects the address of every agent that answered within the wait, in order of first
// arrival, once each (the SNMP engine drops repeated answers). The result is 1 when the
// target text is a valid address and -1 when it is not (the request is attempted all the
// same); callers look only at the collection.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "discovery/discovered_address.h"
#include "snmp/request_loop.h"

namespace ps {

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
// `community` may be null (read as empty).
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
