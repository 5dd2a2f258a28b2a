// OutputDebugStringA: one line to the debug log, which is stderr when $PRINTSCOUT_DEBUG is
// set (and not empty) and nowhere otherwise. Line breaks inside the text become spaces; a
// trailing one is not doubled.
#pragma once

namespace ps::platform {

void OutputDebugStringA(const char* lpOutputString);

}  // namespace ps::platform
