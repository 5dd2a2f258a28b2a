// The SNMP side of the installer device report: the requests it sends to one address and how
// their answers become InstallerDeviceReads. All requests use SNMP version 1, community
// "public" and a 3-second timeout:
//   1. GET sysObjectID (1.3.6.1.2.1.1.2.0); the value's text, whatever its type, is what the
//      family tests classify;
//   2. for a device of the caller's families: GET of the name object with ".1" appended,
//      GETNEXT of 1.3.6.1.2.1.25.3.2.1.3 (the first device description) and GET of the
//      location object; each gives its OCTET STRING value, anything else gives "".
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "identify/device_oids.h"
#include "identify/installer_report.h"
#include "identify/installer_requests.h"
#include "snmp/snmp_request.h"

namespace ps {

// The order of the descriptive reads.
enum class InstallerRead { Name = 0, Model = 1, Location = 2 };

// The target of every read of the address: the transport follows InstallerAddressKindOf.
// nullopt when the text names no address of that kind (then every read fails).
std::optional<snmp::Target> InstallerTargetOf(std::string_view szAddress);

snmp::Request SysObjectIdRequest(const snmp::Target& target);
snmp::Request DescriptiveRequest(const snmp::Target& target, InstallerRead read);

// The sysObjectID text of the answer, whatever the value's type (an OBJECT IDENTIFIER in
// dotted decimals, a text as it stands up to its first NUL and at most 259 characters);
// nullopt for no answer, an error status, no value or an empty text.
std::optional<std::string> SysObjectIdOf(const snmp::Response& response);

// The text a descriptive read leaves in its field: the OCTET STRING value up to its first NUL
// and at most 259 characters; "" for a failed read or a value of another type.
std::string DescriptiveValueOf(const snmp::Response& response);

// Stores one descriptive answer in its field of the reads.
void SetDescriptiveValue(InstallerDeviceReads& reads, InstallerRead read,
                         const snmp::Response& response);

// The report's reads, one after another: each request runs to its end (requests.RunUntilIdle)
// before the next is sent. The descriptive reads happen only for a device whose sysObjectID
// is of one of the caller's families.
InstallerDeviceReads ReadInstallerDevice(InstallerRequests& requests, std::string_view szAddress,
                                         int nCallerCode);

// The same reads without waiting: the sysObjectID request is started now, the three
// descriptive requests together once it has answered; onDone gets the reads after the last
// answer. Runs inside the caller's requests.RunUntilIdle; the answers are exactly what
// ReadInstallerDevice would have read.
void StartInstallerDeviceRead(InstallerRequests& requests, const std::string& szAddress,
                              int nCallerCode, std::function<void(InstallerDeviceReads)> onDone);

}  // namespace ps
