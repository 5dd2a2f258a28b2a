// The read that selecting a row of the device list sends, ready for a blocking read or a
// request loop (DiscoveryState::SelectedDeviceLink does the blocking one).
#pragma once

#include <memory>

#include "discovery/device_rows.h"

namespace ps {

class CPrnSnmp;
class CallerContext;

// The row's sysObjectID read (timeout 3 s): version 1 for a row found or typed in with
// version 1 (DeviceRow::snmpVersion), otherwise version 3 with the caller's configured
// credentials when its version mode uses SNMPv3. No read, and idFileUnreadable (the dialog
// shows language string 206), when that mode's ID file does not decrypt.
struct SelectedDeviceRead {
  std::unique_ptr<CPrnSnmp> snmp;
  bool idFileUnreadable = false;
};
SelectedDeviceRead PrepareSelectedDeviceRead(const DeviceRow& row, const CallerContext& caller);

}  // namespace ps
