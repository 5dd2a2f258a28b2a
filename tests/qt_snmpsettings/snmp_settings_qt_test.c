/* The SNMP settings dialog from a plain C program, as a calling application sees it:
 * libprintscout.so is loaded with dlopen and CallSNMPSettingsDlg runs the dialog on the Qt
 * front end (offscreen platform). The test's driver module, loaded first, works the dialog:
 * SNMPv3 with a user name and passwords, then OK (result 1, one working ID file written);
 * Cancel (result 0); the close box (result 0). Exit status 0 when everything held.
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

typedef int (*CallSnmpSettingsDlgFunction)(int, unsigned char);
typedef int (*DriverScenarioFunction)(const char*, const char*);
typedef int (*DriverCountFunction)(void);

static int g_failures = 0;
static int g_idFiles = 0;

static void Check(int condition, const char* what) {
  if (!condition) {
    fprintf(stderr, "FAILED: %s\n", what);
    ++g_failures;
  } else {
    printf("ok: %s\n", what);
  }
}

static int CountIdFile(const char* path, const struct stat* st, int type, struct FTW* ftw) {
  size_t length = strlen(path);
  (void)st;
  (void)ftw;
  if (type == FTW_F && length > 3 && strcmp(path + length - 3, ".id") == 0) ++g_idFiles;
  return 0;
}

static int RemoveEntry(const char* path, const struct stat* st, int type, struct FTW* ftw) {
  (void)st;
  (void)type;
  (void)ftw;
  return remove(path);
}

static int IdFilesUnder(const char* folder) {
  g_idFiles = 0;
  nftw(folder, CountIdFile, 16, FTW_PHYS);
  return g_idFiles;
}

int main(void) {
  char root[] = "/tmp/printscout-qt-snmpsettings-XXXXXX";
  char home[sizeof root + 16];
  char config[sizeof root + 16];
  char runtime[sizeof root + 16];
  char screenshot[4096];
  void* driver;
  void* library;
  CallSnmpSettingsDlgFunction callSnmpSettingsDlg;
  DriverScenarioFunction scenario;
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
  snprintf(screenshot, sizeof screenshot, "%s/snmp_settings_v3.png", PRINTSCOUT_SCREENSHOT_DIR);

  driver = dlopen(PRINTSCOUT_DRIVER_FILE, RTLD_NOW | RTLD_GLOBAL);
  library = dlopen(PRINTSCOUT_LIBRARY_FILE, RTLD_NOW);
  Check(driver != NULL, "the driver module loads");
  Check(library != NULL, "libprintscout.so loads");
  if (!driver || !library) {
    fprintf(stderr, "%s\n", dlerror());
    nftw(root, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    return 1;
  }
  callSnmpSettingsDlg = (CallSnmpSettingsDlgFunction)dlsym(library, "CallSNMPSettingsDlg");
  scenario = (DriverScenarioFunction)dlsym(driver, "PsQtDriverScenario");
  failures = (DriverCountFunction)dlsym(driver, "PsQtDriverFailures");
  finished = (DriverCountFunction)dlsym(driver, "PsQtDriverFinished");
  Check(callSnmpSettingsDlg && scenario && failures && finished, "the entry points are found");

  if (callSnmpSettingsDlg && scenario && failures && finished) {
    scenario("ok-userpassword", screenshot);
    Check(callSnmpSettingsDlg(129, 1) == 1, "OK after SNMPv3 with user name and passwords gives 1");
    Check(finished(), "every step of the OK scenario ran");
    Check(IdFilesUnder(home) == 1, "OK wrote the caller's working ID file");

    scenario("cancel", NULL);
    Check(callSnmpSettingsDlg(129, 0) == 0, "Cancel gives 0");
    Check(finished(), "every step of the Cancel scenario ran");

    scenario("closebox", NULL);
    Check(callSnmpSettingsDlg(141, 0) == 0, "the close box gives 0");
    Check(finished(), "every step of the close-box scenario ran");
    Check(IdFilesUnder(home) == 1, "Cancel and the close box wrote no ID file");

    Check(failures() == 0, "the dialog's widgets behaved as expected");
  }

  nftw(root, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  printf("%s\n", g_failures ? "FAILED" : "PASSED");
  /* The Qt front end stays loaded until the process ends; leave without unloading it. */
  fflush(stdout);
  _exit(g_failures ? 1 : 0);
}
