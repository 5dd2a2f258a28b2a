// The hyperlink control on the discovery dialog's control 600: what a click opens, the
// colours before and after, the beep after a failed open, the cursor, and statics that are
// not text.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "dialogs/static_link.h"
#include "test_dialog.h"
#include "ui_support/scripted_host_gtest.h"

namespace ps {
namespace {

using ps::platform::IDCANCEL;
using ui::testing::TestDialog;

constexpr int kDiscovery = 15010;
// Serves both as the control id and as the string id that LoadTargetString is asked for, so
// strings[600] stands for this control's resource string.
constexpr int kLink = 600;

// The discovery dialog's template with a link on control 600 and a string table of our own.
class StaticLinkTest : public ::testing::Test {
 protected:
  // Only stores the two hooks. The link is attached later, in init, because SubclassDlgItem
  // returns false until the dialog has its window.
  StaticLinkTest() {
    // Looks the id up on each call, so a test can fill strings at any point before the click. An
    // unknown id yields an empty string, which makes the link fall back to the control's text.
    link.LoadTargetString = [this](int id) {
      auto it = strings.find(id);
      return it == strings.end() ? std::string() : it->second;
    };
    dlg.init = [this] {
      EXPECT_TRUE(link.SubclassDlgItem(kLink, &dlg));
      return ui::TRUE;
    };
  }

  // Runs body inside the open dialog and then cancels it, so DoModal returns. A failed ASSERT in
  // body leaves only that lambda, so Cancel is still clicked.
  void Run(const std::function<void()>& body) {
    host.ExpectDialog(kDiscovery, [&] {
      body();
      host.Click(IDCANCEL);
    });
    dlg.DoModal();
  }

  // The query is not passive: the link creates its font while answering it, as FontCreated shows
  // in the first test.
  ui::TextAppearance Appearance(int id) {
    ui::TextAppearance appearance;
    EXPECT_TRUE(dlg.GetDlgItem(id)->QueryAppearance(&appearance));
    return appearance;
  }

  // Declared first so that it is destroyed last: the dialog and the link go while this host is
  // still installed.
  ui::GTestScriptedHost host;
  TestDialog dlg{kDiscovery};
  CStaticLink link;
  std::map<int, std::string> strings;
};

TEST_F(StaticLinkTest, DrawsUnderlinedInTheUnvisitedColourWithAHandCursor) {
  Run([&] {
    EXPECT_FALSE(link.FontCreated);
    const ui::TextAppearance appearance = Appearance(kLink);
    EXPECT_TRUE(appearance.underline);
    EXPECT_TRUE(appearance.transparentBackground);
    EXPECT_EQ(appearance.textColor, ui::RGB(0, 0, 255));
    EXPECT_TRUE(link.FontCreated);
    EXPECT_TRUE(host.ShowsHandCursor(kLink));
    EXPECT_FALSE(host.ShowsHandCursor(208)) << "an ordinary static keeps the arrow";
    EXPECT_TRUE(dlg.GetDlgItem(kLink)->TakesMouse());
    EXPECT_FALSE(dlg.GetDlgItem(208)->TakesMouse());
  });
}

TEST_F(StaticLinkTest, ASuccessfulOpenTurnsTheLinkPurpleAndRepaintsIt) {
  Run([&] {
    dlg.SetDlgItemText(kLink, "http://192.0.2.7:8080");
    // Asks once before the click, so the purple below has to replace a colour that was already
    // handed out.
    Appearance(kLink);
    EXPECT_TRUE(host.MouseDown(kLink));
    EXPECT_EQ(host.OpenedTargets(), std::vector<std::string>{"http://192.0.2.7:8080"});
    EXPECT_EQ(link.Color, CStaticLink::VisitedColor);
    EXPECT_EQ(Appearance(kLink).textColor, ui::RGB(128, 0, 128));
    EXPECT_EQ(host.BeepCount(), 0);
  });
}

TEST_F(StaticLinkTest, AFailedOpenBeepsAndStaysBlue) {
  Run([&] {
    dlg.SetDlgItemText(kLink, "http://192.0.2.7:8080");
    host.SetShellOpenSucceeds(false);
    host.MouseDown(kLink);
    // The attempt is recorded even though it fails, so the count is 1 and not 0.
    EXPECT_EQ(host.OpenedTargets().size(), 1u);
    EXPECT_EQ(host.BeepCount(), 1);
    EXPECT_EQ(Appearance(kLink).textColor, CStaticLink::UnvisitedColor);
  });
}

TEST_F(StaticLinkTest, DoubledAmpersandsOpenAsOne) {
  Run([&] {
    // Each pair of ampersands collapses once, from the left: "1&&b" becomes "1&b" and "2&&&&c"
    // becomes "2&&c", not "2&c".
    dlg.SetDlgItemText(kLink, "http://printer/?a=1&&b=2&&&&c");
    host.MouseDown(kLink);
    EXPECT_EQ(host.OpenedTargets(), std::vector<std::string>{"http://printer/?a=1&b=2&&c"});
  });
}

TEST_F(StaticLinkTest, TheStringResourceOfTheControlsIdComesBeforeItsText) {
  strings[kLink] = "http://example.invalid/help";
  Run([&] {
    dlg.SetDlgItemText(kLink, "http://192.0.2.7:8080");
    host.MouseDown(kLink);
    EXPECT_EQ(host.OpenedTargets(), std::vector<std::string>{"http://example.invalid/help"});
  });
}

TEST_F(StaticLinkTest, EachClickOpensTheCurrentText) {
  Run([&] {
    dlg.SetDlgItemText(kLink, "http://192.0.2.7:8080");
    host.MouseDown(kLink);
    dlg.SetDlgItemText(kLink, "http://[2001:db8::7]:8080");
    // The link is already visited here, so this also shows that a visited link reads its text
    // afresh.
    host.MouseDown(kLink);
    EXPECT_EQ(host.OpenedTargets(),
              (std::vector<std::string>{"http://192.0.2.7:8080", "http://[2001:db8::7]:8080"}));
  });
}

TEST_F(StaticLinkTest, TheLinkIsATabStopThatEnterAndSpaceOpen) {
  Run([&] {
    dlg.SetDlgItemText(kLink, "http://192.0.2.7:8080");
    // Tab from the list reaches the link before the buttons below it.
    dlg.GotoDlgCtrl(dlg.GetDlgItem(1022));
    host.PressKey(ui::VK_TAB);
    ASSERT_EQ(dlg.GetFocus(), dlg.GetDlgItem(kLink));
    host.PressKey(ui::VK_RETURN);
    host.PressKey(ui::VK_SPACE);
    // One entry for Enter and one for Space, both with the same target.
    EXPECT_EQ(host.OpenedTargets(),
              (std::vector<std::string>{"http://192.0.2.7:8080", "http://192.0.2.7:8080"}));
    EXPECT_FALSE(dlg.HasEnded()) << "Enter on the link is not the default button";
    // A disabled link (no row selected) is passed over.
    dlg.EnableDlgItem(kLink, ui::FALSE);
    // Puts the focus back on the starting control, so the second Tab takes the same route and
    // differs only in the link being disabled.
    dlg.GotoDlgCtrl(dlg.GetDlgItem(1022));
    host.PressKey(ui::VK_TAB);
    EXPECT_EQ(dlg.GetFocus(), dlg.GetDlgItem(301));
  });
}

TEST_F(StaticLinkTest, AnEmptyControlDoesNothingWhenClicked) {
  Run([&] {
    EXPECT_TRUE(host.MouseDown(kLink)) << "the click is taken, not passed on";
    EXPECT_TRUE(host.OpenedTargets().empty());
    // No target is not the same as a failed open: there is no beep, and the colour stays
    // unvisited.
    EXPECT_EQ(host.BeepCount(), 0);
    EXPECT_EQ(link.Color, CStaticLink::UnvisitedColor);
    dlg.EnableDlgItem(kLink, ui::FALSE);
    // Gives the control a target, so that nothing opening below is due to the disabled state and
    // not to empty text.
    dlg.SetDlgItemText(kLink, "http://192.0.2.7:8080");
    EXPECT_FALSE(host.MouseDown(kLink)) << "a disabled link takes no clicks";
    EXPECT_TRUE(host.OpenedTargets().empty());
  });
}

TEST_F(StaticLinkTest, NonTextStaticsAreLeftToTheParent) {
  // A second link object, since the fixture's own is attached to control 600. It is declared
  // outside the script so that it outlives the dialog.
  CStaticLink lineLink;
  Run([&] {
    // The etched separator line (SS_ETCHEDHORZ, type 0x10).
    ASSERT_TRUE(lineLink.SubclassDlgItem(-1, &dlg));
    ui::TextAppearance appearance;
    // False means the link supplies no appearance, and it returns before any font is made.
    EXPECT_FALSE(dlg.GetDlgItem(-1)->QueryAppearance(&appearance));
    EXPECT_FALSE(lineLink.FontCreated);
  });
}

TEST(StaticLinkTarget, AnEmptyTargetOpensNothing) {
  ui::GTestScriptedHost host;
  CStaticLink::LinkTarget target;
  // Follows the ShellExecute convention, where only results above 32 mean success, so 0 counts as
  // not opened.
  EXPECT_EQ(target.Navigate(), 0);
  target.Text = "http://192.0.2.1/";
  EXPECT_GT(target.Navigate(), 32);
  EXPECT_EQ(host.OpenedTargets(), std::vector<std::string>{"http://192.0.2.1/"});
}

TEST(StaticLinkLifetime, DetachesWhenTheWindowGoesAndCanDeleteItself) {
  ui::GTestScriptedHost host;
  TestDialog dlg(kDiscovery);
  CStaticLink member;
  // Must be attached to a window, as below, or nothing would delete it. The pointer must not be
  // used once DoModal has returned.
  auto* owned = new CStaticLink(nullptr, ui::TRUE);  // deletes itself with the window
  // The failed attempt leaves the object usable: the same member attaches in init once the window
  // exists.
  EXPECT_FALSE(member.SubclassDlgItem(kLink, &dlg)) << "no window yet";
  dlg.init = [&] {
    member.SubclassDlgItem(kLink, &dlg);
    owned->SubclassDlgItem(217, &dlg);
    return ui::TRUE;
  };
  host.ExpectDialog(kDiscovery, [&] {
    EXPECT_EQ(member.Attached(), dlg.GetDlgItem(kLink));
    host.Click(IDCANCEL);
  });
  dlg.DoModal();
  // The member outlives the window, so it has to drop its pointer to the control when the dialog
  // goes.
  EXPECT_EQ(member.Attached(), nullptr);
}

TEST(StaticLinkStrings, WithoutAStringForTheIdTheTextIsOpened) {
  // The default string source is the language library; it holds no string 600.
  ui::GTestScriptedHost host;
  TestDialog dlg(kDiscovery);
  // LoadTargetString is left as constructed here, unlike in the fixture, so the click goes through
  // the default lookup.
  CStaticLink link;
  dlg.init = [&] {
    link.SubclassDlgItem(kLink, &dlg);
    dlg.SetDlgItemText(kLink, "http://192.0.2.9:8080");
    return ui::TRUE;
  };
  host.ExpectDialog(kDiscovery, [&] {
    host.MouseDown(kLink);
    host.Click(IDCANCEL);
  });
  dlg.DoModal();
  EXPECT_EQ(host.OpenedTargets(), std::vector<std::string>{"http://192.0.2.9:8080"});
}

}  // namespace
}  // namespace ps
