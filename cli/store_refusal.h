// Why the per-user store refuses the user, in words a user can act on: a configuration folder
// or store file that is not the user's own (or that others may change) is refused as ssh
// refuses such files, and the reason names the fix.
#pragma once

#include <string>

namespace ps::cli {

// One line ("the configuration folder is refused: ..." or "the store file is refused: ...")
// when the folder or the store file fails its check; "" when both pass.
std::string StoreRefusal();

}  // namespace ps::cli
