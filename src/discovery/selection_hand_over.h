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
#include "outside/language_library.h"
#include "platform/registry.h"
#include "platform/registry_access.h"

namespace ps {

class CPrnSnmp;

// The object whose answer is the selected device's "Last Selected Port".
inline constexpr const char* kSelectedPortOid = "1.3.6.1.4.1.271828.2.3.50.1.6.1.2.1.1.7.1.1";

// The six value names, in the order OK writes them (the port last, after its read).
inline constexpr const char* kLastSelectedIp = "Last Selected IP";
inline constexpr const char* kLastSelectedName = "Last Selected Name";
inline constexpr const char* kLastSelectedLocation = "Last Selected Location";
inline constexpr const char* kLastSelectedModel = "Last Selected Model";
inline constexpr const char* kLastSelectedSnmpVersion = "Last Selected SNMP Version";
inline constexpr const char* kLastSelectedPort = "Last Selected Port";

// "<string 141>\Installer"; "" without a language library.
std::string HandOverKeyPath(const LanguageLibrary& language);

// Writes the row's five column values (address, name, location, model, SNMP version text, in
// that order; each cut to 259 bytes, stored with its NUL). Each value that cannot be written
// shows language string 49 (empty caption) and the next one is still written. True when the
// SNMP version value was written.
bool WriteSelectionValues(platform::HKEY hKey, const DeviceRow& row,
                          const LanguageLibrary& language);
// Writes "Last Selected Port" (empty when the device gave no answer), with the same message
// when it cannot be written.
void WriteSelectedPort(platform::HKEY hKey, const char* szPort, const LanguageLibrary& language);

// The SNMP version the port read uses for a row: the version the row was found or typed in
// with (DeviceRow::snmpVersion, 1 or 3); 0 for a row of neither (the read keeps the version
// it has). Never the column's text, which the language library words.
int HandOverSnmpVersion(int rowSnmpVersion);

// The last part of a hand-over: the five column values are written, "Last Selected Port"
// follows once the port read (Snmp(), aimed and given its credentials) has answered or timed
// out. Holds the open "Installer" key and the language library until then.
class PendingPortRead {
 public:
  // The language library is the caller's (not owned; it outlives the read).
  PendingPortRead(const LanguageLibrary& language, platform::UniqueHKEY key,
                  std::unique_ptr<CPrnSnmp> snmp);
  ~PendingPortRead();
  PendingPortRead(const PendingPortRead&) = delete;
  PendingPortRead& operator=(const PendingPortRead&) = delete;

  CPrnSnmp& Snmp() { return *snmp_; }
  // Writes "Last Selected Port": szPort, empty when the device gave no answer.
  void Finish(const char* szPort);

 private:
  const LanguageLibrary& language_;
  platform::UniqueHKEY key_;
  std::unique_ptr<CPrnSnmp> snmp_;
};

// Points the read at the selected device's port object (timeout 3 s), with the SNMP version
// of its version text when bVersionWritten (see HandOverSnmpVersion). The read itself is
// snmp.SnmpGetStringValue, or snmp.PrepareRequest() on a request loop.
void AimPortQuery(CPrnSnmp& snmp, const DeviceRow& row, bool bVersionWritten);

}  // namespace ps
