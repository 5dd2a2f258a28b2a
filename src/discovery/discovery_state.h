// DiscoveryState: what the discovery engine keeps while it runs for one caller: the language
// library, the NetWare client check and its thresholds, the transports and addresses of the
// local network, the search settings, the device list and the installer report's counter.
// Its fields are private; the discovery dialog holds one (CDseDiscoveryDlg::State()), and the
// installer search, `printscout search` and the benchmarks hold their own.
//
// Its methods are defined in this folder: construction and the installer report in
// discovery_state.cpp, the local network inspection in local_network_check.cpp, the search
// settings (the members of SearchSettings) in search_settings.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "discovery/device_listing_inputs.h"
#include "discovery/device_rows.h"
#include "discovery/local_transports.h"
#include "discovery/range_pass.h"
#include "discovery/search_plan.h"
#include "discovery/search_settings.h"
#include "identify/device_identification.h"
#include "identify/family_selection.h"
#include "platform/module_loader.h"
#include "platform/network_info.h"
#include "platform/registry.h"
#include "snmpsettings/caller_context.h"
#include "snmpsettings/configured_v3_credentials.h"

namespace ps {

struct InstallerDeviceReads;
struct InstallerWrite;
class PendingPortRead;
enum class HandOverOutcome;

// The NetWare client check: its thresholds (read at construction) and what the client's
// version call gave (CheckNetwareClient).
struct NetwareClientCheck {
  int isWindowsNT = 1;
  int callFailed = 0;
  int requiredMajor = 0;
  int requiredMinor = 0;
  std::uint8_t versionMajor = 0;
  std::uint8_t versionMinor = 0;
  std::uint8_t versionRevision = 0;
};

class DiscoveryState {
 public:
  // Works for the caller (its code, caller type and language library), which is not owned
  // and must outlive the state; reads the NetWare client thresholds under its caller type.
  explicit DiscoveryState(CallerContext& caller);
  // The same with a caller context of its own for the code (a run or a test that has none).
  explicit DiscoveryState(int callerCode);
  ~DiscoveryState();
  DiscoveryState(const DiscoveryState&) = delete;
  DiscoveryState& operator=(const DiscoveryState&) = delete;

  // The caller the state works for, and its code.
  const CallerContext& Caller() const { return *caller_; }
  int CallerCode() const { return caller_->Code(); }

  // The caller's language library's handle; null when it could not be loaded.
  platform::HMODULE Language() const { return caller_->Language().Handle(); }
  // Loads the language library again (the handle held before is freed), so that a library
  // removed since is noticed; false, with Language() null, when it cannot be loaded. Shows
  // nothing.
  bool LoadLanguageLibraryAgain();
  // Frees the language library, as when it cannot be loaded (tests of that case).
  void UnloadLanguageLibrary() { caller_->UnloadLanguage(); }

  // --- Start-up (local_network_check.cpp) ---

  // Prepares the state for a run of the purpose, the one start-up call of the dialog,
  // `printscout search`, the benchmarks and the installer search. kInteractive: the local
  // network inspected (CheckInstalledProtocols, then GetSubnetMask with IPv4, the mask
  // 0.0.0.0 without) and the search settings loaded (LoadSearchSettings). kInstaller: every
  // transport and switch on, IPX only when the NetWare client passes its check.
  // kDeviceListing: IPv4 and IPv6 on, no IPX, and every family flag on (or, with
  // ListingInputs().callerFamilies, the caller code's default families); nothing is read
  // from the store.
  void PrepareSearch(SearchPurpose purpose);
  // What the state is prepared for (kInteractive until PrepareSearch says otherwise).
  SearchPurpose Purpose() const { return purpose_; }
  // A device listing's own inputs, which its start-up and plan read; set them before
  // PrepareSearch(SearchPurpose::kDeviceListing).
  const DeviceListingInputs& ListingInputs() const { return listingInputs_; }
  void SetListingInputs(DeviceListingInputs inputs) { listingInputs_ = std::move(inputs); }

  // --- Local network inspection (local_network_check.cpp) ---

  // Sets the transports found (IPv4, IPv6, TCP/IP, IPX) and LocalAddress; returns the
  // result of CheckNetwareClient.
  int CheckInstalledProtocols();
  // Sets SubnetMask from the first non-loopback interface whose mask is not 0.0.0.0, or
  // leaves it unchanged.
  void GetSubnetMask();
  // What the inspection found; SetTransports replaces it (tests, a caller that knows).
  const LocalTransports& Transports() const { return transports_; }
  void SetTransports(const LocalTransports& transports) { transports_ = transports; }

  // The search settings the next run plans from; SetSettings replaces them all.
  const SearchSettings& Settings() const { return settings_; }
  void SetSettings(const SearchSettings& settings) { settings_ = settings; }
  // Searches the IPv4 range from..to instead of the local subnet (`printscout search
  // --ipv4-range`, as "Search local subnet" off does in the dialog).
  void SearchIPv4Range(const IPv4Address& from, const IPv4Address& to);

  // The NetWare client check (thresholds and the version found); SetNetwareCheck replaces it
  // (tests).
  const NetwareClientCheck& NetwareCheck() const { return netware_; }
  void SetNetwareCheck(const NetwareClientCheck& check) { netware_ = check; }
  // 1 when the NetWare client module is present and reports a version at or above the
  // thresholds, 0 otherwise; a failing version call sets NetwareCallFailed.
  int CheckNetwareClient();

  // --- Search settings (search_settings.cpp) ---

  // The members of SearchSettings at start, after CheckInstalledProtocols and, with IPv4,
  // GetSubnetMask: the switches from the transports found (TcpIpSearch from the stored
  // "DoIpDiscovery", default 1; UseSubnet 1), ModelCode and the family flags from the caller
  // defaults, the range texts from the store. With a TCP/IP search, or when a stored IPv4
  // bound is no address, the IPv4 range is the local subnet's (0.0.0.0 to 0.0.0.0 without a
  // subnet mask).
  void LoadSearchSettings();
  // Writes the switches (UseSubnet, TcpIpSearch, IpxSearch, IPv4Search, IPv6Search) and the
  // range texts under the caller type's settings key, in that order. Failures are not
  // reported.
  void SaveSearchSettings();

  // --- Installer device report (identify/installer_report.h does the work) ---

  // Reads the device at the address text (IPv4 dotted, IPv6 without brackets, IPX
  // network:node) and, when its family is one the caller code reports, writes it as the next
  // numbered set of values under the installer key. Blocks for the reads (3 s timeout each).
  void ReportInstallerDevice(const char* szAddress, int nCallerCode);
  // The second half of the report, for reads already made: without a language library the
  // message "Could not load language library"; nothing for a device without a sysObjectID or
  // of another family; otherwise the next report number and the device's five values.
  // Returns the number given to the device, 0 when it was not reported. `write`, when
  // given, can hold the store back (a run whose store failed writes no more) and receives
  // what was written and the store's result.
  int ApplyInstallerDeviceReads(const char* szAddress, int nCallerCode,
                                const InstallerDeviceReads& reads, InstallerWrite* write = nullptr);

  // The network facts the inspection reads; the computer's own unless a test sets another.
  // Not owned; must outlive the state's use of it.
  void SetNetworkInfo(platform::NetworkInfo* network) { network_ = network; }
  platform::NetworkInfo& Network() const { return *network_; }

  // The ranges and directed broadcasts beyond the local networks given for the next runs
  // (range_pass.h): the tool's range options, an installer run's options. The plan takes
  // them instead of the search settings' range (interactive) or the caller type's stored list
  // (installer); an interactive run then keeps only answers from the given ranges. nullopt:
  // none given.
  void SetGivenRemoteSearch(std::optional<RemoteSearch> remote) {
    givenRemote_ = std::move(remote);
  }
  const std::optional<RemoteSearch>& GivenRemoteSearch() const { return givenRemote_; }

  // The installer report's counter: the number of the last reported device of this run.
  int ReportCount() const { return reportCount_; }

  // --- The device list (device_rows.h) ---

  // The rows in the order they were added, and the history records of the last search.
  const std::vector<DeviceRow>& DeviceRows() const { return deviceRows_; }
  const std::vector<HistoryRecord>& DiscoveredAddresses() const { return discoveredAddresses_; }
  // Every row gone (the observer told); the history records stay.
  void ClearDeviceRows();
  // A row that was not found by a search (Manual Selection) appended as it is, the observer
  // told; no history record.
  void AppendDeviceRow(DeviceRow row);
  // The history records of a search that starts.
  void ClearDiscoveredAddresses() { discoveredAddresses_.clear(); }
  // Replace the rows or the records without telling the observer (tests, a list restored).
  void SetDeviceRows(std::vector<DeviceRow> rows) { deviceRows_ = std::move(rows); }
  void SetDiscoveredAddresses(std::vector<HistoryRecord> records) {
    discoveredAddresses_ = std::move(records);
  }
  // The window that shows the rows, or none (the installer, the search command). Not
  // owned; must outlive its use here.
  void SetDeviceRowObserver(DeviceRowObserver* observer) { rowObserver_ = observer; }

  // --- Device identification (device_identification.cpp) ---

  // Reads the sysObjectID of the device at the address (as discovery printed it), classifies
  // it, drops it unless its family is selected, reads its name, system name and location and
  // adds its row. Version 1 reads with SNMP version 1/2c; 3 and 13 with SNMPv3 and the ID
  // file's credentials, and nothing without a decrypted ID file. Blocks for each read up to
  // the caller's "TimeOut" (identify/identify_timeout.h). False, reading nothing, without a
  // language library (the caller tells the user).
  bool IdentifyDevice(const char* szAddress, int nVersion, bool bIdFileOk,
                      const char* szFirstString, const char* szUserName, const char* szAuthPassword,
                      const char* szPrivPassword, long lAuthProtocol, long lPrivacyCode);
  // Appends one row (columns: name, address as DeviceListAddressText shows it, version text,
  // location, model; image 3 when nHighlight is non-zero, else 2), tells the observer, and
  // records the shown address in DiscoveredAddresses when it holds a "." or ":". False,
  // adding nothing, without a language library.
  bool AddDeviceRow(const char* szName, const char* szAddress, const char* szLocation,
                    const char* szModel, int nHighlight, int nSnmpVersion);
  // The row of a device that the identification accepted (its reads made here or on a
  // request loop): name, address, location, the system name as the model, no highlight, and
  // the version the reads used (13 is listed as 3).
  void AddIdentifiedDeviceRow(const char* szAddress, int nVersion, const DeviceIdentity& identity);

  // The families IdentifyDevice keeps: those whose search-settings flag is set.
  FamilySelection SelectedFamilies() const;

  // --- ID files in discovery (id_file_use.cpp) ---

  // When the dialog opens: WorkingIdFilePath := the caller's working ID file and, when that
  // file exists, IdFileCached := 1 and its credentials decrypted into IdFileCache.
  void CacheWorkingIdFile();
  // When the dialog is cancelled: writes the cached credentials back into WorkingIdFilePath
  // and commits that file as the last-selected one; nothing when nothing was cached. False
  // when the encryption failed (the last-selected file is left alone; the dialog says so).
  bool RestoreWorkingIdFile();
  // False (SameIdCredentials := 1) when both ID files decrypt to the same user name and
  // passwords; otherwise true (SameIdCredentials := 0). When the last-selected file exists
  // and the cipher library loads, but the credentials differ or a file does not decrypt,
  // every row found or typed in with SNMPv3 (its snmpVersion 3) is removed.
  bool CompareIdFiles(const std::string& strLastSelectedPath, const std::string& strConfiguredPath);
  // Copies the first file over the second (bForward non-zero) or the second over the first;
  // backward copies nothing when the second file does not exist. Backslashes in both paths
  // become slashes (strFirstPath is changed in place). Nothing while SameIdCredentials is 1.
  // True when the copy was made. A copy replaces its target whole, with mode 0600.
  bool CopyIdFile(std::string& strFirstPath, std::string strSecondPath, int bForward);

  // What CacheWorkingIdFile found: the working file's path, whether it was cached and its
  // texts and codes (wiped when they go).
  const std::string& WorkingIdFilePath() const { return workingIdFilePath_; }
  unsigned char IdFileCached() const { return idFileCached_; }
  const V3IdFileCredentials& IdFileCache() const { return idFileCache_; }
  // 1 after CompareIdFiles found the same credentials in both files; CopyIdFile copies
  // nothing then.
  unsigned char SameIdCredentials() const { return sameIdCredentials_; }
  void SetSameIdCredentials(unsigned char same) { sameIdCredentials_ = same; }

  // --- Discovery history (discovery_history.cpp) ---

  // After every search: empties the caller's history key ("...\LastDiscovered", only when
  // it exists) and stores each address of DiscoveredAddresses once, in discovery order; then
  // empties DiscoveredAddresses. A caller code without a history key writes nothing.
  void WriteDiscoveryHistory();
  // Stores the address under the first free value name "0" to "1027" of the open key, or
  // nowhere when a value already holds it (compared without regard to case); with all 1028
  // names taken by other addresses it replaces "1027". Addresses are cut at 259 bytes.
  static void StoreHistoryAddress(platform::HKEY hKey, const std::string& strAddress);

  // --- Selection hand-over (selection_hand_over.cpp) ---

  // The engine's part of the dialog's OK, called by OnOK after its own checks: writes the six
  // "Last Selected" values of the selected row under the caller's "...\Installer" key (the
  // port read from the device, with the configured SNMPv3 credentials for an SNMPv3 row), all
  // six in one transaction after the read. pSelectedRow null (not exactly one row selected):
  // nothing is written. Shows nothing: without the language library, or when the store
  // refuses the key or the values, OnOK tells the user and the dialog stays open. Blocks for
  // the port read (3 s timeout).
  HandOverOutcome HandOverSelection(const DeviceRow* pSelectedRow);
  // The same up to the port read, which it leaves in *pPortRead for the caller to run and
  // finish (null when there is nothing more to write: no row, or no key path). Does not block.
  HandOverOutcome BeginHandOverSelection(const DeviceRow* pSelectedRow,
                                         std::unique_ptr<PendingPortRead>* pPortRead);
  // The engine's part of the dialog's Cancel, called by OnCancel: RestoreWorkingIdFile, then
  // the six "Last Selected" values removed (nothing without the language library). What went
  // wrong, for the dialog to tell.
  struct WithdrawOutcome {
    bool idFileNotWritten = false;  // RestoreWorkingIdFile failed
    bool noLanguageLibrary = false;
  };
  WithdrawOutcome WithdrawSelection();

  // --- The selected device link (selected_device_link.cpp) ---

  // What selecting a usable row shows (the dialog's OnDeviceListItemChanged calls it after
  // storing the index, and before it enables OK): reads the device's sysObjectID with the
  // row's SNMP version, for an SNMPv3 row with the configured credentials, and returns the
  // link text for the row's address. Nullopt when the configured ID file does not decrypt
  // (the dialog shows language string 206): OK then stays disabled. Blocks for the read
  // (3 s timeout); its answer does not change the result.
  std::optional<std::string> SelectedDeviceLink(const DeviceRow& row);

  // --- Discovery run (run_inputs.cpp; the run itself: discovery_run.h) ---

  // The IPv6 range bounds as the range test compares them (ExpandedIPv6RangeText of
  // IPv6RangeFrom and IPv6RangeTo), set when a run tests an IPv6 answer against the range.
  void ExpandIPv6RangeBounds();
  const std::string& IPv6RangeFromExpanded() const { return ipv6RangeFromExpanded_; }
  const std::string& IPv6RangeToExpanded() const { return ipv6RangeToExpanded_; }

  // --- Settings hand-off (settings_hand_off.cpp) ---

  // 1 once the Discovery Settings dialog has been closed with OK; until then every opening
  // starts from the caller defaults again.
  int SettingsConfirmed() const { return settingsConfirmed_; }
  // The first-open defaults: the caller code's family flags (QV7720, QV7730 and XR2 cleared)
  // and ModelCode, which is 0 instead for the callers 124, 125, 137, 138 and 139.
  void ApplyFirstOpenDefaults();
  // After OK, the rows to check again: the addresses of the SNMPv3 rows (snmpVersion 3), in
  // row order.
  std::vector<std::string> V3RowAddresses() const;
  // Then, with one result per such row (in that order): in row order, a row that failed goes
  // (its successor, moving into its index, is looked at next) and one that passed runs
  // passed(). Other rows stay. Missing results count as failed.
  void ApplyV3Recheck(std::vector<bool> answered, const std::function<void()>& passed);
  // After OK: the edited switches, family flags and ranges taken back, ModelCode derived from
  // them (ModelCodeOf) and SettingsConfirmed set.
  void TakeBackSettings(const SearchSettings& edited);
  // The family filter's code of the PC-based model flags and Alder: 0 when none is set or no
  // transport is searched.
  static int ModelCodeOf(const SearchSettings& settings);

 private:
  void ReadNetwareThresholds();

  std::unique_ptr<CallerContext> ownCaller_;  // null when the caller was given
  CallerContext* caller_;
  SearchSettings settings_;
  NetwareClientCheck netware_;
  int reportCount_ = 0;
  std::vector<DeviceRow> deviceRows_;
  std::vector<HistoryRecord> discoveredAddresses_;
  DeviceRowObserver* rowObserver_ = nullptr;
  std::string workingIdFilePath_;
  unsigned char idFileCached_ = 0;
  V3IdFileCredentials idFileCache_;
  unsigned char sameIdCredentials_ = 0;
  std::string ipv6RangeFromExpanded_;
  std::string ipv6RangeToExpanded_;
  int settingsConfirmed_ = 0;
  platform::NetworkInfo* network_ = &platform::SystemNetworkInfo();
  LocalTransports transports_;
  SearchPurpose purpose_ = SearchPurpose::kInteractive;
  DeviceListingInputs listingInputs_;
  std::optional<RemoteSearch> givenRemote_;
};

}  // namespace ps
