// The installer's family table and family tests.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <utility>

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

// Every row of the installer's caller table, written out from the installer's documentation:
// the families each code reports, as names and as what a device of each family gets.
struct CallerRow {
  int callerCode;
  std::set<std::string> families;
};

const CallerRow kCallerRows[] = {
    {4, {"Elm"}},
    {5, {"Alder"}},
    {12, {"Dogwood"}},
    {19, {"Cedar"}},
    {28, {"Birch"}},
    {47, {"Larch"}},
    {88, {"Hazel"}},
    {89, {"Juniper"}},
    {91, {"Hazel", "Juniper"}},
    {92, {"Birch", "Hazel", "Juniper"}},
    {93, {"Cedar", "Birch", "Hazel", "Juniper"}},
    {94, {"Alder", "Elm", "Dogwood", "Cedar", "Birch", "Hazel", "Juniper"}},
    {96, {"Maple"}},
    {100, {"Birch", "Hazel", "Maple"}},
    {101, {"Birch", "Hazel", "Juniper", "Maple"}},
    {102, {"Cedar", "Birch", "Hazel", "Juniper", "Maple"}},
    {103, {"Alder", "Elm", "Dogwood", "Cedar", "Birch", "Hazel", "Juniper", "Maple"}},
    {124, {"Hazel", "Pine"}},
    {125, {"Juniper", "Rowan"}},
    {126, {"Cedar", "Oak"}},
    {127, {"Cedar", "Birch", "Hazel", "Juniper", "Maple", "Oak", "Pine", "Rowan"}},
    {128, {"Cedar", "Hazel", "Juniper", "Oak", "Pine", "Rowan"}},
    {137, {"Spruce"}},
    {138, {"Willow"}},
    {139, {"Spruce", "Willow"}},
    {140, {"Spruce"}},
    {142, {"Maple", "Spruce", "Willow"}},
    // Codes the table does not list report nothing.
    {0, {}},
    {21, {}},
    {141, {}},
};

void PrintTo(const CallerRow& row, std::ostream* os) { *os << "caller " << row.callerCode; }

// One sysObjectID of each family, as a printer of that family reports it.
const std::pair<const char*, std::string> kFamilyDevices[] = {
    {"Alder", P + ".14.1"},   {"Elm", P + ".15.4.1"},  {"Dogwood", P + ".16.1"},
    {"Cedar", P + ".17.1"},   {"Birch", P + ".18.1"},  {"Hazel", P + ".19.1"},
    {"Juniper", P + ".20.1"}, {"Larch", P + ".21.1"},  {"Maple", P + ".22.1"},
    {"Oak", P + ".25.1"},     {"Pine", P + ".26.1"},   {"Rowan", P + ".27.1"},
    {"Spruce", P + ".28.1"},  {"Willow", P + ".29.1"},
};

class InstallerCallerRow : public ::testing::TestWithParam<CallerRow> {};

TEST_P(InstallerCallerRow, ReportsExactlyItsFamilies) {
  const CallerRow& row = GetParam();
  std::set<std::string> listed;
  for (ControllerFamily f : InstallerFamiliesOf(row.callerCode)) {
    EXPECT_TRUE(listed.insert(std::string(FamilyName(f))).second)
        << "caller " << row.callerCode << " lists " << FamilyName(f) << " twice";
  }
  EXPECT_EQ(listed, row.families) << "caller " << row.callerCode;
  for (const auto& [family, sysObjectId] : kFamilyDevices) {
    EXPECT_EQ(IsReportedForCaller(row.callerCode, sysObjectId), row.families.count(family) == 1)
        << "caller " << row.callerCode << ", a " << family << " printer (" << sysObjectId << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryRow, InstallerCallerRow, ::testing::ValuesIn(kCallerRows),
                         [](const ::testing::TestParamInfo<CallerRow>& info) {
                           return "Caller" + std::to_string(info.param.callerCode);
                         });

TEST(InstallerFamilies, TheTableListsExactly27CallerCodes) {
  int listed = 0;
  for (int code = -5; code < 1000; ++code) listed += InstallerFamiliesOf(code).empty() ? 0 : 1;
  EXPECT_EQ(listed, 27);
}

}  // namespace
}  // namespace ps
