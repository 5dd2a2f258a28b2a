/*
 * A program of the suite as an installer would be: it includes the installed headers, links
 * the installed libprintscout, runs the silent installer search for a caller code (first
 * argument, default 127) and reads the devices it reported from the per-user store with the
 * store functions: Address1, Address2, ... up to the first one missing. Prints the export's
 * result, then one line "device N: ADDRESS" each.
 */
#include <printscout/printscout.h>
#include <printscout/store.h>
#include <stdio.h>
#include <stdlib.h>

/* Prints the devices of the last installer run; 0 when the store could be read. */
static int PrintDevices(void) {
  PrintscoutStoreKey* key = NULL;
  int32_t result = printscout_store_open_key(NULL, "Software\\printscout\\Installer\\Devices", &key);
  if (result == PRINTSCOUT_STORE_NOT_FOUND) return 0; /* nothing reported */
  if (result != PRINTSCOUT_STORE_OK) {
    fprintf(stderr, "consumer: cannot open the installer key (%d)\n", (int)result);
    return 1;
  }
  for (int n = 1;; ++n) {
    char name[32];
    char address[260];
    uint32_t type = 0;
    uint32_t size = sizeof address;
    snprintf(name, sizeof name, "Address%d", n);
    result = printscout_store_read_value(key, name, &type, address, &size);
    if (result != PRINTSCOUT_STORE_OK) break;
    if (type != PRINTSCOUT_STORE_TEXT || size == 0 || address[size - 1] != '\0') {
      fprintf(stderr, "consumer: %s is not a text\n", name);
      result = PRINTSCOUT_STORE_IO_FAILED;
      break;
    }
    printf("device %d: %s\n", n, address);
  }
  printscout_store_close_key(key);
  return result == PRINTSCOUT_STORE_NOT_FOUND ? 0 : 1;
}

int main(int argc, char** argv) {
  int callerCode = argc > 1 ? atoi(argv[1]) : 127;
  PrinterAddressResult address = GetPrinterAddress(NULL);
  if (address.status != 1 || address.address == NULL) {
    fprintf(stderr, "consumer: GetPrinterAddress gave status %d\n", address.status);
    return 1;
  }
  int result = DoNetworkDiscoveryInstaller(callerCode);
  printf("DoNetworkDiscoveryInstaller(%d) = %d\n", callerCode, result);
  if (PrintDevices() != 0) return 1;
  return result == 1 ? 0 : 1;
}
