// A scripted stand-in for the installer search's SNMP work, on a virtual clock: every pass
// has its responders (printable text and the time its answer arrives), every device its
// objects and the time each of its answers takes. Requests complete in virtual-time order,
// so a concurrent run sees answers out of order exactly as a scripted network would give them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "discovery/installer_discovery.h"
#include "discovery/search_snmp.h"

namespace ps::test {

// The full IPv6 form of a scripted host, as the IPv6 answers give it: the host number written
// as decimal digits in the last group, 2001:0db8:0051:0000:0000:0000:0000:0011 for 11.
inline std::string ScriptedIPv6(int host) {
  char text[64];
  std::snprintf(text, sizeof text, "2001:0db8:0051:0000:0000:0000:0000:%04d", host);
  return text;
}

struct ScriptedObject {
  int type = 0x04;  // ASN.1 type byte of the value
  std::string text;
};

struct ScriptedDevice {
  std::map<std::string, ScriptedObject> objects;  // by OID
  int answerMs = 10;                              // time of each answer
  bool silent = false;                            // answers no request (times out)
  std::optional<long> errorStatus;                // answers every request with this status
  std::optional<snmp::Version> onlyVersion;       // answers requests of this version only
};

class ScriptedSnmp final : public SearchSnmp {
 public:
  struct Responder {
    std::string printable;
    int atMs = 0;
  };
  std::map<InstallerPass, std::vector<Responder>> responders;
  // The responders of one pass (transport and version selector), instead of the transport's.
  std::map<std::pair<InstallerPass, int>, std::vector<Responder>> passResponders;
  // The responders of every pass beyond the local networks (directed broadcasts and range
  // passes) of the transport; those passes hear nothing else.
  std::map<InstallerPass, std::vector<Responder>> remoteResponders;
  std::map<std::string, ScriptedDevice> devices;  // by host text (as the report's target parses)
  int waitMs = 3000;
  int timeoutMs = 3000;

  // What happened, for the assertions.
  std::vector<InstallerPass> broadcastsStarted;
  std::vector<SearchPass> passesStarted;
  int requestsStarted = 0;
  std::vector<snmp::Request> requests;  // every request, in the order they were started
  int maxInFlight = 0;
  std::int64_t nowMs = 0;

  // The responders' printable texts must read as addresses (they come back as written).
  void StartPass(const SearchPass& pass, ResponderHandler onResponder,
                 DoneHandler onDone) override {
    broadcastsStarted.push_back(pass.transport);
    passesStarted.push_back(pass);
    // Beyond the local networks only the responders scripted for that are heard.
    if (pass.kind != PassKind::kBroadcast) {
      for (const Responder& r : remoteResponders[pass.transport]) {
        DiscoveredAddress found(snmp::Responder{snmp::PeerAddress::Parse(r.printable).value(), {}});
        Schedule(r.atMs, [onResponder, found] { onResponder(found); });
      }
      Schedule(waitMs, std::move(onDone));
      return;
    }
    const auto own = passResponders.find({pass.transport, pass.versionSelector});
    for (const Responder& r :
         own != passResponders.end() ? own->second : responders[pass.transport]) {
      DiscoveredAddress found(snmp::Responder{snmp::PeerAddress::Parse(r.printable).value(), {}});
      Schedule(r.atMs, [onResponder, found] { onResponder(found); });
    }
    Schedule(waitMs, std::move(onDone));
  }

  void StartRequest(const snmp::Request& request, ResponseHandler onResponse) override {
    ++requestsStarted;
    requests.push_back(request);
    ++inFlight_;
    maxInFlight = std::max(maxInFlight, inFlight_);
    snmp::Response response;
    // A request ends at its own timeout when that is shorter than the device's answer.
    const int requestTimeoutMs = static_cast<int>(request.target.timeout.count());
    int takesMs = std::min(timeoutMs, requestTimeoutMs);
    auto found = devices.find(request.target.address.HostText());
    if (found != devices.end() && !found->second.silent &&
        found->second.answerMs <= requestTimeoutMs &&
        (!found->second.onlyVersion || *found->second.onlyVersion == request.target.version)) {
      const ScriptedDevice& device = found->second;
      takesMs = device.answerMs;
      response = Answer(device, request);
    }
    Schedule(takesMs, [this, onResponse, response] {
      --inFlight_;
      onResponse(response);
    });
  }

  void RunUntilIdle() override {
    while (!events_.empty()) {
      Event next = events_.top();
      events_.pop();
      nowMs = next.atMs;
      next.action();
    }
  }

 private:
  struct Event {
    std::int64_t atMs;
    std::uint64_t order;
    std::function<void()> action;
    bool operator<(const Event& other) const {  // earliest first in a max-heap
      return atMs != other.atMs ? atMs > other.atMs : order > other.order;
    }
  };

  void Schedule(int afterMs, std::function<void()> action) {
    events_.push(Event{nowMs + afterMs, order_++, std::move(action)});
  }

  static snmp::Response Answer(const ScriptedDevice& device, const snmp::Request& request) {
    snmp::Response response;
    if (device.errorStatus) {
      response.status = snmp::Status::kErrorStatus;
      response.errorStatus = *device.errorStatus;
      return response;
    }
    const std::string& oid = request.oids.at(0);
    auto object = request.operation == snmp::Operation::kGet ? device.objects.find(oid)
                                                             : device.objects.upper_bound(oid);
    // GETNEXT over dotted texts: good enough for the scripted trees, whose OIDs share prefixes.
    if (object == device.objects.end()) {
      response.status = snmp::Status::kErrorStatus;  // noSuchName in version 1
      response.errorStatus = 2;
      return response;
    }
    response.status = snmp::Status::kOk;
    response.varbinds.push_back(
        snmp::VarBind{object->first, object->second.type, object->second.text});
    return response;
  }

  std::priority_queue<Event> events_;
  std::uint64_t order_ = 0;
  int inFlight_ = 0;
};

}  // namespace ps::test
