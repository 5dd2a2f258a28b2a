// The identification's decisions, its reads over a DeviceReader, and the blocking reader over
// CPrnSnmp.
#include "identify/device_identification.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "identify/device_oids.h"
#include "identify/identification_steps.h"
#include "identify/installer_requests.h"
#include "snmp/prn_snmp.h"
#include "modules/string_ids.h"
#include "snmpsettings/snmp_settings_store.h"

namespace ps {
namespace {

// Security model USM, and the reserved argument every caller passes as 1.
constexpr int kSecurityModelUsm = 3;
constexpr int kReservedArgument = 1;

// The buffer starts zero-filled, so a load that writes nothing gives an empty text; a longer
// string is cut to 255 characters.
std::string LoadText(platform::HMODULE languageLibrary, platform::UINT id) {
  char szText[256] = {};
  platform::LoadStringA(languageLibrary, id, szText, sizeof szText);
  return szText;
}

// Reads through one CPrnSnmp, each GET into a zero-filled 260-byte buffer.
class PrnSnmpReader : public DeviceReader {
 public:
  // Holds only a reference: the CPrnSnmp must outlive the reader and already carry its version,
  // credentials, address and timeout.
  explicit PrnSnmpReader(CPrnSnmp& snmp) : snmp_(snmp) {}

  std::optional<std::string> Get(const char* szOid) override {
    std::array<char, CPrnSnmp::kValueBufferSize> szValue{};
    // The object must be set first, because the read below takes only the buffer and no
    // identifier.
    snmp_.FormPduWithOid(szOid);
    // Every code other than kSuccess counts as no answer. That drops the device when sysObjectID
    // is read, but only leaves a field empty in the descriptive step.
    if (snmp_.SnmpGetStringValue(szValue.data()) != CPrnSnmp::kSuccess) return std::nullopt;
    // The text ends at the first zero byte, so a value holding one is cut there.
    return std::string(szValue.data());
  }

 private:
  CPrnSnmp& snmp_;
};

// Sets the version and, for SNMPv3, the credentials; false when nothing may be sent.
bool SetVersionAndCredentials(CPrnSnmp& snmp, int nVersion,
                              const IdentifyCredentials& credentials) {
  const std::optional<int> version = IdentifySnmpVersionOf(nVersion);
  if (!version) return false;
  snmp.SetSnmpVersion(*version);
  // Version 1/2c needs no credentials, so a missing ID file does not matter here.
  if (*version == kSnmpVersionV1V2c) return true;
  // SNMPv3 without a decrypted ID file stops here; there is no fallback to version 1/2c.
  if (!credentials.idFileOk) return false;
  // The order differs from that of IdentifyCredentials: the privacy password comes before the user
  // name and the authentication password. The privacy code goes in twice, once as the security
  // level and once as it stands: code 2 gives level 3 and 2, code 1 gives level 2 and 1.
  snmp.PopulateV3Parameters("", credentials.privPassword, credentials.userName,
                            credentials.authPassword, credentials.firstString, "",
                            kSecurityModelUsm, IdentifySecurityLevelOf(credentials.privacyCode),
                            kReservedArgument, credentials.authProtocol, credentials.privacyCode);
  return true;
}

}  // namespace

std::optional<int> IdentifySnmpVersionOf(int nVersion) {
  switch (nVersion) {
    case kSnmpVersionV1V2c:
      return kSnmpVersionV1V2c;
    case kSnmpVersionV3:
    // With both versions configured the reads use SNMPv3 alone; a device that does not answer it
    // is not tried again with version 1.
    case kSnmpVersionBoth:
      return kSnmpVersionV3;
    default:
      return std::nullopt;
  }
}

int IdentifySecurityLevelOf(long lPrivacyCode) { return lPrivacyCode == 2 ? 3 : 2; }

std::string NameObjectOid(NameObject nameObject) {
  std::string oid = kControllerNameOid;
  if (nameObject == NameObject::WithSuffix) oid += ".1";
  return oid;
}

// IdentificationSteps::Answer assigns the values to the identity's fields by position, so a change
// of order here must be made there too.
std::array<std::string, 3> DescriptiveOidsOf(const DeviceClass& deviceClass) {
  return {NameObjectOid(deviceClass.nameObject), kSysNameOid, kControllerLocationOid};
}

std::optional<DeviceClass> AcceptedClass(const std::optional<DeviceClass>& deviceClass,
                                         const FamilySelection& selection) {
  // The test for a class comes first, since the family can only be read from a class that exists.
  if (!deviceClass || !selection.IsSelected(deviceClass->family)) return std::nullopt;
  return deviceClass;
}

QV7720ModelNames LoadQV7720ModelNames(platform::HMODULE languageLibrary) {
  return {LoadText(languageLibrary, ids::kQV7720ModelName),
          LoadText(languageLibrary, ids::kQV7720OtherModelName)};
}

std::optional<DeviceIdentity> IdentifyWithReader(DeviceReader& reader,
                                                 const QV7720ModelNames& qv7720Names,
                                                 const FamilySelection& selection) {
  IdentificationSteps steps(qv7720Names, selection);
  // Runs two or three rounds for an accepted device: sysObjectID, the controller model for an
  // agent identifier, then the three descriptive reads. A dropped device ends the loop earlier.
  while (!steps.Done()) {
    std::vector<IdentificationSteps::Value> values;
    // A failed read still adds its nullopt, so each value keeps the position of its object. Answer
    // replaces the list behind Reads(), so it is called only after this loop.
    for (const std::string& oid : steps.Reads()) values.push_back(reader.Get(oid.c_str()));
    steps.Answer(values);
  }
  return steps.Result();
}

std::optional<DeviceIdentity> ReadDeviceIdentity(const char* szAddress, int nVersion,
                                                 const IdentifyCredentials& credentials,
                                                 int nTimeoutSeconds,
                                                 const QV7720ModelNames& qv7720Names,
                                                 const FamilySelection& selection) {
  CPrnSnmp snmp;
  if (!SetVersionAndCredentials(snmp, nVersion, credentials)) return std::nullopt;
  snmp.SetIPOrIPXAddress(szAddress);
  snmp.SetTimeOut(nTimeoutSeconds);
  // The reader refers to snmp, which is declared before it and so is destroyed after it.
  PrnSnmpReader reader(snmp);
  return IdentifyWithReader(reader, qv7720Names, selection);
}

std::optional<snmp::Request> IdentifyRequestOf(const char* szAddress, int nVersion,
                                               const IdentifyCredentials& credentials,
                                               int nTimeoutSeconds) {
  CPrnSnmp snmp;
  if (!SetVersionAndCredentials(snmp, nVersion, credentials)) return std::nullopt;
  snmp.SetIPOrIPXAddress(szAddress);
  snmp.SetTimeOut(nTimeoutSeconds);
  // Only the first step uses this object as it stands; StartStep puts its own object into each
  // copy of the request.
  snmp.FormPduWithOid(kSysObjectIdOid);
  return snmp.PrepareRequest();
}

namespace {

// One identification in flight: the reads of its current step and their answers so far.
struct PendingIdentification {
  PendingIdentification(snmp::Request request, IdentificationSteps identificationSteps,
                        std::function<void(std::optional<DeviceIdentity>)> done)
      : base(std::move(request)), steps(std::move(identificationSteps)), onDone(std::move(done)) {}

  // The address, version, credentials and timeout shared by all reads of this device. It is copied
  // for each read and stays unchanged itself.
  snmp::Request base;
  IdentificationSteps steps;
  std::vector<IdentificationSteps::Value> values;
  // Reads of the current step that have not answered yet, for example 3 when the descriptive step
  // starts.
  std::size_t pending = 0;
  std::function<void(std::optional<DeviceIdentity>)> onDone;
};

// Uses the same buffer size as PrnSnmpReader, so a long value is cut at the same length on both
// paths.
IdentificationSteps::Value ValueOf(const snmp::Response& response) {
  std::array<char, CPrnSnmp::kValueBufferSize> szValue{};
  if (CPrnSnmp::CopyResponseValue(response, szValue.data(), szValue.size()) != CPrnSnmp::kSuccess) {
    return std::nullopt;
  }
  return std::string(szValue.data());
}

// Sends the reads of the current step; the callback of the last answer calls this function again
// for the next one. The callbacks share ownership of the state, which keeps it alive between
// steps, but they hold `requests` by reference, so it must outlive the identification.
void StartStep(InstallerRequests& requests, const std::shared_ptr<PendingIdentification>& id) {
  if (id->steps.Done()) {
    auto onDone = std::move(id->onDone);
    onDone(id->steps.Result());
    return;
  }
  // A copy: the last answer may come from inside StartRequest and move the steps on.
  const std::vector<std::string> reads = id->steps.Reads();
  // One slot for each read: the answers may arrive in any order, and the index captured with each
  // request puts them back in the order of Reads().
  id->values.assign(reads.size(), std::nullopt);
  // Set to the full count before the first request starts. If it grew with each request, an answer
  // given inside StartRequest would bring it to 0 and end the step with reads still unsent.
  id->pending = reads.size();
  for (std::size_t i = 0; i < reads.size(); ++i) {
    snmp::Request request = id->base;
    request.oids = {reads[i]};
    requests.StartRequest(request, [&requests, id, i](const snmp::Response& response) {
      id->values[i] = ValueOf(response);
      // With three reads the count goes 2, 1, 0, and only the answer that reaches 0 moves the
      // steps on.
      if (--id->pending > 0) return;
      id->steps.Answer(id->values);
      StartStep(requests, id);
    });
  }
}

}  // namespace

void StartDeviceIdentification(InstallerRequests& requests, const char* szAddress, int nVersion,
                               const IdentifyCredentials& credentials, int nTimeoutSeconds,
                               const QV7720ModelNames& qv7720Names,
                               const FamilySelection& selection,
                               std::function<void(std::optional<DeviceIdentity>)> onDone) {
  std::optional<snmp::Request> request =
      IdentifyRequestOf(szAddress, nVersion, credentials, nTimeoutSeconds);
  if (!request) {
    onDone(std::nullopt);
    return;
  }
  StartStep(requests, std::make_shared<PendingIdentification>(
                          std::move(*request), IdentificationSteps(qv7720Names, selection),
                          std::move(onDone)));
}

}  // namespace ps
