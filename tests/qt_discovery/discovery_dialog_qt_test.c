/* The discovery dialog from a plain C program, as a calling application sees it:
 * libprintscout.so is loaded with dlopen and DoNetworkDiscovery (declared by the public
 * header) runs the dialog on the Qt front end (offscreen platform). The Qt test driver, loaded
 * first, works the dialog by the script in $PRINTSCOUT_QT_SCRIPT: the idle dialog with its
 * texts and OK disabled, a screenshot of it, then Cancel (result 1: the dialog was shown); a
 * second call opens the dialog again, so the single-instance name was given back, and its close
 * box gives 1 too.
 * Exit status 0 when everything held.
 *
 * Built with PRINTSCOUT_LIBRARY_FILE, PRINTSCOUT_DRIVER_FILE and PRINTSCOUT_SCREENSHOT_DIR. */
#define _XOPEN_SOURCE 700
#include <dlfcn.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "printscout/printscout.h"

typedef __typeof__(DoNetworkDiscovery) DoNetworkDiscoveryFunction;
typedef int (*DriverCountFunction)(void);

static int g_failures = 0;

static void Check(int condition, const char* what) {
  if (!condition) {
    fprintf(stderr, "FAILED: %s\n", what);
    ++g_failures;
  } else {
    printf("ok: %s\n", what);
  }
}

static int RemoveEntry(const char* path, const struct stat* st, int type, struct FTW* ftw) {
  (void)st;
  (void)type;
  (void)ftw;
  return remove(path);
}

/* The driver reads the script when the next dialog opens. */
static void UseScript(const char* script) { setenv("PRINTSCOUT_QT_SCRIPT", script, 1); }

int main(void) {
  char root[] = "/tmp/printscout-qt-discovery-XXXXXX";
  char home[sizeof root + 16];
  char config[sizeof root + 16];
  char runtime[sizeof root + 16];
  char screenshot[4096];
  char idleScript[8192];
  struct stat shot;
  void* driver;
  void* library;
  DoNetworkDiscoveryFunction* doNetworkDiscovery;
  DriverCountFunction failures;
  DriverCountFunction finished;

  if (!mkdtemp(root)) {
    perror("mkdtemp");
    return 1;
  }
  snprintf(home, sizeof home, "%s/home", root);
  snprintf(config, sizeof config, "%s/config", root);
  snprintf(runtime, sizeof runtime, "%s/runtime", root);
  mkdir(home, 0700);
  mkdir(runtime, 0700);
  /* Qt and the named events keep their runtime files here, removed with the rest. */
  setenv("XDG_RUNTIME_DIR", runtime, 1);
  setenv("HOME", home, 1);
  setenv("PRINTSCOUT_HOME", config, 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  snprintf(screenshot, sizeof screenshot, "%s/discovery_idle.png", PRINTSCOUT_SCREENSHOT_DIR);
  remove(screenshot);

  driver = dlopen(PRINTSCOUT_DRIVER_FILE, RTLD_NOW | RTLD_GLOBAL);
  library = dlopen(PRINTSCOUT_LIBRARY_FILE, RTLD_NOW);
  Check(driver != NULL, "the driver module loads");
  Check(library != NULL, "libprintscout.so loads");
  if (!driver || !library) {
    fprintf(stderr, "%s\n", dlerror());
    nftw(root, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    return 1;
  }
  doNetworkDiscovery = (DoNetworkDiscoveryFunction*)dlsym(library, "DoNetworkDiscovery");
  failures = (DriverCountFunction)dlsym(driver, "PsQtDriverFailures");
  finished = (DriverCountFunction)dlsym(driver, "PsQtDriverFinished");
  Check(doNetworkDiscovery && failures && finished, "the entry points are found");

  /* The idle dialog: the language library's texts, nothing listed, so OK stays disabled and
   * the link is empty and disabled. */
  snprintf(idleScript, sizeof idleScript,
           "dialog 15010; text 0 Local Discovery;"
           " text 208 Press Start Discovery to search your network for Norra Series printers.;"
           " text 217 Device Information; text 301 Start &Discovery; text 3 &Advanced...;"
           " text 4 &Manual Selection; text 1 OK; text 2 Cancel; text 600 ;"
           " disabled 1; disabled 600; enabled 2; enabled 301; screenshot %s; click 2",
           screenshot);

  if (doNetworkDiscovery && failures && finished) {
    UseScript(idleScript);
    Check(doNetworkDiscovery(5, 0) == 1, "a dialog closed with Cancel gives 1 (it was shown)");
    Check(finished(), "every step of the idle scenario ran");
    Check(stat(screenshot, &shot) == 0 && shot.st_size > 0, "the screenshot was written");

    UseScript("dialog 15010; closebox");
    Check(doNetworkDiscovery(142, 1) == 1, "a dialog closed with its close box gives 1");
    Check(finished(), "the dialog opened again: the single-instance name was given back");

    Check(failures() == 0, "the dialog's widgets behaved as expected");
  }

  nftw(root, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  printf("%s\n", g_failures ? "FAILED" : "PASSED");
  /* The Qt front end stays loaded until the process ends; leave without unloading it. */
  fflush(stdout);
  _exit(g_failures ? 1 : 0);
}
