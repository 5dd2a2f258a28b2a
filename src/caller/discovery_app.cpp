// CDiscoveryApp: the application object.
#include "caller/discovery_app.h"

#include "platform/module_loader.h"

namespace ps {

CDiscoveryApp::CDiscoveryApp(const char* lpszAppName) : appName_(lpszAppName) {}

platform::BOOL CDiscoveryApp::InitInstance() {
  // Dialog controls need no container set-up here; the base initialisation always succeeds.
  return platform::TRUE;
}

std::filesystem::path CDiscoveryApp::ModuleFileName() const { return platform::ThisModulePath(); }

}  // namespace ps
