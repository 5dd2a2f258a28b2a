// The discovery history's values, worked out in memory: what the history key holds after a
// search that found these addresses, so that it can be written in one transaction.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ps {

// The history holds up to 1028 addresses, "0" to "1027".
inline constexpr std::size_t kHistoryValueCount = 1028;
// An address is kept as a 260-byte buffer holds it: at most 259 bytes.
inline constexpr std::size_t kHistoryAddressLimit = 259;

// The texts of the values "0", "1", ... (index = name) after the key was emptied and each
// address stored in turn: cut to 259 bytes; left out when a value already holds it (compared
// without regard to ASCII case; a stored text counts up to its first NUL); with all 1028
// names taken the new one replaces "1027". Linear in the number of addresses.
std::vector<std::string> HistoryValues(const std::vector<std::string>& addresses);

}  // namespace ps
