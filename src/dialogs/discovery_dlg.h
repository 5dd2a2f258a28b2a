// CDseDiscoveryDlg: the discovery dialog, and the engine state the discovery shares. The
// interactive discovery shows it; the installer search constructs it without a window and
// uses its constructor, the NetWare client check and the installer device report.
//
// Its methods live with their subsystems: the local network inspection in
// discovery/local_network_check.cpp, the installer device report in
// identify/installer_report.cpp; the constructor and destructor are here.
#pragma once

#include <cstdint>
#include <string>

#include "platform/module_loader.h"
#include "platform/network_info.h"

namespace ps {

struct InstallerDeviceReads;
struct InstallerWrite;

class CDseDiscoveryDlg {
 public:
  // pParent is the owner window (null: none). The constructor loads the language library
  // (LanguageLibrary stays null when it cannot) and reads the NetWare client thresholds under
  // the caller type of callerCode.
  CDseDiscoveryDlg(void* pParent, int callerCode);
  ~CDseDiscoveryDlg();  // frees the language library
  CDseDiscoveryDlg(const CDseDiscoveryDlg&) = delete;
  CDseDiscoveryDlg& operator=(const CDseDiscoveryDlg&) = delete;

  // --- Local network inspection (discovery/local_network_check.cpp) ---

  // Sets IPv4Available, IPv6Available, TcpIpAvailable, IpxAvailable and LocalAddress; returns
  // the result of CheckNetwareClient.
  int CheckInstalledProtocols();
  // Sets SubnetMask from the first non-loopback interface whose mask is not 0.0.0.0, or
  // leaves it unchanged.
  void GetSubnetMask();
  // 1 when the NetWare client module is present and reports a version at or above the
  // thresholds, 0 otherwise; a failing version call sets NetwareCallFailed.
  int CheckNetwareClient();

  // --- Installer device report (identify/installer_report.cpp) ---

  // Reads the device at the address text (IPv4 dotted, IPv6 without brackets, IPX
  // network:node) and, when its family is one the caller code reports, writes it as the next
  // numbered set of values under the installer key. Blocks for the reads (3 s timeout each).
  void ReportInstallerDevice(const char* szAddress, int nCallerCode);
  // The second half of the report, for reads already made: without a language library the
  // message "Could not load language library"; nothing for a device without a sysObjectID or
  // of another family; otherwise the next report number and the device's five values.
  // Returns the number given to the device, 0 when it was not reported. `write`, when
  // given, can hold the store back (a run whose store failed writes no more) and receives
  // what was written and the store's result.
  int ApplyInstallerDeviceReads(const char* szAddress, int nCallerCode,
                                const InstallerDeviceReads& reads, InstallerWrite* write = nullptr);

  // The network facts the inspection reads; the computer's own unless a test sets another.
  // Not owned; must outlive the dialog's use of it.
  void SetNetworkInfo(platform::NetworkInfo* network) { network_ = network; }

  int CallerCode = 0;

  // NetWare client (thresholds from construction, version bytes from CheckNetwareClient).
  int IsWindowsNT = 1;
  int NetwareCallFailed = 0;
  int NetwareRequiredMajor = 0;
  int NetwareRequiredMinor = 0;
  std::uint8_t NetwareVersionMajor = 0;
  std::uint8_t NetwareVersionMinor = 0;
  std::uint8_t NetwareVersionRevision = 0;

  // Transports (CheckInstalledProtocols).
  int TcpIpAvailable = 0;
  int IpxAvailable = 0;
  int IPv6Available = 0;
  int IPv4Available = 0;

  // Dotted IPv4 texts.
  std::string SubnetMask = "0.0.0.0";
  std::string LocalAddress;

  // The installer report's counter: the number of the last reported device of this run.
  int ReportCount = 0;

  platform::HMODULE LanguageLibrary = nullptr;

 private:
  platform::NetworkInfo* network_ = &platform::SystemNetworkInfo();
};

}  // namespace ps
