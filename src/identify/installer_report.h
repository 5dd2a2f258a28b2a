// The installer device report: what the silent installer search writes for every device of
// the caller's families, as numbered values ("Address1", "Name1", "SNMP Version1",
// "Location1", "Model1", then ...2) under the installer key (language string 146).
//
// A report has two halves. The reads (InstallerDeviceReads) come from the device over SNMP
// version 1 (installer_device_reads.h); applying them (ApplyInstallerReport) takes the next
// report number and writes the values. The sequential report does one after the other; the
// installer search reads many devices at once and applies the results in the order of the
// sequential run, so the store ends up the same. The language library and the counter are
// the caller's (the discovery state's): the report keeps nothing between devices.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "modules/string_ids.h"
#include "platform/module_loader.h"
#include "platform/win32_types.h"

namespace ps {

// Language string of the installer key path (its backslashes doubled in the string table).
inline constexpr unsigned kInstallerKeyString = ids::kInstallerReportKey;

// Every value text fits a 260-byte field: at most 259 characters.
inline constexpr std::size_t kInstallerFieldChars = 259;

// The transport of an address text: two or more colons make IPv6; otherwise up to 15
// characters IPv4, 16 to 21 IPX (network:node); a longer text names nothing to read.
enum class InstallerAddressKind { IPv4, IPv6, Ipx, None };
InstallerAddressKind InstallerAddressKindOf(std::string_view szAddress);

// What the reads of one device gave.
struct InstallerDeviceReads {
  // The sysObjectID as dotted text; nullopt when the device did not answer the GET, answered
  // with an error status or with a value that is not an OBJECT IDENTIFIER.
  std::optional<std::string> sysObjectId;
  // The descriptive values, empty when their read failed; each at most 259 characters.
  std::string name;
  std::string model;
  std::string location;
};

// The five values of one reported device, as written.
struct InstallerDeviceValues {
  std::string address;
  std::string name;
  std::string snmpVersion;  // nothing fills it: always empty
  std::string location;
  std::string model;
};

// One device's write, as the installer search records it (ApplyInstallerReport).
struct InstallerWrite {
  // In: write nothing (an earlier write of the run failed; the number is still taken).
  bool holdStore = false;
  // Out: the store's result; ERROR_SUCCESS also when nothing was written.
  platform::LONG result = platform::ERROR_SUCCESS;
  bool written = false;          // out: the five values are stored
  InstallerDeviceValues values;  // out: the values of a reported device
};

// A value of the device as the report keeps it: the text up to its first NUL, cut to 259
// bytes, before a UTF-8 character that would not fit whole.
std::string InstallerFieldText(std::string_view value);

// Language string 146 with every doubled backslash made single; empty when the library holds
// no such string.
std::string InstallerKeyPath(platform::HMODULE languageLibrary);

// Writes the five values of device n under the key (created when missing): Address, Name,
// SNMP Version, Location, Model, each REG_SZ with its NUL counted, in one transaction, so
// another process sees all five or none. The store's result (RegSetKeyValuesA).
platform::LONG WriteInstallerDeviceValues(const std::string& keyPath, int n,
                                          const InstallerDeviceValues& values);

// Whether a value name is one of the numbered device values ("Address", "Name", "SNMP
// Version", "Location" or "Model", in any ASCII case, then a decimal number as "%d" writes
// it) with a number above n.
bool IsInstallerDeviceValueAbove(std::string_view name, int n);

// The last write of a run that reported n devices, in one transaction: device n's five values
// (when `last` is given) and the removal of every numbered device value above n, so that a
// caller reading Address1, Address2, ... until one is missing sees exactly this run. With
// nothing to write and no installer key, nothing is created. The store's result.
platform::LONG WriteInstallerReportEnd(const std::string& keyPath, int n,
                                       const InstallerDeviceValues* last);

// Applies one device's reads: without a language library (null) nothing (the caller tells the
// user); nothing for a device without a sysObjectID or of a
// family the caller code does not report; otherwise the device takes the next number
// (++nReportCount, also when its values cannot be written) and its five values are written
// under the installer key. Returns the number given to the device, 0 when it was not reported.
// `write`, when given, can hold the store back (a run whose store failed writes no more, or a
// run that writes its devices itself) and receives what was written and the store's result.
int ApplyInstallerReport(platform::HMODULE languageLibrary, int& nReportCount,
                         const char* szAddress, int nCallerCode, const InstallerDeviceReads& reads,
                         InstallerWrite* write = nullptr);

// Reads the device at the address text (IPv4 dotted, IPv6 without brackets, IPX
// network:node; blocks for the reads, 3 s timeout each) and applies the reads as
// ApplyInstallerReport does. Without a language library nothing, no reads.
void ReadAndApplyInstallerReport(platform::HMODULE languageLibrary, int& nReportCount,
                                 const char* szAddress, int nCallerCode);

}  // namespace ps
