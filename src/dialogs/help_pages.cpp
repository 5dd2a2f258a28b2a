// The table of help pages by context id (see help_pages.h).
#include "dialogs/help_pages.h"

#include <array>
#include <string_view>

#include "platform/install_layout.h"

namespace ps {
namespace {

struct HelpPage {
  int contextId;
  std::string_view file;  // below the data folder
};

constexpr std::array kHelpPages{
    HelpPage{kDiscoveryHelpContext, "help/discovery.html"},
    HelpPage{kDiscoverySettingsHelpContext, "help/discovery-settings.html"},
};

}  // namespace

std::filesystem::path HelpPageFor(int contextId) {
  for (const HelpPage& page : kHelpPages) {
    if (page.contextId != contextId) continue;
    const std::filesystem::path data = platform::DataFolder();
    if (data.empty()) return {};
    return data / page.file;
  }
  return {};
}

}  // namespace ps
