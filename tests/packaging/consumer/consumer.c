/*
 * A program of the suite as an installer would be: it includes the installed header, links
 * the installed libprintscout and runs the silent installer search for a caller code (first
 * argument, default 127). Prints the export's result; the report is in the per-user store.
 */
#include <printscout/printscout.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  int callerCode = argc > 1 ? atoi(argv[1]) : 127;
  PrinterAddressResult address = GetPrinterAddress(NULL);
  if (address.status != 1 || address.address == NULL) {
    fprintf(stderr, "consumer: GetPrinterAddress gave status %d\n", address.status);
    return 1;
  }
  int result = DoNetworkDiscoveryInstaller(callerCode);
  printf("DoNetworkDiscoveryInstaller(%d) = %d\n", callerCode, result);
  return result == 1 ? 0 : 1;
}
