// Where printscout keeps its per-user files, and the user's profile folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ps::platform {

// $PRINTSCOUT_HOME when set, else $XDG_CONFIG_HOME/printscout, else ~/.config/printscout.
// Created with mode 0700 when missing. Returns an empty path when it cannot be created.
std::filesystem::path ConfigFolder();

// The user's home folder: what "%USERPROFILE%" stands for.
std::filesystem::path UserProfileFolder();

// Replaces every "%USERPROFILE%" (case-insensitive) in the text by the home folder.
std::string ExpandUserProfile(std::string_view text);

}  // namespace ps::platform
