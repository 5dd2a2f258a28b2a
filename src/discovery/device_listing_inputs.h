// What a device listing's own configuration gives its plan (SearchPurpose::kDeviceListing): the
// CUPS backend reads these from its configuration file rather than from the caller's store.
// The discovery state holds them (DiscoveryState::SetListingInputs); its start-up call and the
// plan read them.
#pragma once

#include <string>
#include <vector>

#include "discovery/search_pass.h"
#include "snmpsettings/snmp_settings_store.h"

namespace ps {

struct DeviceListingInputs {
  // 1 (version 1/2c), 3 (SNMPv3) or 13 (both). SNMPv3 runs only with the ID file's decrypted
  // credentials: without them 13 searches as 1 and 3 searches nothing.
  int versionMode = kSnmpVersionBoth;
  // The ID file with the SNMPv3 credentials, decrypted with the running user's key; "" none.
  std::string idFilePath;
  // True: only the families the state's caller code searches by default; false: every family
  // and PC-based model, the agent models included.
  bool callerFamilies = false;
  int waitSeconds = kSearchWaitSeconds;  // each pass's wait
  int readTimeoutSeconds = 3;            // each read's timeout
  // Remote ranges to search besides the broadcasts, as the configuration names them (IPv4 or
  // IPv6 "FROM-TO"). Not searched yet: the plan has no range passes for the listing.
  std::vector<std::string> ranges;
};

}  // namespace ps
