// The history's values from the search's addresses (history_values.h): the stored texts are
// looked up by their folded form instead of one store read per name.
#include "discovery/history_values.h"

#include <unordered_map>

#include "platform/ascii_case.h"

namespace ps {

std::vector<std::string> HistoryValues(const std::vector<std::string>& addresses) {
  std::vector<std::string> values;
  // Folded text (up to its first NUL, as a read of the stored value sees it) -> how many
  // values hold it.
  std::unordered_map<std::string, int> held;
  auto readAs = [](const std::string& stored) {
    return platform::FoldAsciiCase(std::string_view(stored.c_str()));
  };
  for (const std::string& address : addresses) {
    std::string stored = address.substr(0, kHistoryAddressLimit);
    // The whole text is compared, so one with a NUL inside matches no stored value.
    if (held.contains(platform::FoldAsciiCase(stored))) continue;
    if (values.size() == kHistoryValueCount) {
      const auto replaced = held.find(readAs(values.back()));
      if (--replaced->second == 0) held.erase(replaced);
      values.back() = std::move(stored);
    } else {
      values.push_back(std::move(stored));
    }
    ++held[readAs(values.back())];
  }
  return values;
}

}  // namespace ps
