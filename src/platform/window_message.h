// RegisterWindowMessageA: a process-wide table from name to id. The same name (compared
// without regard to case) gives the same id; ids start at 0xC000 and end at 0xFFFF. A null
// or empty name, or one more name than the range holds, gives 0.
#pragma once

#include "platform/win32_types.h"

namespace ps::platform {

UINT RegisterWindowMessageA(const char* lpString);

}  // namespace ps::platform
