// Texts that several commands of the tool say alike, so that they say them in the same words:
// what a search sends, and the line for a caller code without printer families.
#pragma once

#include <string>

namespace ps::cli {

// The help footer of the commands that search. Their requests reach every SNMP agent of the
// networks the computer is on, which a user must know before running them.
inline constexpr const char* kSearchReachFooter =
    "Sends SNMP broadcasts (IPv4 to 255.255.255.255, IPX) and multicasts (IPv6 to ff02::1)\n"
    "on every network of this computer: run it only where that is meant.";

// Why the default caller of search and discover is 127.
inline constexpr const char* kMostFamiliesCallerReason =
    "127: a caller of eight printer families, as many as any caller has";

// The one line (without "printscout: " and the line break) for a caller code whose search
// cannot list or report any printer.
inline std::string NoFamiliesLine(int callerCode) {
  return "caller " + std::to_string(callerCode) + " has no printer families: nothing is reported";
}

}  // namespace ps::cli
