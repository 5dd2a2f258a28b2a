// The requests of the installer device report and the reading of their answers.
#include "identify/installer_device_reads.h"

#include <memory>

#include "identify/installer_families.h"

namespace ps {
namespace {

// The BER tag of an OCTET STRING, the only value type that DescriptiveValueOf accepts.
constexpr int kAsnOctetString = 0x04;

// Builds a request for a single object from a copy of the target, so one target can serve all
// reads of a device.
snmp::Request RequestOf(const snmp::Target& target, snmp::Operation operation, std::string oid) {
  snmp::Request request{target};
  request.operation = operation;
  request.oids.push_back(std::move(oid));
  return request;
}

bool FamilyMatchesKind(snmp::AddressFamily family, InstallerAddressKind kind) {
  switch (kind) {
    case InstallerAddressKind::IPv4:
      return family == snmp::AddressFamily::kIPv4;
    case InstallerAddressKind::IPv6:
      return family == snmp::AddressFamily::kIPv6;
    case InstallerAddressKind::Ipx:
      return family == snmp::AddressFamily::kIPX;
    case InstallerAddressKind::None:
      return false;
  }
  // Reached only for a value that is none of the enumerators.
  return false;
}

}  // namespace

std::optional<snmp::Target> InstallerTargetOf(std::string_view szAddress) {
  // The kind is taken from the text first and then checked against the family of the parsed
  // address; both must agree.
  InstallerAddressKind kind = InstallerAddressKindOf(szAddress);
  if (kind == InstallerAddressKind::None) return std::nullopt;
  std::optional<snmp::PeerAddress> address = snmp::PeerAddress::Parse(szAddress);
  // A text of one kind's length that reads as another kind ("198.51.100.111/161" has the
  // length of an IPX text) names nothing the report can read.
  if (!address || !FamilyMatchesKind(address->family(), kind)) return std::nullopt;
  snmp::Target target{*address};
  // Version, community and timeout are fixed here and do not come from the caller, unlike those of
  // the device identification.
  target.version = snmp::Version::kV1;
  target.community = snmp::kDefaultCommunity;
  target.timeout = snmp::kDefaultTimeout;
  return target;
}

snmp::Request SysObjectIdRequest(const snmp::Target& target) {
  return RequestOf(target, snmp::Operation::kGet, kSysObjectIdOid);
}

snmp::Request DescriptiveRequest(const snmp::Target& target, InstallerRead read) {
  switch (read) {
    case InstallerRead::Name:
      // Always with the suffix, since the rows of the PC-based models, which serve the name
      // without it, are not used by the installer report.
      return RequestOf(target, snmp::Operation::kGet, std::string(kControllerNameOid) + ".1");
    case InstallerRead::Model:
      // The identifier names a column without a row index, so a plain GET would find no value;
      // GETNEXT returns the first object after it, whatever index the device uses.
      return RequestOf(target, snmp::Operation::kGetNext, kDeviceDescrColumnOid);
    case InstallerRead::Location:
      break;
  }
  // Location leaves the switch to get here, so the function returns a request on every path.
  return RequestOf(target, snmp::Operation::kGet, kControllerLocationOid);
}

std::optional<std::string> SysObjectIdOf(const snmp::Response& response) {
  // Whatever the value's type, its text is what the family tests see (an agent that serves
  // its sysObjectID as a text is classified like one that serves an OBJECT IDENTIFIER).
  const std::string* text = response.ValueText(0);
  if (text == nullptr) return std::nullopt;
  std::string printable = InstallerFieldText(*text);
  // A text with nothing left after InstallerFieldText counts as no answer, and the descriptive
  // reads are then not sent.
  if (printable.empty()) return std::nullopt;
  return printable;
}

std::string DescriptiveValueOf(const snmp::Response& response) {
  const std::string* text = response.ValueText(0);
  // The null test comes first, so the type is looked at only when the first value exists. Here the
  // type matters, unlike for sysObjectID: a number, for instance, leaves the field empty.
  if (text == nullptr || response.varbinds[0].type != kAsnOctetString) return {};
  return InstallerFieldText(*text);
}

// Both the blocking and the callback path store their answers through this function, so the same
// answers give the same report.
void SetDescriptiveValue(InstallerDeviceReads& reads, InstallerRead read,
                         const snmp::Response& response) {
  std::string value = DescriptiveValueOf(response);
  switch (read) {
    case InstallerRead::Name:
      reads.name = std::move(value);
      break;
    case InstallerRead::Model:
      reads.model = std::move(value);
      break;
    case InstallerRead::Location:
      reads.location = std::move(value);
      break;
  }
}

namespace {

// The blocking path reads in this order. The callback path starts all of them together and counts
// their answers, so its count must equal the number of entries.
constexpr InstallerRead kDescriptiveReads[] = {InstallerRead::Name, InstallerRead::Model,
                                               InstallerRead::Location};

snmp::Response RunOne(InstallerRequests& requests, const snmp::Request& request) {
  snmp::Response response;
  // The callback writes to a local variable, so the requests must have run to the end before this
  // function returns.
  requests.StartRequest(request, [&response](const snmp::Response& r) { response = r; });
  requests.RunUntilIdle();
  return response;
}

bool WantsDescriptiveReads(const InstallerDeviceReads& reads, int nCallerCode) {
  // The test for a value must come before the dereference: without a sysObjectID no family can be
  // recognised and no more is read.
  return reads.sysObjectId && IsReportedForCaller(nCallerCode, *reads.sysObjectId);
}

}  // namespace

InstallerDeviceReads ReadInstallerDevice(InstallerRequests& requests, std::string_view szAddress,
                                         int nCallerCode) {
  InstallerDeviceReads reads;
  std::optional<snmp::Target> target = InstallerTargetOf(szAddress);
  if (!target) return reads;  // no address: every read fails
  // This read decides whether the others are sent: for a device that is not reported for this
  // caller, only sysObjectId is filled.
  reads.sysObjectId = SysObjectIdOf(RunOne(requests, SysObjectIdRequest(*target)));
  if (!WantsDescriptiveReads(reads, nCallerCode)) return reads;
  for (InstallerRead read : kDescriptiveReads) {
    SetDescriptiveValue(reads, read, RunOne(requests, DescriptiveRequest(*target, read)));
  }
  return reads;
}

void StartInstallerDeviceRead(InstallerRequests& requests, const std::string& szAddress,
                              int nCallerCode, std::function<void(InstallerDeviceReads)> onDone) {
  std::optional<snmp::Target> target = InstallerTargetOf(szAddress);
  if (!target) {
    // Called from here, before this function returns, so the caller must be ready for its callback
    // at that point.
    onDone(InstallerDeviceReads{});
    return;
  }
  struct DeviceRead {
    InstallerDeviceReads reads;
    int pending = 0;
    std::function<void(InstallerDeviceReads)> onDone;
  };
  // Owned jointly by the callbacks, because this function returns while the reads may still be
  // under way.
  auto state = std::make_shared<DeviceRead>();
  state->onDone = std::move(onDone);
  // The target is captured by value, since the local one may be gone when the answer arrives;
  // `requests` is captured by reference and must still exist then.
  requests.StartRequest(SysObjectIdRequest(*target), [&requests, state, target = *target,
                                                      nCallerCode](const snmp::Response& response) {
    state->reads.sysObjectId = SysObjectIdOf(response);
    if (!WantsDescriptiveReads(state->reads, nCallerCode)) {
      state->onDone(std::move(state->reads));
      return;
    }
    // Set before the loop, because an answer may already come from inside StartRequest; counting
    // up while sending could report a device too early.
    state->pending = 3;
    for (InstallerRead read : kDescriptiveReads) {
      requests.StartRequest(DescriptiveRequest(target, read),
                            [state, read](const snmp::Response& answer) {
                              SetDescriptiveValue(state->reads, read, answer);
                              // The answers may come in any order; the one that brings the count
                              // from 1 to 0 hands over the reads, so onDone is called once.
                              if (--state->pending == 0) state->onDone(std::move(state->reads));
                            });
    }
  });
}

}  // namespace ps
