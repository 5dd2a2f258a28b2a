// CheckV3Device: decrypts an ID file and reads one object of each device over SNMPv3 with its
// credentials, all devices at once. The decrypted texts are wiped as soon as the reads are
// done.
#include "snmpsettings/v3_device_check.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "snmp/prn_snmp.h"
#include "snmp/request_loop.h"
#include "snmpsettings/configured_v3_credentials.h"
#include "snmpsettings/snmp_settings_store.h"

namespace ps {

namespace {

// Checks SNMPv3 devices by reading one object from each with the credentials of an ID file.
// PrepareV3CheckReads decrypts the file once and builds one optional request per address, and
// IsV3CheckResponse turns a response into a yes or no. CheckV3DevicesWithIdFile joins the two
// through a request loop, while the single-device and store forms only delegate. Slot i belongs to
// address i throughout, so an address without a request still keeps its place.
bool IsAsciiLetterOrDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

long V3AuthProtocolOf(int nIdFileAuthCode) {
  switch (nIdFileAuthCode) {
    case 1:
      return 2;
    case 2:
      return 3;
    default:
      return nIdFileAuthCode;
  }
}

// An empty name fails too, because its first character is the terminating null.
bool IsV3CheckAnswer(const char* szValue) {
  return szValue != nullptr && IsAsciiLetterOrDigit(szValue[0]);
}

std::vector<std::optional<snmp::Request>> PrepareV3CheckReads(
    const std::string& strIdFile, const std::vector<std::string>& addresses) {
  // Sized before any early return, so callers get one slot per address even when the file is
  // missing.
  std::vector<std::optional<snmp::Request>> reads(addresses.size());
  std::error_code ec;
  // The error_code overload makes a failed file lookup count as missing instead of throwing.
  if (addresses.empty() || !std::filesystem::exists(strIdFile, ec)) return reads;
  V3IdFileCredentials credentials;
  if (DecryptIdFileCredentials(strIdFile, credentials) != IdFileDecryption::kDecrypted) {
    return reads;
  }
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    CPrnSnmp snmp(kV3CheckOid, 3, addresses[i].c_str(), 3);
    PopulateV3Credentials(snmp, credentials);
    reads[i] = snmp.PrepareRequest();
  }
  return reads;
}

bool IsV3CheckResponse(const snmp::Response& response) {
  // The buffer is judged only after a successful copy.
  char szValue[CPrnSnmp::kValueBufferSize] = {};
  return CPrnSnmp::CopyResponseValue(response, szValue) == CPrnSnmp::kSuccess &&
         IsV3CheckAnswer(szValue);
}

std::vector<bool> CheckV3DevicesWithIdFile(const std::string& strIdFile,
                                           const std::vector<std::string>& addresses) {
  std::vector<bool> answered(addresses.size(), false);
  std::vector<std::optional<snmp::Request>> reads = PrepareV3CheckReads(strIdFile, addresses);
  // One loop for all of them: the keys are derived once, and the reads wait together.
  snmp::RequestLoop loop;
  for (std::size_t i = 0; i < reads.size(); ++i) {
    // Skipped addresses keep the false set above.
    if (!reads[i]) continue;
    // The callback holds answered by reference, so the vector must outlive the loop's run; i is
    // copied because it changes with each pass.
    loop.Submit(std::move(*reads[i]), [&answered, i](const snmp::Response& response) {
      answered[i] = IsV3CheckResponse(response);
    });
  }
  loop.Run();
  return answered;
}

bool CheckV3DeviceWithIdFile(const std::string& strIdFile, std::string_view strAddress) {
  // One address gives exactly one result, so front() has an element to return.
  return CheckV3DevicesWithIdFile(strIdFile, {std::string(strAddress)}).front();
}

bool CSnmpSettingsStore::CheckV3Device(std::string_view strAddress) const {
  return CheckV3DeviceWithIdFile(WorkingIdFile(), strAddress);
}

std::vector<std::optional<snmp::Request>> CSnmpSettingsStore::PrepareV3CheckReads(
    const std::vector<std::string>& addresses) const {
  // The ps:: prefix is needed: inside the class the plain name finds this member, which hides the
  // free function.
  return ps::PrepareV3CheckReads(WorkingIdFile(), addresses);
}

}  // namespace ps
