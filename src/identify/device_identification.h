// The device identification without the device list: for one address that a discovery found,
// the reads and decisions that tell whether the device is one of the family's controllers,
// whether the user wants its family, and what it calls itself.
//
// The decisions are separate from the reading, so that a blocking read (ReadDeviceIdentity,
// through CPrnSnmp) and a search that reads many devices at once on one request loop
// (StartDeviceIdentification) share them, step by step (identification_steps.h):
//   1. GET sysObjectID; no answer: the device is dropped;
//   2. for an agent identifier (NeedsControllerModel), GET the controller model;
//   3. ClassifyDevice; no family, or a family not selected (AcceptedClass): dropped;
//   4. GET the name object of the class, the system name and the location
//      (DescriptiveOidsOf); a read that fails leaves its field empty.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "identify/controller_classification.h"
#include "identify/family_selection.h"
#include "platform/module_loader.h"
#include "snmp/snmp_request.h"

namespace ps {

// The SNMPv3 credentials of a decrypted ID file, in the file's order, with the protocol codes
// as CPrnSnmp takes them (authentication 2 or 3) and as the file holds them (privacy 1 or 2).
// Only read when idFileOk is true; null texts count as empty.
struct IdentifyCredentials {
  bool idFileOk = false;
  const char* firstString = nullptr;
  const char* userName = nullptr;
  const char* authPassword = nullptr;
  const char* privPassword = nullptr;
  long authProtocol = 0;
  long privacyCode = 0;
};

// What an accepted device calls itself; each at most 259 characters, empty when its read
// failed.
struct DeviceIdentity {
  std::string name;
  std::string systemName;  // shown in the list's model column
  std::string location;
};

// The version the reads use, from the version codes of the SNMP settings (1, 3, and 13 for
// both versions configured): 1 for 1, 3 for 3 and 13; nullopt (nothing is read) otherwise.
std::optional<int> IdentifySnmpVersionOf(int nVersion);

// CPrnSnmp's security level for the privacy code: 3 (authentication and privacy) for 2,
// 2 (authentication only) otherwise.
int IdentifySecurityLevelOf(long lPrivacyCode);

// The name object as it stands (N) or with ".1" appended (N.1).
std::string NameObjectOid(NameObject nameObject);

// The objects of the descriptive reads in their order: the class's name object, the system
// name, the location.
std::array<std::string, 3> DescriptiveOidsOf(const DeviceClass& deviceClass);

// The class when its family is selected; nullopt for no class or a family not selected.
std::optional<DeviceClass> AcceptedClass(const std::optional<DeviceClass>& deviceClass,
                                         const FamilySelection& selection);

// The text of language strings 67 and 68 (empty without the library).
QV7720ModelNames LoadQV7720ModelNames(platform::HMODULE languageLibrary);

// One device's GETs: the value text of the object, or nullopt when the device did not answer.
class DeviceReader {
 public:
  virtual ~DeviceReader() = default;
  virtual std::optional<std::string> Get(const char* szOid) = 0;
};

// The reads and decisions of the file comment over the reader, one read after the other.
// nullopt when the device is dropped.
std::optional<DeviceIdentity> IdentifyWithReader(DeviceReader& reader,
                                                 const QV7720ModelNames& qv7720Names,
                                                 const FamilySelection& selection);

// The same through one CPrnSnmp for the address (as discovery printed it, a link-local IPv6
// address with its "%scope"), blocking for each read up to nTimeoutSeconds. Version 1 reads
// with SNMP version 1/2c; version 3 or 13 with SNMPv3 and the credentials, and without a
// decrypted ID file sends nothing; any other version sends nothing.
std::optional<DeviceIdentity> ReadDeviceIdentity(const char* szAddress, int nVersion,
                                                 const IdentifyCredentials& credentials,
                                                 int nTimeoutSeconds,
                                                 const QV7720ModelNames& qv7720Names,
                                                 const FamilySelection& selection);

// The GET of sysObjectID as ReadDeviceIdentity would send it to the address, with the version,
// credentials and timeout it would use; the identification's other reads differ only in their
// object. nullopt when nothing may be sent (a version other than 1, 3 and 13; SNMPv3 without
// a decrypted ID file or with credentials CPrnSnmp cannot use; no address).
std::optional<snmp::Request> IdentifyRequestOf(const char* szAddress, int nVersion,
                                               const IdentifyCredentials& credentials,
                                               int nTimeoutSeconds);

class InstallerRequests;

// The same reads and decisions as ReadDeviceIdentity without waiting: each step's reads go
// out together through `requests` (the descriptive three at once), the next step when the
// last has answered, and onDone gets the result after the last answer (at once, from here,
// when nothing may be sent). Answers are taken as CPrnSnmp takes them (CopyResponseValue), so
// the result is what the blocking path reads from the same answers.
void StartDeviceIdentification(InstallerRequests& requests, const char* szAddress, int nVersion,
                               const IdentifyCredentials& credentials, int nTimeoutSeconds,
                               const QV7720ModelNames& qv7720Names,
                               const FamilySelection& selection,
                               std::function<void(std::optional<DeviceIdentity>)> onDone);

}  // namespace ps
