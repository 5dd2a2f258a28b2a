// What the Qt host hands to the desktop's opener: the device link's URLs as they are (an IPv6
// zone written "%25"), no file path for a link that is not a valid URL, file paths for texts
// without a scheme.
#include "ui/qt/shell_target.h"

#include <gtest/gtest.h>

#include <QDir>

namespace ps::ui::qt {
namespace {

TEST(ShellTarget, ValidLinksOpenAsTheyAre) {
  for (const char* text : {"http://192.0.2.7:8080", "http://[2001:db8::1]:8080",
                           "http://[fe80::1%25eth0]:8080", "mailto:someone@example.com"}) {
    const std::optional<QUrl> url = ShellTargetUrl(QString::fromUtf8(text));
    ASSERT_TRUE(url.has_value()) << text;
    EXPECT_FALSE(url->isLocalFile()) << text;
    EXPECT_EQ(url->toString().toStdString(), text);
  }
}

TEST(ShellTarget, ALinkThatIsNoValidUrlIsNeverAFilePath) {
  // A bare "%" before the zone, and an IPX address taken for a host and port.
  for (const char* text :
       {"http://[fe80::1%eth0]:8080", "http://00000000:ffffffffffff:8080", "http://[::1", ""}) {
    EXPECT_FALSE(ShellTargetUrl(QString::fromUtf8(text)).has_value()) << text;
  }
}

TEST(ShellTarget, ATextWithoutSchemeIsAnAbsoluteFilePath) {
  const std::optional<QUrl> relative = ShellTargetUrl("help/page 1.html");
  ASSERT_TRUE(relative.has_value());
  EXPECT_TRUE(relative->isLocalFile());
  EXPECT_EQ(relative->toLocalFile(), QDir::current().absoluteFilePath("help/page 1.html"));
  // A leading dash stays part of a path, never an option.
  const std::optional<QUrl> dash = ShellTargetUrl("-x");
  ASSERT_TRUE(dash.has_value());
  EXPECT_EQ(dash->toLocalFile(), QDir::current().absoluteFilePath("-x"));
  EXPECT_EQ(ShellTargetUrl("/srv/page.html")->toLocalFile(), "/srv/page.html");
}

}  // namespace
}  // namespace ps::ui::qt
