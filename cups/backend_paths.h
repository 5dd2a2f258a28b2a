// Where an installed backend finds its configuration file and its own configuration folder
// (the ID-file key): from where it lies itself, so that a package built for /usr and a tree
// installed under another prefix both work. The backend lies in <prefix>/lib/cups/backend;
// as GNUInstallDirs does, the prefix /usr keeps its settings in /etc and /var, any other
// prefix in <prefix>/etc and <prefix>/var.
//   configuration   <sysconfdir>/printscout/cups.conf
//   its own folder  <localstatedir>/lib/printscout/cups (owned by lp: the key idfile.key)
// $PRINTSCOUT_CUPS_CONF and $PRINTSCOUT_HOME replace them (tests).
#pragma once

#include <filesystem>

namespace ps::cups {

struct BackendPaths {
  std::filesystem::path config;  // empty: the backend is not installed (a build tree)
  std::filesystem::path home;
};

// The paths of a backend whose file lies in `folder`.
BackendPaths BackendPathsBeside(const std::filesystem::path& folder);

// The folder of the running program (/proc/self/exe); empty when unknown.
std::filesystem::path OwnFolder();

}  // namespace ps::cups
