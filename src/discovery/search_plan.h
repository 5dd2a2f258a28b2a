// The plan of a search: what one run sends, keeps, identifies and how long it waits, made in
// one place (PlanSearch) from the discovery state for every run: the discovery dialog's run
// and `printscout search` (DiscoveryRun), the one-pass-at-a-time reference run
// (RunSequentialDiscovery) and the installer search (RunInstallerSearch). The dialog asks the
// plan whether there is anything to search before its search starts.
//
// The passes come in this order, each with the version selector that is also the SNMP version
// its answers are identified with:
//
// | Transport | Runs when                                             | Versions        |
// | Ipx       | IpxAvailable and IpxSearch                            | 1, then 3       |
// | IPv4      | TcpIpAvailable, TcpIpSearch and IPv4Search            | 1, then 3       |
// | IPv6      | a system after major version 5, TcpIpAvailable,       | 1, then 3       |
// |           | IPv6Available, IPv6Search and TcpIpSearch             |                 |
//
// Version 1 runs with version mode 1 (version 1/2c only) or 13 (both), version 3 with mode 3
// (SNMPv3 only) or 13; so mode 13 runs every transport twice. Every pass has the wait and the
// community of every search (search_pass.h). The installer search plans with the same table
// on the transports its start-up sets (every transport on, IPX when the NetWare client passes
// its check) and version mode 1; the device listing (the CUPS backend) on IPv4 and IPv6 with
// the version mode, ID file and wait of its own configuration (DeviceListingInputs).
//
// Beyond the local networks (range_pass.h: AddRemotePasses) each IPv4 pass is followed by
// its directed broadcasts and its range pass, each IPv6 pass by its range pass: from the
// ranges given to the state, else the search settings' range ("Search local subnet" off) or,
// for the installer search, the caller type's stored list.
//
// What a plan can carry beyond what today's runs read: a list of IPv4 ranges (the answer
// filter tests every one; a range pass takes its targets from it), the kind of each pass
// (search_pass.h), a family selection that is every family. Every plan that searches
// resends what gets no answer while its time remains (kSearchResend, search_pass.h). A new
// run or pass kind is a new SearchPurpose or PassKind and a branch here, not a new assembly
// of inputs in the run.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "address/ipv4_address.h"
#include "discovery/answer_filter.h"
#include "discovery/search_credentials.h"
#include "discovery/search_pass.h"
#include "discovery/search_settings.h"
#include "identify/device_identification.h"
#include "identify/family_selection.h"

namespace ps {

class DiscoveryState;

// What a run is for; the state's start-up call (DiscoveryState::PrepareSearch) records it.
enum class SearchPurpose {
  // The discovery dialog, `printscout search`, the discovery benchmark: the search settings'
  // transports, range and families, the caller's SNMP version mode and ID file.
  kInteractive,
  // The silent installer search: every transport there is, SNMP version 1 and community
  // "public", every answer handed to the installer report (which keeps the caller's
  // installer families), reads bounded by kInstallerNetworkBound.
  kInstaller,
  // A listing of every printer for a print system (the CUPS backend): IPv4 and IPv6, no IPX,
  // every family and PC-based model (or the caller code's default families), the listing's
  // own version mode, ID file, wait and read timeout (DeviceListingInputs), every answer
  // kept, reads bounded by one wait and one read timeout.
  kDeviceListing,
};

// The concurrent installer run's network time at most: one broadcast wait and one read
// timeout. Reads still waiting then end as unanswered, and reads started late get only the
// time left, so however many responders answer (up to a pass's cap) and however they answer,
// the run ends.
inline constexpr std::chrono::milliseconds kInstallerNetworkBound{3000 + 3000};

// Whether a version mode runs the SNMP version 1 passes (modes 1 and 13) and the SNMPv3
// passes (modes 3 and 13).
bool RunsVersion1(int versionMode);
bool RunsVersion3(int versionMode);

// The six facts of the local network the passes are planned from are the state's
// LocalTransports; the switches are the search settings' (0 or non-zero each).
struct LocalTransports;

// The family filter as the entry check needs it: the model code and whether any family flag
// without a model code bit (the family table) is set.
struct SearchFamilyFilter {
  int ModelCode = 0;
  bool AnyFamilyFlag = false;
};

// The entry check of Start Discovery: false (the list is emptied and nothing runs) when
// neither a model nor a family is chosen, or when neither TCP/IP nor IPX is to be searched.
bool HasSomethingToSearch(const SearchFamilyFilter& families, const SearchSettings& switches);

// IPv6 is searched on systems after major version 5.
bool SystemSearchesIPv6(int osMajorVersion);

// The operating system's major version (GetVersionExA); 0 when the query fails.
int OperatingSystemMajorVersion();

// The passes of one run, in the order they run (table above). Empty when the switches leave
// nothing to search, and for a version mode other than 1, 3 and 13.
std::vector<SearchPass> PlanSearchPasses(int versionMode, const LocalTransports& transports,
                                         const SearchSettings& switches, int osMajorVersion);

// The SNMP version (1 or 3) a pass's answers are identified with: its version selector.
inline int SnmpVersionOf(const SearchPass& pass) { return pass.versionSelector; }

// An IPv4 range of a plan, both bounds inclusive.
struct IPv4Span {
  IPv4Octets from{};
  IPv4Octets to{};
};

struct SearchPlan {
  SearchPurpose purpose = SearchPurpose::kInteractive;
  int callerCode = 0;
  // The entry check's answer: false means the run sends nothing (and the dialog empties its
  // list). The rest of the plan is only filled when it is true.
  bool searches = false;
  // The version mode and, for SNMPv3, the ID file's decrypted texts; held for the run only
  // and wiped when the plan goes. Never null.
  std::unique_ptr<SearchCredentials> credentials = std::make_unique<SearchCredentials>();
  std::vector<SearchPass> passes;
  // The IPv4 ranges answers are kept from (the local subnet's with "Search local subnet"),
  // and the whole answer filter built over them and the IPv6 range.
  std::vector<IPv4Span> ipv4Ranges;
  AnswerRange answers;
  // The families identification keeps (a copy: settings changed during the run do not
  // change it). FamilySelection::All() for a run that keeps every family.
  FamilySelection families;
  // The timeout of each identification read, whole seconds.
  int identifyTimeoutSeconds = 0;
  // The run's network time at most from its start; zero: no bound beyond each read's timeout.
  std::chrono::milliseconds networkBound{0};
  // What the run sends again while its time remains (the broadcasts, the reads of the devices
  // that answered): kSearchResend in every plan that searches, and on each of its passes,
  // which carry it to the SNMP work. All zero (send once) when the plan searches nothing.
  snmp::ResendSchedule resend;

  // The credentials as the identification takes them; valid while the plan lives.
  IdentifyCredentials Identification() const;
};

// The plan of the state's next run: the entry check on its search settings and, when there
// is something to search, the caller's SNMP material (the stored version mode, or versionMode
// when given, as `printscout search --snmp` does), the passes, the ranges, the families and
// the timeouts, as the state's purpose asks. Reads the caller's settings and decrypts the ID
// file for SNMPv3; shows nothing.
SearchPlan PlanSearch(const DiscoveryState& state, std::optional<int> versionMode = std::nullopt);

}  // namespace ps
