/*
 * printscout: finds the printers of the Norra Series on the local network with SNMP.
 *
 * The six functions of libprintscout.so, with C linkage and undecorated names. Every caller
 * identifies itself with an integer caller code: it decides whether the interactive discovery
 * may run, which settings key is used and which printer families count. Results reach the
 * caller through the current user's registry (the per-user store of the printscout tool),
 * which printscout/store.h reads; it lists every key and value the library leaves there.
 *
 * All functions run on the calling thread and block until they are done, and keep no locks, so
 * call them from one thread at a time. None of them throws. The searches themselves start no
 * threads. The dialogs (DoNetworkDiscovery, CallSNMPSettingsDlg) are shown by the Qt front end,
 * which is loaded with the first dialog and stays in the process after the call returns: Qt's
 * application object (made by the library when the program has none; it is never deleted,
 * since Qt cannot be started twice) and the threads Qt starts for it (such as its display
 * connection's reader) keep running until the process ends. DoNetworkDiscoveryInstaller,
 * GetPrinterAddress and the other calls without a window load no Qt.
 *
 * The discovery dialog searches the local network when Start Discovery is pressed (the same
 * search as `printscout search`), lists the printers it finds and hands over a selected
 * printer at OK.
 */
#ifndef PRINTSCOUT_PRINTSCOUT_H_
#define PRINTSCOUT_PRINTSCOUT_H_

#if defined(PRINTSCOUT_BUILDING_LIBRARY)
#define PRINTSCOUT_API __attribute__((visibility("default")))
#else
#define PRINTSCOUT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * The result of GetPrinterAddress. `address` points to a static empty text that belongs to the
 * library: it is valid for as long as the library is loaded and is never freed by the caller.
 */
typedef struct PrinterAddressResult {
  const char* address;
  int status;
} PrinterAddressResult;

/*
 * Shows the discovery dialog for the caller and returns when the user closes it: 1 when the
 * dialog was shown, however it was closed. The choice is in the store: OK leaves the chosen
 * printer in the "Last Selected" values, Cancel removes them. Without a display it shows a
 * message through the message-box service (stderr by default) and returns 0. Returns 0 at once, showing nothing, when the caller code may
 * not use the interactive discovery or when another discovery dialog is open in any process of
 * the user (single-instance name "QXLaunchLD"). Both arguments are recorded for the dialogs
 * also when the call is refused. showSnmpSettings non-zero shows the "SNMP Settings" buttons
 * of the dialog's sub-dialogs.
 */
PRINTSCOUT_API int DoNetworkDiscovery(int callerCode, unsigned char showSnmpSettings);

/* Does nothing; always 0. */
PRINTSCOUT_API int DoNetworkDiscoveryFax(void);

/* Ignores its argument (which may be null); always an empty address and status 1. */
PRINTSCOUT_API PrinterAddressResult GetPrinterAddress(const char* ignored);

/* Does nothing; always 1. */
PRINTSCOUT_API int DoNetworkDiscoveryRh(void);

/*
 * Searches the local network without any window and writes every printer of the families the
 * caller code stands for as numbered registry values for the installer, under the installer
 * key of the language library: "Address1", "Name1", "SNMP Version1", "Location1", "Model1",
 * then 2, ... in the order IPX, IPv4, IPv6 (a printer that answers on IPv4 and IPv6 is reported
 * twice). The run's last write removes the numbered values above its last number, so the
 * key holds exactly this run's devices: Address1, Address2, ... up to the first missing one.
 * Sends an IPv4 broadcast and an IPv6 multicast on the local network, and an IPX broadcast
 * only when a NetWare client module passes its version check; waits about 3 s. Always 1.
 */
PRINTSCOUT_API int DoNetworkDiscoveryInstaller(int callerCode);

/*
 * Shows the SNMP settings dialog for the caller: 1 when it was closed with OK, else 0.
 * allowCombinedVersion non-zero offers the combined "V1,V2 /V3" choice. The choice is stored
 * for the caller and used by every later search.
 */
PRINTSCOUT_API int CallSNMPSettingsDlg(int callerCode, unsigned char allowCombinedVersion);

#ifdef __cplusplus
}
#endif

#endif /* PRINTSCOUT_PRINTSCOUT_H_ */
