// CDiscoveryApp: the library's application object. One static instance (theApp) is made when
// libprintscout is loaded and destroyed when it is unloaded; InitInstance runs right after it
// is made. It carries no state beyond its (null) name.
#pragma once

#include <filesystem>

#include "platform/win32_types.h"

namespace ps {

class CDiscoveryApp {
 public:
  // lpszAppName: the application's name; the library's object has none (null).
  explicit CDiscoveryApp(const char* lpszAppName);
  CDiscoveryApp(const CDiscoveryApp&) = delete;
  CDiscoveryApp& operator=(const CDiscoveryApp&) = delete;

  // Enables the control container (nothing to do on this platform) and reports success.
  platform::BOOL InitInstance();

  // Null for the library's object.
  const char* AppName() const { return appName_; }
  // The file of the module the object lives in: libprintscout.so, or the program it is linked
  // into (the help pages are found beside it).
  std::filesystem::path ModuleFileName() const;

 private:
  const char* appName_;
};

// The application object of this library.
extern CDiscoveryApp theApp;

}  // namespace ps
