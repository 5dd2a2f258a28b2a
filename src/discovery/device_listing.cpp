// The device listing (see device_listing.h). Each responder is identified with the discovery's
// steps; an accepted one gets three more GETs at once (port object, device description,
// engine ID) and goes to onDevice when the last has answered. Per transport the listing
// counts passes still waiting and answers still being read, so that it can say when all
// answers of a transport are in.
#include "discovery/device_listing.h"

#include <array>
#include <chrono>
#include <optional>
#include <string_view>
#include <utility>

#include "discovery/answer_text.h"
#include "discovery/bounded_requests.h"
#include "discovery/search_plan.h"
#include "discovery/search_snmp.h"
#include "discovery/selection_hand_over.h"
#include "identify/device_oids.h"
#include "identify/installer_device_reads.h"
#include "snmp/prn_snmp.h"

namespace ps {
namespace {

constexpr std::size_t kTransportCount = 3;

std::size_t IndexOf(SearchTransport transport) { return static_cast<std::size_t>(transport); }

// Any value as text, the way the hand-over reads the port object.
std::string AnyValueText(const snmp::Response& response) {
  std::array<char, CPrnSnmp::kValueBufferSize> value{};
  if (CPrnSnmp::CopyResponseValue(response, value.data(), value.size()) != CPrnSnmp::kSuccess) {
    return {};
  }
  return value.data();
}

// The device description: the first object of the column, and only from inside it.
std::string DeviceDescriptionOf(const snmp::Response& response) {
  if (response.ValueText(0) == nullptr) return {};
  const std::string_view column = kDeviceDescrColumnOid;
  const std::string& oid = response.varbinds[0].oid;
  if (oid.size() <= column.size() || oid.compare(0, column.size(), column) != 0 ||
      oid[column.size()] != '.') {
    return {};
  }
  return DescriptiveValueOf(response);
}

std::string EngineIdOf(const snmp::Response& response) {
  constexpr int kAsnOctetString = 0x04;
  const std::string* text = response.ValueText(0);
  if (text == nullptr || response.varbinds[0].type != kAsnOctetString) return {};
  return *text;
}

}  // namespace

DeviceListingRequest ListingReadsOf(const SearchPlan& plan, QV7720ModelNames qv7720Names) {
  DeviceListingRequest request;
  request.credentials = plan.Identification();
  request.families = plan.families;
  request.qv7720Names = std::move(qv7720Names);
  request.readTimeoutSeconds = plan.identifyTimeoutSeconds;
  return request;
}

namespace {

// The port object, the device description and, without one from the discovery, the engine
// ID, all at once; onDone after the last answer.
void ReadQueueObjects(InstallerRequests& requests, const std::shared_ptr<ListedDevice>& device,
                      const DeviceListingRequest& request,
                      std::function<void(std::optional<ListedDevice>)> onDone) {
  std::optional<snmp::Request> base =
      IdentifyRequestOf(device->address.c_str(), device->snmpVersion, request.credentials,
                        request.readTimeoutSeconds);
  if (!base) {
    onDone(std::nullopt);
    return;
  }
  const bool readEngineId = device->engineId.empty();
  auto pending = std::make_shared<int>(readEngineId ? 3 : 2);
  auto answered = [device, pending, onDone = std::move(onDone)] {
    if (--*pending == 0) onDone(std::move(*device));
  };
  snmp::Request port = *base;
  port.oids = {kSelectedPortOid};
  snmp::Request model = *base;
  model.operation = snmp::Operation::kGetNext;
  model.oids = {kDeviceDescrColumnOid};
  snmp::Request engine = *base;
  engine.oids = {kSnmpEngineIdOid};
  requests.StartRequest(port, [device, answered](const snmp::Response& response) {
    device->port = AnyValueText(response);
    answered();
  });
  requests.StartRequest(model, [device, answered](const snmp::Response& response) {
    device->model = DeviceDescriptionOf(response);
    answered();
  });
  if (readEngineId) {
    requests.StartRequest(engine, [device, answered](const snmp::Response& response) {
      device->engineId = EngineIdOf(response);
      answered();
    });
  }
}

}  // namespace

void StartListedDeviceRead(InstallerRequests& requests, ListedDevice device,
                           const DeviceListingRequest& request,
                           std::function<void(std::optional<ListedDevice>)> onDone) {
  auto shared = std::make_shared<ListedDevice>(std::move(device));
  // The selection is asked once, for the class the identification found: that is the family.
  auto family = std::make_shared<std::optional<ControllerFamily>>();
  FamilySelection recording([family, families = request.families](ControllerFamily f) {
    *family = f;
    return families.IsSelected(f);
  });
  StartDeviceIdentification(
      requests, shared->address.c_str(), shared->snmpVersion, request.credentials,
      request.readTimeoutSeconds, request.qv7720Names, recording,
      [&requests, &request, shared, family,
       onDone = std::move(onDone)](std::optional<DeviceIdentity> identity) mutable {
        if (!identity || !*family) {
          onDone(std::nullopt);
          return;
        }
        shared->family = **family;
        shared->identity = std::move(*identity);
        ReadQueueObjects(requests, shared, request, std::move(onDone));
      });
}

struct DeviceListing::Impl : std::enable_shared_from_this<DeviceListing::Impl> {
  Impl(SearchSnmp& listingSnmp, SearchPlan listingPlan, QV7720ModelNames qv7720Names)
      : snmp(listingSnmp),
        plan(std::move(listingPlan)),
        request(ListingReadsOf(plan, std::move(qv7720Names))),
        requests(listingSnmp, request.maxInFlight) {}

  void Start() {
    if (started) return;
    started = true;
    for (const SearchPass& pass : plan.passes) {
      ++passesWaiting[IndexOf(pass.transport)];
      searched[IndexOf(pass.transport)] = true;
    }
    if (plan.networkBound.count() > 0) {
      requests.SetDeadline(std::chrono::steady_clock::now() + plan.networkBound);
    }
    // A copy: a pass that sends nothing ends from inside StartPass.
    const std::vector<SearchPass> toSend = plan.passes;
    for (const SearchPass& pass : toSend) {
      snmp.StartPass(
          pass,
          [self = shared_from_this(), pass](const DiscoveredAddress& found) {
            self->ReadResponder(pass, found);
          },
          [self = shared_from_this(), transport = pass.transport] {
            --self->passesWaiting[IndexOf(transport)];
            self->CheckTransport(transport);
          });
    }
  }

  void ReadResponder(const SearchPass& pass, const DiscoveredAddress& found) {
    if (detached) return;
    ListedDevice device;
    device.transport = pass.transport;
    device.snmpVersion = SnmpVersionOf(pass);
    device.address = AnswerAddressText(pass.transport, found.get_printable());
    device.engineId = found.engineId();
    ++reading[IndexOf(pass.transport)];
    StartListedDeviceRead(requests, std::move(device), request,
                          [self = shared_from_this(),
                           transport = pass.transport](std::optional<ListedDevice> listed) {
                            if (listed && !self->detached && self->onDevice && *self->onDevice) {
                              (*self->onDevice)(*listed);
                            }
                            self->Finish(transport);
                          });
  }

  void Finish(SearchTransport transport) {
    --reading[IndexOf(transport)];
    CheckTransport(transport);
  }

  void CheckTransport(SearchTransport transport) {
    const std::size_t i = IndexOf(transport);
    if (!searched[i] || reported[i] || passesWaiting[i] > 0 || reading[i] > 0) return;
    reported[i] = true;
    if (!detached && onTransportDone && *onTransportDone) (*onTransportDone)(transport);
    settled[i] = true;  // Finished() only after the handler, as the header says
  }

  bool Finished() const {
    if (!started) return false;
    for (std::size_t i = 0; i < kTransportCount; ++i) {
      if (searched[i] && !settled[i]) return false;
    }
    return true;
  }

  SearchSnmp& snmp;
  SearchPlan plan;  // holds the credentials' texts that `request` points at
  DeviceListingRequest request;
  BoundedRequests requests;
  const std::function<void(const ListedDevice&)>* onDevice = nullptr;
  const std::function<void(SearchTransport)>* onTransportDone = nullptr;
  bool started = false;
  bool detached = false;
  std::array<int, kTransportCount> passesWaiting{};
  std::array<int, kTransportCount> reading{};
  std::array<bool, kTransportCount> searched{};
  std::array<bool, kTransportCount> reported{};
  std::array<bool, kTransportCount> settled{};
};

DeviceListing::DeviceListing(SearchSnmp& snmp, SearchPlan plan, QV7720ModelNames qv7720Names)
    : impl_(std::make_shared<Impl>(snmp, std::move(plan), std::move(qv7720Names))) {
  impl_->onDevice = &onDevice;
  impl_->onTransportDone = &onTransportDone;
}

DeviceListing::~DeviceListing() {
  // Work still on the loop holds the rest of the listing until it ends or the loop goes.
  impl_->detached = true;
  impl_->onDevice = nullptr;
  impl_->onTransportDone = nullptr;
}

void DeviceListing::Start() { impl_->Start(); }

bool DeviceListing::Finished() const { return impl_->Finished(); }

const std::vector<SearchPass>& DeviceListing::Passes() const { return impl_->plan.passes; }

}  // namespace ps
