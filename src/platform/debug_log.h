// OutputDebugStringA: one line to the debug log, which is stderr when $PRINTSCOUT_DEBUG is
// set and nowhere otherwise.
#pragma once

namespace ps::platform {

void OutputDebugStringA(const char* lpOutputString);

}  // namespace ps::platform
