// CheckV3Device: whether one device answers over SNMPv3 with the credentials of an ID file.
// The settings store's CheckV3Device uses the caller's working ID file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "snmp/snmp_request.h"

namespace ps {

// The Printer MIB's general printer name of entry 1: the object the check reads.
inline constexpr const char* kV3CheckOid = "1.3.6.1.2.1.43.5.1.1.16.1";

// The SNMP component's authentication protocol code (CPrnSnmp::PopulateV3Parameters) for an
// ID file's authentication code: 1 (HMAC-MD5) is 2 and 2 (HMAC-SHA) is 3; any other code is
// passed on as the ID file holds it, as the discovery does.
long V3AuthProtocolOf(int nIdFileAuthCode);

// Whether the check's answer (null: none) shows a printer: a name that starts with an ASCII
// letter or digit.
bool IsV3CheckAnswer(const char* szValue);

// True when the ID file exists and decrypts, and the device at strAddress (an IPv4, IPv6 or
// IPX text as the discovery printed it) returns a printer name that starts with an ASCII
// letter or digit. Blocks for at most the SNMP component's timeout (3 seconds).
bool CheckV3DeviceWithIdFile(const std::string& strIdFile, std::string_view strAddress);
// The same check of several devices, all read at once: one result per address, in order.
// Blocks for at most one timeout (3 seconds) however many there are; the ID file is
// decrypted once.
std::vector<bool> CheckV3DevicesWithIdFile(const std::string& strIdFile,
                                           const std::vector<std::string>& addresses);

// The check's reads for a request loop of the caller's, one per address: nullopt for an
// address that cannot be read (the check fails without traffic), all nullopt when the ID
// file is missing or does not decrypt. The reads carry the file's credentials: drop them
// with the loop. IsV3CheckResponse tells a read's result.
std::vector<std::optional<snmp::Request>> PrepareV3CheckReads(
    const std::string& strIdFile, const std::vector<std::string>& addresses);
bool IsV3CheckResponse(const snmp::Response& response);

}  // namespace ps
