// Where printscout keeps its per-user files, and the user's profile folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ps::platform {

// $PRINTSCOUT_HOME when set, else $XDG_CONFIG_HOME/printscout, else ~/.config/printscout.
// Created with mode 0700 when missing (with any missing parents, also 0700); an existing
// folder keeps its mode. Returns an empty path when it cannot be created, or when it is not
// the user's own or group or others may write it (own_files.h: PrivateFolderProblem says
// why). A relative $PRINTSCOUT_HOME is taken against the current folder.
std::filesystem::path ConfigFolder();

// The same folder without creating it (empty when no home folder is known).
std::filesystem::path ConfigFolderPath();

// The user's home folder: what "%USERPROFILE%" stands for.
std::filesystem::path UserProfileFolder();

// Replaces every "%USERPROFILE%" (case-insensitive) in the text by the home folder.
std::string ExpandUserProfile(std::string_view text);

}  // namespace ps::platform
