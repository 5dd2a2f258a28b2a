// Starts net-snmp once per process so that it stays out of the calling program's way: it
// loads no MIBs, reads no configuration files (also none from ~/.snmp), keeps and writes no
// persistent state, prints nothing on stdout or stderr, and leaves the caller's LC_CTYPE
// locale as it found it (init_snmp would set it from the environment).
#pragma once

namespace ps::snmp {

// Idempotent and cheap after the first call; every entry into net-snmp calls it first.
void EnsureNetSnmpStarted();

}  // namespace ps::snmp
