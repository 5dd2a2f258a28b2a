// The help pages of the dialogs, by context id: HTML files in the data folder's help/
// (resources/help in the source tree). 1002 is the discovery window's page, 1003 that of its
// settings.
#pragma once

#include <filesystem>

namespace ps {

inline constexpr int kDiscoveryHelpContext = 1002;
inline constexpr int kDiscoverySettingsHelpContext = 1003;

// The page of a context id in the data folder; empty for an unknown id or when the data
// folder cannot be found.
std::filesystem::path HelpPageFor(int contextId);

}  // namespace ps
