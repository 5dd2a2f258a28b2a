// The six exports of libprintscout.so, with C linkage. Each is one call into the library;
// nothing thrown inside ever crosses into the calling program (it would end it): an
// exception gives the export's failure result instead.
#define PRINTSCOUT_BUILDING_LIBRARY
#include "printscout/printscout.h"

#include "interface/entry_points.h"

namespace {

// A static text that outlives every caller and never needs freeing.
constexpr char kEmptyAddress[] = "";

template <typename Work>
int Guarded(int nFailureResult, Work work) noexcept {
  try {
    return work();
  } catch (...) {
    return nFailureResult;
  }
}

}  // namespace

extern "C" {

int DoNetworkDiscovery(int callerCode, unsigned char showSnmpSettings) {
  return Guarded(0, [&] { return ps::RunInteractiveDiscovery(callerCode, showSnmpSettings); });
}

int DoNetworkDiscoveryFax(void) { return 0; }

PrinterAddressResult GetPrinterAddress(const char* /*ignored*/) {
  return PrinterAddressResult{kEmptyAddress, 1};
}

int DoNetworkDiscoveryRh(void) { return 1; }

int DoNetworkDiscoveryInstaller(int callerCode) {
  return Guarded(1, [&] { return ps::RunInstallerDiscovery(callerCode); });
}

int CallSNMPSettingsDlg(int callerCode, unsigned char allowCombinedVersion) {
  return Guarded(0, [&] { return ps::RunSnmpSettingsDialog(callerCode, allowCombinedVersion); });
}

}  // extern "C"
