// The installer's family table and family tests.
#include <gtest/gtest.h>

#include <string>

#include "identify/installer_families.h"

namespace ps {
namespace {

const std::string P = "1.3.6.1.4.1.271828.2.3";

struct Case {
  int callerCode;
  std::string sysObjectId;
  bool reported;
};

class InstallerFamilyCase : public ::testing::TestWithParam<Case> {};

TEST_P(InstallerFamilyCase, DecidesReport) {
  const Case& c = GetParam();
  EXPECT_EQ(IsReportedForCaller(c.callerCode, c.sysObjectId), c.reported)
      << "caller " << c.callerCode << ", sysObjectID " << c.sysObjectId;
}

INSTANTIATE_TEST_SUITE_P(
    Table, InstallerFamilyCase,
    ::testing::Values(
        // Codes the table does not list report nothing, whatever answers.
        Case{21, P + ".19.1", false}, Case{21, P + ".14.1", false}, Case{141, P + ".22", false},
        Case{0, P + ".17", false}, Case{-1, P + ".17", false},
        // Spruce and Willow only by P.28 and P.29.
        Case{137, P + ".28.1", true}, Case{137, P + ".30", false}, Case{137, P + ".30.5", false},
        Case{138, P + ".29.1", true}, Case{138, P + ".31", false}, Case{139, P + ".31.2", false},
        Case{140, P + ".28", true}, Case{142, P + ".29", true}, Case{142, P + ".22.7", true},
        // Alder compares the whole text (without regard to case).
        Case{103, P + ".14.2", true}, Case{103, P + ".14.2.1", false}, Case{5, P + ".14.1", true},
        Case{5, P + ".14.1.1", false}, Case{5, P + ".14", false},
        // The other families are found anywhere in the text.
        Case{4, P + ".15.4.1", true}, Case{4, P + ".150", true}, Case{4, "x" + P + ".15", true},
        Case{12, P + ".16", true}, Case{19, P + ".17.3", true}, Case{28, P + ".18", true},
        Case{88, P + ".19", true}, Case{89, P + ".20", true}, Case{47, P + ".21", true},
        Case{47, P + ".24.1", true}, Case{47, P + ".23", false}, Case{96, P + ".22", true},
        Case{126, P + ".25", true}, Case{124, P + ".26", true}, Case{125, P + ".27", true},
        // Only the caller's own families count.
        Case{4, P + ".16", false}, Case{88, P + ".20", false}, Case{127, P + ".15", false},
        Case{127, P + ".14.1", false}, Case{127, P + ".28", false}, Case{128, P + ".18", false},
        // Every family of the caller is tried: an identifier that the device identification
        // would take for Elm (its first match) still counts as Cedar for caller 19.
        Case{19, P + ".15." + P + ".17", true}, Case{126, P + ".17." + P + ".25", true},
        // The PC-based models and foreign agents are never recognised.
        Case{127, "1.3.6.1.4.1.311.1.1.3.1.2", false}, Case{94, "1.3.6.1.4.1.8072.3.2.10", false},
        Case{127, "", false}, Case{127, "1.3.6.1.4.1.271828.2.3", false}));

TEST(InstallerFamilies, TableOfCallerCodes) {
  using enum ControllerFamily;
  auto families = [](int code) {
    std::string names;
    for (ControllerFamily f : InstallerFamiliesOf(code)) {
      names += std::string(FamilyName(f)) + " ";
    }
    return names;
  };
  EXPECT_EQ(families(127), "Cedar Birch Hazel Juniper Maple Oak Pine Rowan ");
  EXPECT_EQ(families(103), "Alder Elm Dogwood Cedar Birch Hazel Juniper Maple ");
  EXPECT_EQ(families(94), "Alder Elm Dogwood Cedar Birch Hazel Juniper ");
  EXPECT_EQ(families(142), "Maple Spruce Willow ");
  EXPECT_EQ(families(139), "Spruce Willow ");
  EXPECT_EQ(families(128), "Cedar Hazel Juniper Oak Pine Rowan ");
  EXPECT_EQ(families(21), "");
  int listed = 0;
  for (int code = -5; code < 1000; ++code) listed += InstallerFamiliesOf(code).empty() ? 0 : 1;
  EXPECT_EQ(listed, 27);
}

}  // namespace
}  // namespace ps
