// The caller-code tables that more than one part of the library uses: the caller type that
// selects a caller's settings key, and the caller codes that may open the interactive
// discovery. Other per-code tables live with their users.
#pragma once

namespace ps {

// The caller type (1 to 4) of a caller code: 4, 5 -> 1; 12, 21 -> 2; 137 to 140 and 142 -> 4;
// every other code, listed or not, -> 3.
int CallerTypeOf(int nCallerCode);

// True for the 22 caller codes that DoNetworkDiscovery accepts.
bool IsInInteractiveAllowList(int nCallerCode);

}  // namespace ps
