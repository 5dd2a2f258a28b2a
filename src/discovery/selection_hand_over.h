// The selection hand-over: the printer the user confirmed with OK, left for the calling
// program as six "Last Selected" values under the caller's "Installer" key (language string
// 141 + "\Installer"), and removed again when the user cancels. The pieces are here so that
// the port can be read on a request loop as well as with a blocking read; the discovery
// state's HandOverSelection and WithdrawSelection put them together.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "discovery/device_rows.h"
#include "modules/language_library.h"
#include "platform/registry.h"
#include "platform/registry_access.h"

namespace ps {

class CPrnSnmp;

// The object whose answer is the selected device's "Last Selected Port".
inline constexpr const char* kSelectedPortOid = "1.3.6.1.4.1.271828.2.3.50.1.6.1.2.1.1.7.1.1";

// The six value names (written together once the port has been read).
inline constexpr const char* kLastSelectedIp = "Last Selected IP";
inline constexpr const char* kLastSelectedName = "Last Selected Name";
inline constexpr const char* kLastSelectedLocation = "Last Selected Location";
inline constexpr const char* kLastSelectedModel = "Last Selected Model";
inline constexpr const char* kLastSelectedSnmpVersion = "Last Selected SNMP Version";
inline constexpr const char* kLastSelectedPort = "Last Selected Port";

// "<string 141>\Installer"; "" without a language library.
std::string HandOverKeyPath(const LanguageLibrary& language);

// Writes the six values in one transaction, so that a reader (or a process killed halfway)
// never sees the new printer's values beside an earlier port: the row's five column values
// (address, name, location, model, SNMP version text; each cut to 259 bytes) and "Last
// Selected Port", the port number in szPort (ParsePortNumber) or empty when the device gave
// none or its answer is no port; each stored with its NUL. True when written; when the store
// refuses the write nothing is changed (the dialog tells the user, with language string 49).
bool WriteHandOverValues(platform::HKEY hKey, const DeviceRow& row, const char* szPort);

// What a hand-over came to, for the dialog to tell: the values written (or nothing to write),
// no language library, or a store that refused the key or the values.
enum class HandOverOutcome { kHandedOver, kNoLanguageLibrary, kStoreRefused };

// The SNMP version the port read uses for a row: the version the row was found or typed in
// with (DeviceRow::snmpVersion, 1 or 3); 0 for a row of neither (the read keeps the version
// it has). Never the column's text, which the language library words.
int HandOverSnmpVersion(int rowSnmpVersion);

// The last part of a hand-over: once the port read (Snmp(), aimed and given its credentials)
// has answered or timed out, the six values are written together. Holds the open "Installer"
// key and the selected row until then.
class PendingPortRead {
 public:
  PendingPortRead(platform::UniqueHKEY key, DeviceRow row,
                  std::unique_ptr<CPrnSnmp> snmp);
  ~PendingPortRead();
  PendingPortRead(const PendingPortRead&) = delete;
  PendingPortRead& operator=(const PendingPortRead&) = delete;

  CPrnSnmp& Snmp() { return *snmp_; }
  // Writes the six values with the device's answer szPort (empty: no answer), as
  // WriteHandOverValues; false when the store refused them.
  bool Finish(const char* szPort);

 private:
  platform::UniqueHKEY key_;
  DeviceRow row_;
  std::unique_ptr<CPrnSnmp> snmp_;
};

// Points the read at the selected device's port object (timeout 3 s), with the SNMP version
// of its version text when bVersionWritten (see HandOverSnmpVersion; the hand-over passes
// true once its key is open, as the version is written with the other values). The read itself is
// snmp.SnmpGetStringValue, or snmp.PrepareRequest() on a request loop.
void AimPortQuery(CPrnSnmp& snmp, const DeviceRow& row, bool bVersionWritten);

}  // namespace ps
