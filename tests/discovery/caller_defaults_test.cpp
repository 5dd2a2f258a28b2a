// The caller-default table, written out here in full as a matrix of 0/1 columns, against the
// defaults the discovery state applies; codes outside the table; the ModelCode a caller may
// give instead of the table's.
#include "discovery/caller_defaults.h"
#include "discovery/search_settings.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

namespace ps {
namespace {

// Alder, Elm, Dogwood, Cedar, Birch, Hazel, Juniper, Larch, Maple, Oak, Pine, Rowan, Spruce,
// Willow.
using FamilyColumns = std::array<int, 14>;

struct DefaultsCase {
  int callerCode;
  int modelCode;
  FamilyColumns families;
};

constexpr DefaultsCase kTable[] = {
    {4, 0, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {5, 5, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {12, 0, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {19, 0, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {21, 5, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {23, 5, {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {28, 0, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {31, 5, {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {47, 5, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
    {88, 5, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
    {89, 5, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
    {91, 5, {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
    {92, 5, {0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
    {93, 5, {0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
    {94, 5, {1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
    {96, 5, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
    {100, 5, {0, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0}},
    {101, 5, {0, 0, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0}},
    {102, 5, {0, 0, 0, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0}},
    {103, 5, {1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0}},
    {124, 5, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0}},
    {125, 5, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0}},
    {126, 0, {0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
    {127, 5, {0, 0, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 0}},
    {128, 5, {0, 0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 1, 0, 0}},
    {137, 5, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
    {140, 5, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
    {138, 5, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    {139, 5, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
    {142, 5, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1}},
    // Codes the table does not list, some of them callers of other tables.
    {0, 5, {}},
    {-1, 5, {}},
    {1, 5, {}},
    {6, 5, {}},
    {95, 5, {}},
    {129, 5, {}},
    {141, 5, {}},
    {143, 5, {}},
    {100000, 5, {}},
};

FamilyColumns ColumnsOf(const FamilyFlags& f) {
  return {f.Alder, f.Elm,   f.Dogwood, f.Cedar, f.Birch, f.Hazel,  f.Juniper,
          f.Larch, f.Maple, f.Oak,     f.Pine,  f.Rowan, f.Spruce, f.Willow};
}

// Settings in which every flag is on and every other member has a value of its own, so that
// what the defaults clear and what they leave alone both show.
SearchSettings AllFlagsOn() {
  SearchSettings settings;
  for (int* flag :
       {&settings.QV7720, &settings.QV7730, &settings.XR2, &settings.Alder, &settings.Elm,
        &settings.Dogwood, &settings.Cedar, &settings.Birch, &settings.Hazel, &settings.Juniper,
        &settings.Larch, &settings.Maple, &settings.Oak, &settings.Pine, &settings.Rowan,
        &settings.Spruce, &settings.Willow}) {
    *flag = 1;
  }
  settings.ModelCode = 16;
  settings.TcpIpSearch = 1;
  settings.IpxSearch = 1;
  settings.IPv4Search = 1;
  settings.IPv6Search = 1;
  settings.UseSubnet = 0;
  settings.RangeFrom = IPv4Address::FromText("10.0.0.1");
  settings.RangeTo = IPv4Address::FromText("10.0.0.9");
  settings.IPv6RangeFrom = "2001:db8::1";
  settings.IPv6RangeTo = "2001:db8::9";
  return settings;
}

TEST(CallerDefaults, EachCallerCodeGetsItsRowAndEveryOtherFlagIsCleared) {
  for (const DefaultsCase& c : kTable) {
    const CallerDefaults& defaults = CallerDefaultsOf(c.callerCode);
    EXPECT_EQ(defaults.ModelCode, c.modelCode) << c.callerCode;
    EXPECT_EQ(ColumnsOf(defaults.Families), c.families) << c.callerCode;

    SearchSettings settings = AllFlagsOn();
    ApplyCallerDefaults(settings, c.callerCode);
    EXPECT_EQ(settings.ModelCode, c.modelCode) << c.callerCode;
    EXPECT_EQ(ColumnsOf(settings), c.families) << c.callerCode;
    EXPECT_EQ(settings.QV7720, 0) << c.callerCode;
    EXPECT_EQ(settings.QV7730, 0) << c.callerCode;
    EXPECT_EQ(settings.XR2, 0) << c.callerCode;
  }
}

TEST(CallerDefaults, LeaveTheSwitchesAndRangesAlone) {
  SearchSettings settings = AllFlagsOn();
  ApplyCallerDefaults(settings, 127);
  SearchSettings expected = AllFlagsOn();
  static_cast<FamilyFlags&>(expected) = CallerDefaultsOf(127).Families;
  expected.ModelCode = 5;
  EXPECT_EQ(settings, expected);
}

// The Discovery Settings hand-off gives ModelCode 0 for some callers; the families stay the
// table's.
TEST(CallerDefaults, AGivenModelCodeReplacesOnlyTheTablesModelCode) {
  for (int code : {124, 125, 137, 138, 139, 140, 5, 999}) {
    SearchSettings settings = AllFlagsOn();
    ApplyCallerDefaults(settings, code, 0);
    EXPECT_EQ(settings.ModelCode, 0) << code;
    EXPECT_EQ(static_cast<const FamilyFlags&>(settings), CallerDefaultsOf(code).Families) << code;
  }
  SearchSettings settings;
  ApplyCallerDefaults(settings, 4, 5);
  EXPECT_EQ(settings.ModelCode, 5);
  EXPECT_EQ(settings.Elm, 1);
}

}  // namespace
}  // namespace ps

namespace ps {
namespace {

// Each family's flag is the member of its name: the identification asks FlagOf, the dialogs
// set the members.
TEST(FamilyFlags, EachFamilyHasTheFlagOfItsName) {
  FamilyFlags flags;
  const std::pair<ControllerFamily, int FamilyFlags::*> members[] = {
      {ControllerFamily::QV7720, &FamilyFlags::QV7720},
      {ControllerFamily::QV7730, &FamilyFlags::QV7730},
      {ControllerFamily::XR2, &FamilyFlags::XR2},
      {ControllerFamily::Alder, &FamilyFlags::Alder},
      {ControllerFamily::Elm, &FamilyFlags::Elm},
      {ControllerFamily::Dogwood, &FamilyFlags::Dogwood},
      {ControllerFamily::Cedar, &FamilyFlags::Cedar},
      {ControllerFamily::Birch, &FamilyFlags::Birch},
      {ControllerFamily::Hazel, &FamilyFlags::Hazel},
      {ControllerFamily::Juniper, &FamilyFlags::Juniper},
      {ControllerFamily::Larch, &FamilyFlags::Larch},
      {ControllerFamily::Maple, &FamilyFlags::Maple},
      {ControllerFamily::Oak, &FamilyFlags::Oak},
      {ControllerFamily::Pine, &FamilyFlags::Pine},
      {ControllerFamily::Rowan, &FamilyFlags::Rowan},
      {ControllerFamily::Spruce, &FamilyFlags::Spruce},
      {ControllerFamily::Willow, &FamilyFlags::Willow},
  };
  ASSERT_EQ(std::size(members), kControllerFamilyCount);
  for (const auto& [family, member] : members) {
    flags.*member = 0;
    flags.FlagOf(family) = 1;
    EXPECT_EQ(flags.*member, 1) << FamilyName(family);
    flags.*member = 0;
    EXPECT_EQ(std::as_const(flags).FlagOf(family), 0) << FamilyName(family);
  }
}

}  // namespace
}  // namespace ps
