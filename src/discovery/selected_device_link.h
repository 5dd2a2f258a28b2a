// The read that selecting a row of the device list sends, ready for a blocking read or a
// request loop (DiscoveryState::SelectedDeviceLink does the blocking one).
#pragma once

#include <memory>

#include "discovery/device_rows.h"

namespace ps {

class CPrnSnmp;
class CallerContext;

// The row's sysObjectID read (timeout 3 s): version 1 for the text "V1/V2", otherwise version
// 3 with the caller's configured credentials when its version mode uses SNMPv3. Null, after
// language string 206 in a message box, when that mode's ID file does not decrypt.
std::unique_ptr<CPrnSnmp> PrepareSelectedDeviceRead(const DeviceRow& row,
                                                    const CallerContext& caller);

}  // namespace ps
