// The settings table's shape, the rows this library uses, the odd names other programs of the
// suite read, and the two lookups.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "snmpsettings/settings_table.h"

namespace ps {
namespace {

// Checks SettingsTable against fixed expectations, first its shape and then chosen rows read
// through SettingValueName and SettingDefault. The rows are compared by id, stored name and
// default, so changing any of these in a listed row fails a test. The last test covers ids outside
// the table, where FindSettingRow gives null.
TEST(SettingsTable, HoldsIds1To125InOrder) {
  std::set<int> ids;
  int previous = 0;
  for (const SettingRow& row : SettingsTable) {
    // Since previous starts at 0, this refuses zero, negative, repeated and out-of-order ids.
    EXPECT_GT(row.id, previous);
    previous = row.id;
    ids.insert(row.id);
    // Stops the test here, because the next line builds a std::string, which must not be given
    // null.
    ASSERT_NE(row.valueName, nullptr);
    EXPECT_NE(std::string(row.valueName), "") << row.id;
  }
  EXPECT_EQ(SettingsTable.size(), 125u);
  // With exactly 125 rows, finding each of 1 to 125 once also proves that no other id is present.
  for (int id = 1; id <= 125; ++id) EXPECT_EQ(ids.count(id), 1u) << id;
}

TEST(SettingsTable, RowsThisLibraryUses) {
  struct Case {
    int id;
    const char* name;
    int defaultValue;
  };
  for (const Case& c :
       {Case{97, "DoIpxDiscovery", 1}, Case{98, "DoIpDiscovery", 1}, Case{99, "DoIpv4Discovery", 0},
        Case{100, "DoIpv6Discovery", 0}, Case{101, "DoIpDiscoveryUseSubnet", 1},
        Case{102, "DoIpDiscoveryRangeFrom", 0}, Case{103, "DoIpDiscoveryRangeTo", 0},
        Case{104, "DoIpDiscoveryIPV6RangeFrom", 0}, Case{105, "DoIpDiscoveryIPV6RangeTo", 0},
        Case{111, "MajorNetwareClientRequiredNT", 4}, Case{112, "MinorNetwareClientRequiredNT", 60},
        Case{113, "MajorNetwareClientRequired9X", 3},
        Case{114, "MinorNetwareClientRequired9X", 10}}) {
    ASSERT_NE(SettingValueName(c.id), nullptr) << c.id;
    EXPECT_STREQ(SettingValueName(c.id), c.name);
    EXPECT_EQ(SettingDefault(c.id), c.defaultValue) << c.id;
  }
}

TEST(SettingsTable, NamesOtherProgramsReadAreKeptAsTheyAre) {
  struct Case {
    int id;
    const char* name;
    int defaultValue;
  };
  // Names are compared letter for letter, so the three n's in the name of id 109 are part of what
  // must stay.
  for (const Case& c :
       {Case{1, "DocMonRefresh", 30000}, Case{3, "SummaryViewRefresh", 60000},
        Case{18, "NotifyOnPrinterRequiresAttn", 1}, Case{21, "NotifyOnPrinterWasteTonerFull", 1},
        Case{27, "PrinterInfoPosX", -1}, Case{32, "GodMode", 0}, Case{35, "CurrentJobsCol0", -1},
        Case{84, "FaxJobsCol9", -1}, Case{90, "BoxJobsCol5", -1}, Case{91, "BoxJobsCol7", -1},
        Case{93, "BoxJobsCol9", -1}, Case{94, "DiscoveryIsVirgin", 1},
        Case{107, "SNMPTimeoutInHundredthOfASecond", 2000},
        Case{109, "SNMPNoConnnectTimeoutInHundredthOfASecond", 1000},
        Case{115, "ConnectionFailureTicks", 2}, Case{116, "BoxJobsCol0Alder", -1},
        Case{125, "BoxJobsCol9Alder", -1}}) {
    EXPECT_STREQ(SettingValueName(c.id), c.name);
    EXPECT_EQ(SettingDefault(c.id), c.defaultValue) << c.id;
  }
  for (const SettingRow& row : SettingsTable) {
    EXPECT_NE(std::string(row.valueName), "BoxJobsCol6");  // there never was such a row
  }
}

TEST(SettingsTable, IdsWithoutARowHaveNoNameAndDefaultZero) {
  // 0 and 126 lie just outside the two ends of the table.
  for (int id : {0, -1, 126, 1000}) {
    EXPECT_EQ(FindSettingRow(id), nullptr) << id;
    EXPECT_EQ(SettingValueName(id), nullptr) << id;
    // A default of 0 does not prove that a row is absent, since id 32 has that default too; only
    // the row or name lookup tells them apart.
    EXPECT_EQ(SettingDefault(id), 0) << id;
  }
}

}  // namespace
}  // namespace ps
