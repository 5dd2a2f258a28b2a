/* The SNMP settings dialog from a plain C program, as a calling application sees it:
 * libprintscout.so is loaded with dlopen and CallSNMPSettingsDlg runs the dialog on the Qt
 * front end (offscreen platform). The Qt test driver, loaded first, works the dialog by the
 * script in $PRINTSCOUT_QT_SCRIPT: SNMPv3 with a user name and passwords, then OK (result 1,
 * one working ID file written); Cancel (result 0); the close box (result 0). Exit status 0
 * when everything held.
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

/* The driver reads the script when the next dialog opens. */
static void UseScript(const char* script) { setenv("PRINTSCOUT_QT_SCRIPT", script, 1); }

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
  char okScript[8192];
  void* driver;
  void* library;
  CallSnmpSettingsDlgFunction callSnmpSettingsDlg;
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
  failures = (DriverCountFunction)dlsym(driver, "PsQtDriverFailures");
  finished = (DriverCountFunction)dlsym(driver, "PsQtDriverFinished");
  Check(callSnmpSettingsDlg && failures && finished, "the entry points are found");

  /* Both versions, a user name and passwords: OK waits for each required text, the privacy
   * password for a privacy protocol; the passwords stay masked. The screenshot is taken just
   * before OK. */
  snprintf(okScript, sizeof okScript,
           "dialog 3002; enabled 1; disabled 3026; click 3022; click 3029; disabled 1;"
           " type 3026 operator; type 3030 auth-secret; enabled 1; select 3034 1; enabled 3031;"
           " disabled 1; type 3031 priv-secret; masked 3030; masked 3031; enabled 1;"
           " screenshot %s; click 1",
           screenshot);

  if (callSnmpSettingsDlg && failures && finished) {
    UseScript(okScript);
    Check(callSnmpSettingsDlg(129, 1) == 1, "OK after SNMPv3 with user name and passwords gives 1");
    Check(finished(), "every step of the OK scenario ran");
    Check(IdFilesUnder(home) == 1, "OK wrote the caller's working ID file");

    UseScript("dialog 3002; disabled 3022; click 3021; click 2");
    Check(callSnmpSettingsDlg(129, 0) == 0, "Cancel gives 0");
    Check(finished(), "every step of the Cancel scenario ran");

    UseScript("dialog 3002; click 3021; closebox");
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
