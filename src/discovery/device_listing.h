// The device listing: a search for programs that list every printer they find as soon as it is
// identified (the CUPS backend), not as rows in the sequential order. It sends the passes of
// the plan of a device listing (PlanSearch for SearchPurpose::kDeviceListing: IPv4 and IPv6,
// the listing's version mode, ID file and wait), identifies each responder as the discovery
// does (StartDeviceIdentification) with the plan's credentials, families and read timeout,
// and then reads what a print
// queue needs: the port object, the host-resources device description (the first object of
// the column, as the installer reads it) and, for telling one printer's answers apart from
// another's, its snmpEngineID. Each identified printer goes to onDevice once per answer: a
// printer answering over IPv4 and IPv6, or to both SNMP versions, comes once per answer (the
// caller decides which it keeps), with the engine ID that says they are one agent.
//
// Every read ends by the plan's network bound (one wait and one read timeout) after Start():
// reads started late get the time left, so the listing ends then however many printers
// answer.
//
// Single-threaded: Start() and every handler run on the caller's thread, inside the steps of
// the SearchSnmp's loop.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "discovery/search_pass.h"
#include "discovery/search_plan.h"
#include "identify/controller_family.h"
#include "identify/device_identification.h"
#include "identify/family_selection.h"

namespace ps {

class SearchSnmp;

// The snmpEngineID object (SNMP-FRAMEWORK-MIB): unique per agent, served by net-snmp's agent
// to version 1 and SNMPv3 requests alike.
inline constexpr const char* kSnmpEngineIdOid = "1.3.6.1.6.3.10.2.1.1.0";

// What the reads of one answer are made with: a listing takes it from its plan
// (ListingReadsOf), add-queue's single read fills it in itself.
struct DeviceListingRequest {
  // The texts are not copied: they must outlive the reads.
  IdentifyCredentials credentials;
  FamilySelection families = FamilySelection::All();
  QV7720ModelNames qv7720Names;
  int readTimeoutSeconds = 3;  // each read's timeout
  int maxInFlight = 256;
};

// The reads' inputs of the plan: its credentials (whose texts the plan holds: valid while the
// plan lives), families and read timeout.
DeviceListingRequest ListingReadsOf(const SearchPlan& plan, QV7720ModelNames qv7720Names);

// One identified answer.
struct ListedDevice {
  SearchTransport transport = SearchTransport::IPv4;
  int snmpVersion = 1;  // 1 or 3: the pass's version
  std::string address;  // AnswerAddressText: IPv4 dotted, IPv6 full form ("%if" for link-local)
  ControllerFamily family = ControllerFamily::Alder;
  DeviceIdentity identity;  // name object, system name, location
  std::string model;        // host-resources device description; "" when not served
  std::string port;         // the port object's text; "" when not served
  std::string engineId;     // raw bytes; "" when the agent gave none
};

class DeviceListing {
 public:
  // Sends the plan's passes and reads each answer with its credentials, families and read
  // timeout; the listing holds the plan (and so its credentials) until its work has ended.
  // `snmp` is not owned and must outlive the listing and the work it starts.
  DeviceListing(SearchSnmp& snmp, SearchPlan plan, QV7720ModelNames qv7720Names);
  ~DeviceListing();
  DeviceListing(const DeviceListing&) = delete;
  DeviceListing& operator=(const DeviceListing&) = delete;

  // Each identified answer, as soon as its reads are done.
  std::function<void(const ListedDevice&)> onDevice;
  // Once per transport that was searched, when its every pass has ended and every answer of it
  // has been read (or dropped); before Finished() turns true.
  std::function<void(SearchTransport)> onTransportDone;

  // Sends every pass of the plan. Returns at once; one start per listing.
  void Start();
  // Started, and every pass and read has ended.
  bool Finished() const;
  // The passes the listing sends (after Start()).
  const std::vector<SearchPass>& Passes() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

class InstallerRequests;

// One address's reads as the listing makes them: the identification, then (for an accepted
// printer) the port object, the device description and, when `device.engineId` is empty, the
// engine ID. `device` carries the transport, version, address and any engine ID already known;
// onDone gets it filled in, or nullopt when the address gave no accepted printer. `request`
// (and its credentials' texts) must outlive the reads.
void StartListedDeviceRead(InstallerRequests& requests, ListedDevice device,
                           const DeviceListingRequest& request,
                           std::function<void(std::optional<ListedDevice>)> onDone);

}  // namespace ps
