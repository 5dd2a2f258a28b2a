/* A NetWare client module (CALWIN32.so) that lacks NWGetRequesterVersion: the check must
 * treat it as no adequate client without calling anything else. */
#include <stdint.h>

uint32_t NWCallsInit(void* in, void* out) {
  (void)in;
  (void)out;
  return 0;
}
