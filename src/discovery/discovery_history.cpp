// The discovery history: after every search the addresses it found, each once, as the values
// "0", "1", ... of the caller's "LastDiscovered" key, which the calling program reads. The key
// is the caller's to create; without it no history is kept. The new values are worked out in
// memory (history_values.h) and replace the old ones in one transaction: a search of
// thousands of rows costs one write, and a process killed meanwhile leaves the last history.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/discovery_state.h"
#include "discovery/history_values.h"
#include "modules/language_library.h"
#include "modules/string_ids.h"
#include "platform/ascii_case.h"
#include "platform/registry.h"
#include "platform/registry_access.h"

namespace ps {
namespace {

namespace pf = ps::platform;

// Stored values are read into a buffer of this size, as the addresses are written.
constexpr pf::DWORD kHistoryValueSize = 260;

// The callers that keep a history, and the language string of their base key.
struct HistoryKeyEntry {
  int nCallerCode;
  pf::UINT nBaseKeyString;
};
constexpr std::array kHistoryKeys = {
    HistoryKeyEntry{4, ids::kDocMonHistoryBaseKey}, HistoryKeyEntry{5, ids::kDocMonHistoryBaseKey},
    HistoryKeyEntry{12, ids::kToolsBaseKey},        HistoryKeyEntry{21, ids::kToolsBaseKey},
    HistoryKeyEntry{19, ids::kHistoryBaseKey},      HistoryKeyEntry{23, ids::kHistoryBaseKey},
    HistoryKeyEntry{28, ids::kHistoryBaseKey},      HistoryKeyEntry{31, ids::kHistoryBaseKey},
    HistoryKeyEntry{47, ids::kHistoryBaseKey},      HistoryKeyEntry{88, ids::kHistoryBaseKey},
    HistoryKeyEntry{89, ids::kHistoryBaseKey},      HistoryKeyEntry{91, ids::kHistoryBaseKey},
    HistoryKeyEntry{92, ids::kHistoryBaseKey},      HistoryKeyEntry{93, ids::kHistoryBaseKey},
    HistoryKeyEntry{94, ids::kHistoryBaseKey},      HistoryKeyEntry{96, ids::kHistoryBaseKey},
    HistoryKeyEntry{100, ids::kHistoryBaseKey},     HistoryKeyEntry{101, ids::kHistoryBaseKey},
    HistoryKeyEntry{102, ids::kHistoryBaseKey},     HistoryKeyEntry{103, ids::kHistoryBaseKey},
    HistoryKeyEntry{124, ids::kHistoryBaseKey},     HistoryKeyEntry{125, ids::kHistoryBaseKey},
    HistoryKeyEntry{126, ids::kHistoryBaseKey},     HistoryKeyEntry{127, ids::kHistoryBaseKey},
    HistoryKeyEntry{128, ids::kHistoryBaseKey},     HistoryKeyEntry{137, ids::kHistoryBaseKey},
    HistoryKeyEntry{138, ids::kHistoryBaseKey},     HistoryKeyEntry{139, ids::kHistoryBaseKey},
    HistoryKeyEntry{140, ids::kHistoryBaseKey},     HistoryKeyEntry{142, ids::kHistoryBaseKey},
};

// "<base key>\LastDiscovered" of the caller; "" for a caller without a history or without
// the language library.
std::string HistoryKeyPath(const CallerContext& caller) {
  for (const HistoryKeyEntry& entry : kHistoryKeys) {
    if (entry.nCallerCode != caller.Code()) continue;
    const std::string strBase = caller.Language().Load(entry.nBaseKeyString);
    return strBase.empty() ? std::string() : strBase + "\\LastDiscovered";
  }
  return {};
}

// Replaces every value of the key with the history's: all in one transaction, so a failure
// (or a kill) leaves the key as it was.
void WriteHistoryValues(pf::HKEY hKey, const std::vector<std::string>& texts) {
  std::vector<pf::RegValueEntry> values;
  values.reserve(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    values.push_back({std::to_string(i), pf::REG_SZ, texts[i] + '\0'});  // with its NUL
  }
  pf::RegRewriteKeyValuesA(hKey, nullptr, values, [](std::string_view) { return true; });
}

void SetTextValue(pf::HKEY hKey, const std::string& strName, const std::string& strText) {
  // Stored with its terminating NUL.
  pf::RegSetValueExA(hKey, strName.c_str(), pf::REG_SZ,
                     reinterpret_cast<const pf::BYTE*>(strText.c_str()),
                     static_cast<pf::DWORD>(strText.size() + 1));
}

}  // namespace

void DiscoveryState::WriteDiscoveryHistory() {
  const std::string strKeyPath = HistoryKeyPath(*caller_);
  if (!strKeyPath.empty()) {
    // Opened, never created: a caller that wants a history creates its key.
    if (pf::UniqueHKEY key =
            pf::OpenRegistryKey(HKEY_CURRENT_USER, strKeyPath, pf::KEY_ALL_ACCESS)) {
      std::vector<std::string> addresses;
      addresses.reserve(discoveredAddresses_.size());
      for (const HistoryRecord& record : discoveredAddresses_) addresses.push_back(record.address);
      WriteHistoryValues(key.get(), HistoryValues(addresses));
    }
  }
  discoveredAddresses_.clear();
}

void DiscoveryState::StoreHistoryAddress(pf::HKEY hKey, const std::string& strAddress) {
  // An address is kept as a 260-byte buffer holds it.
  const std::string strStored = strAddress.substr(0, kHistoryValueSize - 1);
  for (int i = 0; i < static_cast<int>(kHistoryValueCount); ++i) {
    const std::string strName = std::to_string(i);
    char szStored[kHistoryValueSize + 1] = {};  // one more: a value may lack its NUL
    pf::DWORD nSize = kHistoryValueSize;
    const pf::LONG nResult = pf::RegQueryValueExA(hKey, strName.c_str(), nullptr,
                                                  reinterpret_cast<pf::BYTE*>(szStored), &nSize);
    if (nResult == pf::ERROR_FILE_NOT_FOUND) {
      SetTextValue(hKey, strName, strStored);
      return;
    }
    // A value too long for the buffer holds no address of ours: the name counts as taken.
    if (nResult == pf::ERROR_SUCCESS && pf::EqualsIgnoreAsciiCase(szStored, strStored)) return;
  }
  SetTextValue(hKey, std::to_string(kHistoryValueCount - 1), strStored);
}

}  // namespace ps
