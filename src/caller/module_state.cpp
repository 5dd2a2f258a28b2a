// The module-wide state and the work done when the library is loaded: the application object
// is made and initialised, and "DocMon_Exit" is registered. Both live in this file so that
// every image that uses the state also does the load-time work.
#include "caller/module_state.h"

#include "caller/discovery_app.h"
#include "platform/window_message.h"

namespace ps {

int CurrentCallerCode = 0;
unsigned char ShowSnmpSettingsButton = 0;
platform::UINT DocMonExitMessage = platform::RegisterWindowMessageA("DocMon_Exit");

CDiscoveryApp theApp(nullptr);

namespace {
// InitInstance runs once the object exists (definitions in one file initialise in order).
[[maybe_unused]] const platform::BOOL kAppInitialised = theApp.InitInstance();
}  // namespace

}  // namespace ps
