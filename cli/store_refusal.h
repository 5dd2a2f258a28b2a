// Why the per-user store refuses the user, in words a user can act on: a configuration folder
// or store file that is not the user's own (or that others may change) is refused as ssh
// refuses such files, and the reason names the fix; a file that is no printscout store (random
// bytes, another program's database) is named as such.
#pragma once

#include <string>

namespace ps::cli {

// One line ("the configuration folder is refused: ..." or "the store file is refused: ...")
// when the folder or the store file fails its check; "" when both pass.
std::string StoreRefusal();

// One line when the store cannot be used at all: StoreRefusal's reason, or the file is not a
// printscout store or cannot be opened; "" when it can (a missing store file is made). For
// the commands that would otherwise run on defaults and save nothing.
std::string UnusableStore();

}  // namespace ps::cli
