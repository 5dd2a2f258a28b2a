// The settings table: the fixed list of settings that the discovery dialog and the other
// programs of the suite keep per user under the settings key of a caller type. Each row maps a
// setting id to the name of its registry value and the number read when the value cannot be.
// The table does not say whether a setting is a number or a text; the caller chooses the
// operation (setting_functions.h).
#pragma once

#include <array>
#include <cstddef>

namespace ps {

struct SettingRow {
  int id;
  const char* valueName;  // the registry value name
  int defaultValue;       // read when the number cannot be
};

// 125 rows, ids 1 to 125 in ascending order.
inline constexpr std::size_t kSettingsTableRows = 125;
extern const std::array<SettingRow, kSettingsTableRows> SettingsTable;

// The settings this library reads and writes.
inline constexpr int kSettingDoIpxDiscovery = 97;                 // number
inline constexpr int kSettingDoIpDiscovery = 98;                  // number, default 1
inline constexpr int kSettingIPv4Search = 99;                     // number, "DoIpv4Discovery"
inline constexpr int kSettingIPv6Search = 100;                    // number, "DoIpv6Discovery"
inline constexpr int kSettingDoIpDiscoveryUseSubnet = 101;        // number
inline constexpr int kSettingDoIpDiscoveryRangeFrom = 102;        // text
inline constexpr int kSettingDoIpDiscoveryRangeTo = 103;          // text
inline constexpr int kSettingDoIpDiscoveryIPV6RangeFrom = 104;    // text
inline constexpr int kSettingDoIpDiscoveryIPV6RangeTo = 105;      // text
inline constexpr int kSettingMajorNetwareClientRequiredNT = 111;  // number, default 4
inline constexpr int kSettingMinorNetwareClientRequiredNT = 112;  // number, default 60
inline constexpr int kSettingMajorNetwareClientRequired9X = 113;  // number, default 3
inline constexpr int kSettingMinorNetwareClientRequired9X = 114;  // number, default 10

// The first row with the id, scanning in order; null when the id has no row.
const SettingRow* FindSettingRow(int nSettingId);
// The value name of the id; null when it has no row (a write then goes to the key's unnamed
// default value). The text is static.
const char* SettingValueName(int nSettingId);
// The default of the id; 0 when it has no row.
int SettingDefault(int nSettingId);

}  // namespace ps
