/* A stand-in NetWare client module (CALWIN32.so) for the tests. The requester version it
 * reports comes from $PRINTSCOUT_TEST_NETWARE_VERSION ("major.minor" or "major.minor.rev"),
 * read at each call so that one test process can play several clients; "fail" makes the
 * version call return an error; unset reports 4.60. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

uint32_t NWCallsInit(void* in, void* out) {
  (void)in;
  (void)out;
  return 0;
}

uint32_t NWGetRequesterVersion(uint8_t* majorVersion, uint8_t* minorVersion, uint8_t* revision) {
  const char* version = getenv("PRINTSCOUT_TEST_NETWARE_VERSION");
  unsigned major = 4, minor = 60, rev = 0;
  if (version != NULL && strcmp(version, "fail") == 0) return 0x8801;
  if (version != NULL) {
    char* end = NULL;
    major = (unsigned)strtoul(version, &end, 10);
    minor = (end != NULL && *end == '.') ? (unsigned)strtoul(end + 1, &end, 10) : 0;
    rev = (end != NULL && *end == '.') ? (unsigned)strtoul(end + 1, &end, 10) : 0;
  }
  *majorVersion = (uint8_t)major;
  *minorVersion = (uint8_t)minor;
  *revision = (uint8_t)rev;
  return 0;
}
