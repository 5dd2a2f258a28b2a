// The plan of a search (see search_plan.h): the pass table, the entry check, and PlanSearch,
// which every run takes its inputs from.
#include "discovery/search_plan.h"

#include <algorithm>

#include "address/ipv4_range.h"
#include "discovery/discovery_state.h"
#include "discovery/local_transports.h"
#include "discovery/range_pass.h"
#include "discovery/run_inputs.h"
#include "identify/identify_timeout.h"
#include "identify/installer_families.h"
#include "platform/os_version.h"
#include "snmpsettings/configured_v3_credentials.h"
#include "snmpsettings/snmp_settings_store.h"

namespace ps {
namespace {

bool On(int flag) { return flag != 0; }

// Whether the transport is searched, in the order the run searches them.
struct TransportRule {
  SearchTransport transport;
  bool (*searched)(const LocalTransports& t, const SearchSettings& s, bool systemSearchesIPv6);
};

constexpr TransportRule kTransportRules[] = {
    {SearchTransport::Ipx,
     [](const LocalTransports& t, const SearchSettings& s, bool) {
       return On(t.IpxAvailable) && On(s.IpxSearch);
     }},
    {SearchTransport::IPv4,
     [](const LocalTransports& t, const SearchSettings& s, bool) {
       return On(t.TcpIpAvailable) && On(s.TcpIpSearch) && On(s.IPv4Search);
     }},
    {SearchTransport::IPv6,
     [](const LocalTransports& t, const SearchSettings& s, bool systemSearchesIPv6) {
       return systemSearchesIPv6 && On(t.TcpIpAvailable) && On(t.IPv6Available) &&
              On(s.IPv6Search) && On(s.TcpIpSearch);
     }},
};

SearchPass PassOf(SearchTransport transport, int versionSelector) {
  SearchPass pass;
  pass.transport = transport;
  pass.versionSelector = versionSelector;
  return pass;
}

void PlanInteractive(const DiscoveryState& state, std::optional<int> versionMode,
                     SearchPlan& plan) {
  const SearchSettings& settings = state.Settings();
  plan.searches = HasSomethingToSearch(SearchFamilyFilterOf(settings, settings.ModelCode), settings);
  if (!plan.searches) return;
  if (versionMode) {
    ReadSearchCredentials(plan.callerCode, *versionMode, *plan.credentials);
  } else {
    ReadSearchCredentials(plan.callerCode, *plan.credentials);
  }
  plan.passes = PlanSearchPasses(plan.credentials->VersionMode, state.Transports(), settings,
                                 OperatingSystemMajorVersion());
  plan.ipv4Ranges = {IPv4Span{settings.RangeFrom.Octets(), settings.RangeTo.Octets()}};
  plan.answers = AnswerRangeOf(settings.UseSubnet, settings.IPv6RangeFrom, settings.IPv6RangeTo,
                               plan.ipv4Ranges);
  plan.families = SelectedFamiliesOf(settings);
  plan.identifyTimeoutSeconds =
      ReadIdentifyTimeoutSeconds(state.Language(), plan.callerCode);
}

void PlanInstaller(const DiscoveryState& state, SearchPlan& plan) {
  plan.searches = true;
  plan.passes = PlanSearchPasses(kSnmpVersionV1V2c, state.Transports(), state.Settings(),
                                 OperatingSystemMajorVersion());
  plan.answers.UseSubnet = 1;  // every answer goes to the report
  plan.answers.IPv4InRange = [](const std::string&) { return true; };
  plan.families = FamilySelection([families = InstallerFamiliesOf(plan.callerCode)](
                                      ControllerFamily family) {
    for (ControllerFamily one : families) {
      if (one == family) return true;
    }
    return false;
  });
  plan.identifyTimeoutSeconds = kSearchWaitSeconds;
  plan.networkBound = kInstallerNetworkBound;
}

// SNMPv3 runs only with decrypted credentials: 13 then searches as 1, 3 searches nothing.
int ListingVersionMode(int versionMode, bool haveCredentials) {
  if (haveCredentials || !RunsVersion3(versionMode)) return versionMode;
  return versionMode == kSnmpVersionBoth ? kSnmpVersionV1V2c : 0;
}

void PlanDeviceListing(const DiscoveryState& state, std::optional<int> versionMode,
                       SearchPlan& plan) {
  const DeviceListingInputs& inputs = state.ListingInputs();
  ReadSearchCredentialsFromFile(versionMode.value_or(inputs.versionMode), inputs.idFilePath,
                                *plan.credentials);
  plan.credentials->VersionMode =
      ListingVersionMode(plan.credentials->VersionMode, plan.credentials->DecryptResult != 0);
  plan.passes = PlanSearchPasses(plan.credentials->VersionMode, state.Transports(),
                                 state.Settings(), OperatingSystemMajorVersion());
  for (SearchPass& pass : plan.passes) pass.waitSeconds = inputs.waitSeconds;
  plan.searches = !plan.passes.empty();
  plan.answers.UseSubnet = 1;  // every answer is listed
  plan.answers.IPv4InRange = [](const std::string&) { return true; };
  plan.families = SelectedFamiliesOf(state.Settings());
  plan.identifyTimeoutSeconds = inputs.readTimeoutSeconds;
  plan.networkBound = std::chrono::seconds(std::max(inputs.waitSeconds, 0)) +
                      std::chrono::seconds(inputs.readTimeoutSeconds);
}

// Whatever it is for, a search sends again what got no answer while its time remains; the
// passes carry the schedule to the SNMP work (their broadcasts, and the reads of their
// responders).
void PlanResends(SearchPlan& plan) {
  if (!plan.searches) return;
  plan.resend = kSearchResend;
  for (SearchPass& pass : plan.passes) pass.resend = plan.resend;
}

}  // namespace

bool RunsVersion1(int versionMode) {
  return versionMode == kSnmpVersionV1V2c || versionMode == kSnmpVersionBoth;
}

bool RunsVersion3(int versionMode) { return UsesSnmpV3(versionMode); }

bool HasSomethingToSearch(const SearchFamilyFilter& families, const SearchSettings& switches) {
  if (families.ModelCode == 0 && !families.AnyFamilyFlag) return false;
  if (!On(switches.TcpIpSearch) && !On(switches.IpxSearch)) return false;
  return true;
}

// Version 5 gives false and 6 gives true. The 0 of a failed version query also gives false, so
// IPv6 is then left out.
bool SystemSearchesIPv6(int osMajorVersion) { return osMajorVersion > 5; }

int OperatingSystemMajorVersion() {
  platform::OSVERSIONINFOA version{};
  // GetVersionExA requires the structure's size to be filled in before the call.
  version.dwOSVersionInfoSize = sizeof version;
  if (!platform::GetVersionExA(&version)) return 0;
  return static_cast<int>(version.dwMajorVersion);
}

std::vector<SearchPass> PlanSearchPasses(int versionMode, const LocalTransports& transports,
                                         const SearchSettings& switches, int osMajorVersion) {
  const bool systemSearchesIPv6 = SystemSearchesIPv6(osMajorVersion);
  std::vector<SearchPass> passes;
  for (const TransportRule& rule : kTransportRules) {
    if (!rule.searched(transports, switches, systemSearchesIPv6)) continue;
    if (RunsVersion1(versionMode)) passes.push_back(PassOf(rule.transport, 1));
    if (RunsVersion3(versionMode)) passes.push_back(PassOf(rule.transport, 3));
  }
  return passes;
}

IdentifyCredentials SearchPlan::Identification() const {
  const SearchCredentials& c = *credentials;
  return IdentifyCredentials{c.DecryptResult != 0, c.szFirstText,    c.szUserName,
                             c.szAuthPassword,     c.szPrivPassword, c.AuthProtocol,
                             c.PrivProtocol};
}

SearchPlan PlanSearch(const DiscoveryState& state, std::optional<int> versionMode) {
  SearchPlan plan;
  plan.purpose = state.Purpose();
  plan.callerCode = state.CallerCode();
  switch (plan.purpose) {
    case SearchPurpose::kInteractive:
      PlanInteractive(state, versionMode, plan);
      break;
    case SearchPurpose::kInstaller:
      PlanInstaller(state, plan);
      break;
    case SearchPurpose::kDeviceListing:
      PlanDeviceListing(state, versionMode, plan);
      break;
  }
  if (plan.searches) AddRemotePasses(state, plan);
  PlanResends(plan);
  return plan;
}

}  // namespace ps
