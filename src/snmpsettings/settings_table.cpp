// The settings table: every setting id with its registry value name and default, and the two
// lookups over it. Most rows name settings of other programs of the suite that share the
// settings key; this library uses ids 97 to 105 and 111 to 114. The names are the stored
// value names and are kept exactly as they are, odd spellings included.
#include "snmpsettings/settings_table.h"

namespace ps {

namespace {

constexpr bool IsAscendingWithoutRepeats(const std::array<SettingRow, kSettingsTableRows>& rows) {
  for (std::size_t i = 1; i < rows.size(); ++i) {
    if (rows[i - 1].id >= rows[i].id) return false;
  }
  return true;
}

}  // namespace

constexpr std::array<SettingRow, kSettingsTableRows> SettingsTable = {{
    {1, "DocMonRefresh", 30000},
    {2, "JobsViewRefresh", 10000},
    {3, "SummaryViewRefresh", 60000},
    {4, "StartUp", 1},
    {5, "NotifyOnJobComplete", 1},
    {6, "NotifyOnJobPrivateHeld", 1},
    {7, "NotifyOnJobProofHeld", 1},
    {8, "NotifyOnJobFaxComplete", 1},
    {9, "NotifyOnJobCancelled", 1},
    {10, "NotifyOnJobUnserviceable", 1},
    {11, "NotifyOnJobFaxFailed", 1},
    {12, "NotifyOnJobInvalidHeld", 1},
    {13, "NotifyOnPrinterPaperJam", 1},
    {14, "NotifyOnPrinterOffline", 1},
    {15, "NotifyOnPrinterPaperEmpty", 1},
    {16, "NotifyOnPrinterPaperFull", 1},
    {17, "NotifyOnPrinterCoverOpen", 1},
    {18, "NotifyOnPrinterRequiresAttn", 1},
    {19, "NotifyOnPrinterTonerLow", 1},
    {20, "NotifyOnPrinterTonerEmpty", 1},
    {21, "NotifyOnPrinterWasteTonerFull", 1},
    {22, "SubmissionTimeOutInMinutes", 10},
    {23, "DocMonEnabled", 1},
    {24, "NotifyByPopup", 1},
    {25, "NotifyByAudio", 0},
    {26, "DebugCriticalSections", 0},
    {27, "PrinterInfoPosX", -1},
    {28, "PrinterInfoPosY", -1},
    {29, "PrinterInfoWidth", 0},
    {30, "PrinterInfoHeight", 0},
    {31, "SnapAllColumns", 0},
    {32, "GodMode", 0},
    {33, "AutoSummaryResize", 1},
    {34, "UseFuzzyColumnDefaults", 1},
    {35, "CurrentJobsCol0", -1},
    {36, "CurrentJobsCol1", -1},
    {37, "CurrentJobsCol2", -1},
    {38, "CurrentJobsCol3", -1},
    {39, "CurrentJobsCol4", -1},
    {40, "CurrentJobsCol5", -1},
    {41, "CurrentJobsCol6", -1},
    {42, "CurrentJobsCol7", -1},
    {43, "CurrentJobsCol8", -1},
    {44, "CurrentJobsCol9", -1},
    {45, "PrivateJobsCol0", -1},
    {46, "PrivateJobsCol1", -1},
    {47, "PrivateJobsCol2", -1},
    {48, "PrivateJobsCol3", -1},
    {49, "PrivateJobsCol4", -1},
    {50, "PrivateJobsCol5", -1},
    {51, "PrivateJobsCol6", -1},
    {52, "PrivateJobsCol7", -1},
    {53, "PrivateJobsCol8", -1},
    {54, "PrivateJobsCol9", -1},
    {55, "ProofJobsCol0", -1},
    {56, "ProofJobsCol1", -1},
    {57, "ProofJobsCol2", -1},
    {58, "ProofJobsCol3", -1},
    {59, "ProofJobsCol4", -1},
    {60, "ProofJobsCol5", -1},
    {61, "ProofJobsCol6", -1},
    {62, "ProofJobsCol7", -1},
    {63, "ProofJobsCol8", -1},
    {64, "ProofJobsCol9", -1},
    {65, "ScheduledJobsCol0", -1},
    {66, "ScheduledJobsCol1", -1},
    {67, "ScheduledJobsCol2", -1},
    {68, "ScheduledJobsCol3", -1},
    {69, "ScheduledJobsCol4", -1},
    {70, "ScheduledJobsCol5", -1},
    {71, "ScheduledJobsCol6", -1},
    {72, "ScheduledJobsCol7", -1},
    {73, "ScheduledJobsCol8", -1},
    {74, "ScheduledJobsCol9", -1},
    {75, "FaxJobsCol0", -1},
    {76, "FaxJobsCol1", -1},
    {77, "FaxJobsCol2", -1},
    {78, "FaxJobsCol3", -1},
    {79, "FaxJobsCol4", -1},
    {80, "FaxJobsCol5", -1},
    {81, "FaxJobsCol6", -1},
    {82, "FaxJobsCol7", -1},
    {83, "FaxJobsCol8", -1},
    {84, "FaxJobsCol9", -1},
    {85, "BoxJobsCol0", -1},
    {86, "BoxJobsCol1", -1},
    {87, "BoxJobsCol2", -1},
    {88, "BoxJobsCol3", -1},
    {89, "BoxJobsCol4", -1},
    {90, "BoxJobsCol5", -1},
    {91, "BoxJobsCol7", -1},
    {92, "BoxJobsCol8", -1},
    {93, "BoxJobsCol9", -1},
    {94, "DiscoveryIsVirgin", 1},
    {95, "DiscoveryTimeoutInMilliseconds", 100},
    {96, "PrinterInfoOpen", 0},
    {97, "DoIpxDiscovery", 1},
    {98, "DoIpDiscovery", 1},
    // The IPv4 and IPv6 search switches: rows of this library's own, so that each switch is
    // stored under a name of its own (an id without a row names the key's unnamed default
    // value, where the two would overwrite each other). Nothing reads them back: at start the
    // switches follow the transports found.
    {99, "DoIpv4Discovery", 0},
    {100, "DoIpv6Discovery", 0},
    {101, "DoIpDiscoveryUseSubnet", 1},
    {102, "DoIpDiscoveryRangeFrom", 0},
    {103, "DoIpDiscoveryRangeTo", 0},
    {104, "DoIpDiscoveryIPV6RangeFrom", 0},
    {105, "DoIpDiscoveryIPV6RangeTo", 0},
    {106, "JobActionExpirationInRefreshes", 10},
    {107, "SNMPTimeoutInHundredthOfASecond", 2000},
    {108, "SNMPRetries", 3},
    {109, "SNMPNoConnnectTimeoutInHundredthOfASecond", 1000},
    {110, "JobShowUnknownStateJobs", 0},
    {111, "MajorNetwareClientRequiredNT", 4},
    {112, "MinorNetwareClientRequiredNT", 60},
    {113, "MajorNetwareClientRequired9X", 3},
    {114, "MinorNetwareClientRequired9X", 10},
    {115, "ConnectionFailureTicks", 2},
    {116, "BoxJobsCol0Alder", -1},
    {117, "BoxJobsCol1Alder", -1},
    {118, "BoxJobsCol2Alder", -1},
    {119, "BoxJobsCol3Alder", -1},
    {120, "BoxJobsCol4Alder", -1},
    {121, "BoxJobsCol5Alder", -1},
    {122, "BoxJobsCol6Alder", -1},
    {123, "BoxJobsCol7Alder", -1},
    {124, "BoxJobsCol8Alder", -1},
    {125, "BoxJobsCol9Alder", -1},
}};

static_assert(IsAscendingWithoutRepeats(SettingsTable));
static_assert(SettingsTable.front().id == 1 && SettingsTable.back().id == 125);

const SettingRow* FindSettingRow(int nSettingId) {
  for (const SettingRow& row : SettingsTable) {
    if (row.id == nSettingId) return &row;
  }
  return nullptr;
}

const char* SettingValueName(int nSettingId) {
  const SettingRow* row = FindSettingRow(nSettingId);
  return row ? row->valueName : nullptr;
}

int SettingDefault(int nSettingId) {
  const SettingRow* row = FindSettingRow(nSettingId);
  return row ? row->defaultValue : 0;
}

}  // namespace ps
