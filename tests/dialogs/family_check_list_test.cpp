// The family check list on template 15011's list (control 3017): which callers have a layout,
// the language texts it is filled with, paired items of 127 and 128 reading back into both
// flags, single items never touching the paired flag, and flags outside a layout kept.
#include "dialogs/family_check_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "caller/caller_codes.h"
#include "modules/language_library.h"
#include "ui/test_dialog.h"  // tests/ui
#include "ui_support/scripted_host_gtest.h"

namespace ps {
namespace {

using enum ControllerFamily;
constexpr int kFamilyList = 3017;

// Gives each test a real list control to work on. The list belongs to the dialog, so it can be
// used only inside Run's body and not after Run returns.
class FamilyCheckList : public ::testing::Test {
 protected:
  // Runs body with the list of an open 15011 template.
  void Run(const std::function<void(ui::CheckListBox&)>& body) {
    ui::testing::TestDialog dlg(15011);
    host_.ExpectDialog(15011, [&] {
      ui::CheckListBox* list = dlg.GetCheckListBox(kFamilyList);
      ASSERT_NE(list, nullptr);
      body(*list);
      dlg.EndDialog(platform::IDCANCEL);
    });
    // The expected script, and with it body, runs inside this call, so a test may capture its own
    // locals by reference.
    dlg.DoModal();
  }

  ui::GTestScriptedHost host_;
  LanguageLibrary library_;
};

// The equality works both ways: a caller in the allow list without a layout fails, and so does a
// layout for a caller outside the list. Codes 127 and 128 are merely exempt from the check on
// paired.
TEST(FamilyListLayoutTable, EveryCallerThatOpensTheDialogHasItemsAndOnly127And128Pair) {
  for (int code = 0; code <= 300; ++code) {
    const auto layout = FamilyListLayout(code);
    EXPECT_EQ(!layout.empty(), IsInInteractiveAllowList(code)) << code;
    for (const FamilyListItem& item : layout) {
      EXPECT_NE(FamilyTextId(item.shown), 0u) << code;
      if (code != 127 && code != 128) {
        EXPECT_FALSE(item.paired) << code;
      }
    }
  }
}

TEST_F(FamilyCheckList, FillsTheLanguageTextsInLayoutOrderWithTheShownFlagsChecks) {
  ASSERT_TRUE(library_.IsLoaded());
  Run([&](ui::CheckListBox& list) {
    FamilyFlags flags;
    flags.Dogwood = 1;
    flags.Alder = 1;
    FillFamilyList(list, FamilyListLayout(23), flags, library_.Handle());
    std::vector<std::string> texts;
    std::vector<int> checks;
    for (const ui::CheckListBox::Item& item : list.Items()) {
      texts.push_back(item.text);
      checks.push_back(item.check);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Cedar", "Dogwood", "Elm", "Alder"}));
    EXPECT_EQ(checks, (std::vector<int>{0, 1, 0, 1}));
  });
}

// Row 1 holds Rowan with Juniper and row 2 holds Pine with Hazel. Row 2 starts unchecked although
// Hazel is 1, because only the first flag of a pair is shown.
TEST_F(FamilyCheckList, PairedItemsOf127ShowTheFirstFlagAndReadBackIntoBoth) {
  Run([&](ui::CheckListBox& list) {
    FamilyFlags flags;
    flags.Rowan = 1;
    flags.Juniper = 0;  // the list shows Rowan's check
    flags.Pine = 0;
    flags.Hazel = 1;
    flags.Oak = 1;
    FillFamilyList(list, FamilyListLayout(127), flags, library_.Handle());
    EXPECT_EQ(list.GetCheck(1), 1);
    EXPECT_EQ(list.GetCheck(2), 0);

    host_.ToggleListCheck(kFamilyList, 1);  // Rowan + Juniper unchecked
    // The read writes back every row and not just the toggled one. Hazel therefore drops from 1 to
    // 0 with Pine, and Cedar, which was never set here, becomes 1 with Oak.
    ReadFamilyChecks(list, FamilyListLayout(127), flags);
    EXPECT_EQ(flags.Rowan, 0);
    EXPECT_EQ(flags.Juniper, 0);
    EXPECT_EQ(flags.Hazel, 0) << "follows Pine";
    EXPECT_EQ(flags.Cedar, 1) << "follows Oak";

    // Checking the row again sets both flags to 1, so Juniper does not return to the 0 it had
    // before the list was filled.
    host_.ToggleListCheck(kFamilyList, 1);
    ReadFamilyChecks(list, FamilyListLayout(127), flags);
    EXPECT_EQ(flags.Rowan, 1);
    EXPECT_EQ(flags.Juniper, 1);
  });
}

TEST_F(FamilyCheckList, SingleItemsChangeOnlyTheirOwnFlag) {
  struct Case {
    int callerCode;
    ControllerFamily item;
    ControllerFamily untouched;
  };
  // Each item is the first row of its caller's list, which is why row 0 is toggled below. In the
  // first three cases the untouched flag is the one that 127 pairs with the item.
  const Case cases[] = {{124, Pine, Hazel}, {125, Rowan, Juniper}, {126, Oak, Cedar},
                        {96, Maple, Alder}, {137, Spruce, Alder},  {138, Willow, Spruce}};
  for (const Case& c : cases) {
    Run([&](ui::CheckListBox& list) {
      FamilyFlags flags;
      flags.FlagOf(c.item) = 1;
      flags.FlagOf(c.untouched) = 1;
      // These three flags have no row for these callers. They start at 1, so a read that cleared
      // one of them would bring the sum below 3.
      flags.QV7720 = flags.QV7730 = flags.XR2 = 1;
      FillFamilyList(list, FamilyListLayout(c.callerCode), flags, library_.Handle());
      host_.ToggleListCheck(kFamilyList, 0);
      ReadFamilyChecks(list, FamilyListLayout(c.callerCode), flags);
      EXPECT_EQ(flags.FlagOf(c.item), 0) << c.callerCode;
      EXPECT_EQ(flags.FlagOf(c.untouched), 1) << c.callerCode;
      EXPECT_EQ(flags.QV7720 + flags.QV7730 + flags.XR2, 3) << c.callerCode;
    });
  }
}

TEST_F(FamilyCheckList, SetFamilyChecksRestoresTheChecksFromTheFlags) {
  Run([&](ui::CheckListBox& list) {
    FamilyFlags flags;
    flags.Spruce = 1;
    FillFamilyList(list, FamilyListLayout(142), flags, library_.Handle());
    // Rows 0 and 2 are changed in opposite directions, row 0 (Spruce) from 1 to 0 and row 2 from 0
    // to 1. The flags are not read back in between, so they still hold the filled state that
    // SetFamilyChecks must restore.
    host_.ToggleListCheck(kFamilyList, 0);
    host_.ToggleListCheck(kFamilyList, 2);
    SetFamilyChecks(list, FamilyListLayout(142), flags);
    EXPECT_EQ(list.GetCheck(0), 1);
    EXPECT_EQ(list.GetCheck(2), 0);
  });
}

}  // namespace
}  // namespace ps
