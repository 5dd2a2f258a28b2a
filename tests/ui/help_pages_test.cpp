// The help pages of the dialogs: each context id names a page that the build put into the
// data folder, and an unknown id names none.
#include "dialogs/help_pages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace ps {
namespace {

TEST(HelpPages, EachContextHasAPageInTheDataFolder) {
  for (int context : {kDiscoveryHelpContext, kDiscoverySettingsHelpContext}) {
    const std::filesystem::path page = HelpPageFor(context);
    ASSERT_FALSE(page.empty()) << context;
    ASSERT_TRUE(std::filesystem::is_regular_file(page)) << page;
    std::ifstream in(page);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("<html"), std::string::npos) << page;
  }
  EXPECT_NE(HelpPageFor(kDiscoveryHelpContext), HelpPageFor(kDiscoverySettingsHelpContext));
}

TEST(HelpPages, AnUnknownContextHasNone) {
  for (int context : {0, -1, 1001, 1004}) EXPECT_TRUE(HelpPageFor(context).empty()) << context;
}

}  // namespace
}  // namespace ps
