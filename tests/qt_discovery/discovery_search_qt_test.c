/* The discovery dialog from a plain C program, searching a lab: DoNetworkDiscovery (declared by
 * the public header, libprintscout.so loaded with dlopen) runs the dialog on the Qt front end,
 * and the Qt test driver, loaded first, works it by the script in $PRINTSCOUT_QT_SCRIPT (Start
 * Discovery, screenshots during the search and after it, a row selected, OK). The program
 * runs inside the lab's client namespace, in the home, configuration and runtime folders its
 * caller made (dialog_search_lab_test.sh, which then reads the store).
 *
 * Usage: discovery_search_qt_test CALLER-CODE. Exit status 0 when DoNetworkDiscovery gave 1
 * and every step of the script ran and held. Built with PRINTSCOUT_LIBRARY_FILE and
 * PRINTSCOUT_DRIVER_FILE. */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "printscout/printscout.h"

typedef __typeof__(DoNetworkDiscovery) DoNetworkDiscoveryFunction;
typedef int (*DriverCountFunction)(void);

int main(int argc, char** argv) {
  void* driver;
  void* library;
  DoNetworkDiscoveryFunction* doNetworkDiscovery;
  DriverCountFunction failures;
  DriverCountFunction finished;
  int result;

  if (argc != 2) {
    fprintf(stderr, "usage: %s CALLER-CODE\n", argv[0]);
    return 2;
  }
  driver = dlopen(PRINTSCOUT_DRIVER_FILE, RTLD_NOW | RTLD_GLOBAL);
  library = dlopen(PRINTSCOUT_LIBRARY_FILE, RTLD_NOW);
  if (!driver || !library) {
    fprintf(stderr, "FAILED: %s\n", dlerror());
    return 1;
  }
  doNetworkDiscovery = (DoNetworkDiscoveryFunction*)dlsym(library, "DoNetworkDiscovery");
  failures = (DriverCountFunction)dlsym(driver, "PsQtDriverFailures");
  finished = (DriverCountFunction)dlsym(driver, "PsQtDriverFinished");
  if (!doNetworkDiscovery || !failures || !finished) {
    fprintf(stderr, "FAILED: the entry points are missing\n");
    return 1;
  }
  result = doNetworkDiscovery(atoi(argv[1]), 0);
  printf("DoNetworkDiscovery gave %d; script %s, %d expectation(s) failed\n", result,
         finished() ? "finished" : "NOT finished", failures());
  fflush(stdout);
  /* The Qt front end stays loaded until the process ends; leave without unloading it. */
  _exit(result == 1 && finished() && failures() == 0 ? 0 : 1);
}
