// The per-user key of the ID files: a file of 32 random bytes, "idfile.key" in the
// configuration folder, mode 0600, made at first use. Two processes that make it at the same
// moment end up with the same key: each writes its own temporary file and moves it into place
// only when no key file exists yet, and the one that loses reads the winner's key.
//
// An administrator who wants several users to share ID files copies this file to them.
#pragma once

#include <filesystem>
#include <optional>

#include "id_file_format.h"

namespace ps::idfile {

inline constexpr const char* kKeyFileName = "idfile.key";

// The key in folder; nullopt when it is missing.  A key file of the wrong size or kind (a
// symbolic link is not followed), one of another user, one that group or others may read or
// write, or one that cannot be read, is never replaced: the call fails and the file stays as
// it is.
enum class KeyState { Found, Missing, Unusable };
KeyState ReadKey(const std::filesystem::path& folder, Key* key);

// The key in folder, made first when there is none; nullopt when it can neither be read nor
// made.
std::optional<Key> LoadOrCreateKey(const std::filesystem::path& folder);

}  // namespace ps::idfile
