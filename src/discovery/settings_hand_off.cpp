// The discovery state's part of handing the search settings to the Discovery Settings dialog
// and back: the first-open defaults, the re-check of the SNMPv3 rows after OK, and the
// settings taken back with the ModelCode derived from the PC-based model flags and Alder.
#include <algorithm>
#include <array>
#include <iterator>

#include "discovery/caller_defaults.h"
#include "discovery/discovery_state.h"

namespace ps {
namespace {

// The callers whose first opening starts with ModelCode 0 rather than their default.
constexpr std::array kNoModelCodeCallers = {124, 125, 137, 138, 139};

// ModelCode by the set of flags, each family's bit as the family table gives it (bit 0 the
// first PC-based model, ..., bit 3 the one family with a model code). The
// empty set is 0; the value 1 does not occur.
constexpr std::array<int, 16> kModelCodes = {
    0,   // none
    3,   // QV7720
    4,   // QV7730
    9,   // QV7720, QV7730
    2,   // XR2
    6,   // QV7720, XR2
    7,   // QV7730, XR2
    12,  // QV7720, QV7730, XR2
    5,   // Alder
    10,  // QV7720, Alder
    11,  // QV7730, Alder
    15,  // QV7720, QV7730, Alder
    8,   // XR2, Alder
    13,  // QV7720, XR2, Alder
    14,  // QV7730, XR2, Alder
    16,  // all four
};

}  // namespace

void DiscoveryState::ApplyFirstOpenDefaults() {
  const bool noModelCode = std::find(kNoModelCodeCallers.begin(), kNoModelCodeCallers.end(),
                                     caller_->Code()) != kNoModelCodeCallers.end();
  ApplyCallerDefaults(settings_, caller_->Code(), noModelCode ? std::optional<int>(0) : std::nullopt);
}

std::vector<std::string> DiscoveryState::V3RowAddresses() const {
  std::vector<std::string> addresses;
  for (const DeviceRow& row : deviceRows_) {
    if (row.snmpVersion == 3) addresses.push_back(row.address);
  }
  return addresses;
}

void DiscoveryState::ApplyV3Recheck(std::vector<bool> answered,
                                    const std::function<void()>& passed) {
  std::size_t next = 0;  // the result of the next SNMPv3 row
  for (std::size_t index = 0; index < deviceRows_.size();) {
    if (deviceRows_[index].snmpVersion != 3) {
      ++index;
    } else if (next < answered.size() && answered[next++]) {
      passed();
      ++index;
    } else {
      deviceRows_.erase(deviceRows_.begin() + static_cast<std::ptrdiff_t>(index));
      if (rowObserver_ != nullptr) rowObserver_->RowRemoved(index);
    }
  }
}

int DiscoveryState::ModelCodeOf(const SearchSettings& settings) {
  if (settings.TcpIpSearch == 0 && settings.IpxSearch == 0) return 0;
  unsigned set = 0;
  for (const FamilyTableRow& row : kFamilyTable) {
    if (row.modelCodeBit >= 0 && settings.FlagOf(row.family) != 0) set |= 1U << row.modelCodeBit;
  }
  return kModelCodes[static_cast<std::size_t>(set)];
}

void DiscoveryState::TakeBackSettings(const SearchSettings& edited) {
  settings_ = edited;
  settings_.ModelCode = ModelCodeOf(edited);
  settingsConfirmed_ = 1;
}

}  // namespace ps
