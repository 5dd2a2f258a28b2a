// Checks on the folders and files whose contents printscout trusts (the configuration folder,
// the store, the ID-file key): they must be the user's own, and nobody else may change them.
// Like ssh with its files, a file or folder that fails is refused, with a message that names
// the fix.
#pragma once

#include <filesystem>
#include <string>

namespace ps::platform {

// "" when the folder (symbolic links followed) is a folder owned by the user that neither group
// nor others may write; else one line that says what is wrong and how to mend it.
std::string PrivateFolderProblem(const std::filesystem::path& folder);

// "" when the file is missing or is a regular file (not a symbolic link) owned by the user;
// else one line that says what is wrong. With privateToOwner, a file that group or others may
// read or write is refused too (a key file), and the line names the chmod that mends it.
std::string OwnFileProblem(const std::filesystem::path& file, bool privateToOwner = false);

}  // namespace ps::platform
