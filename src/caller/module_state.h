// The library's module-wide state, one instance per loaded library, read by the dialogs, the
// discovery and the SNMP settings store. Plain values without locking: the exports must not be
// called from several threads at once.
#pragma once

#include "platform/win32_types.h"

namespace ps {

// The caller code of the last DoNetworkDiscovery call (set also when the call was refused);
// 0 until the first one.
extern int CurrentCallerCode;

// Non-zero: the "&SNMP Settings" buttons of the Discovery Settings and Manual Selection
// dialogs are shown. Set by every DoNetworkDiscovery call; 0 until the first one.
extern unsigned char ShowSnmpSettingsButton;

// The id of the window message "DocMon_Exit", registered when the library is loaded.
extern platform::UINT DocMonExitMessage;

}  // namespace ps
