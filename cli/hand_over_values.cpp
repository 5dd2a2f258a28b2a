// Reading the hand-over values (see hand_over_values.h).
#include "hand_over_values.h"

#include <cstring>

#include "modules/language_library.h"
#include "platform/registry_access.h"
#include "store_refusal.h"

namespace ps::cli {

namespace pf = ps::platform;

HandOverValues ReadHandOverValues(std::string& failure) {
  HandOverValues values{};
  const std::string strKeyPath = HandOverKeyPath(LanguageLibrary());
  pf::LONG result = pf::ERROR_FILE_NOT_FOUND;
  const pf::UniqueHKEY key = strKeyPath.empty() ? pf::UniqueHKEY()
                                                : pf::OpenRegistryKey(HKEY_CURRENT_USER, strKeyPath,
                                                                      pf::KEY_READ, &result);
  // A store that cannot be read tells so rather than reading as no values.
  if (result != pf::ERROR_SUCCESS && result != pf::ERROR_FILE_NOT_FOUND) {
    const std::string why = UnusableStore();
    failure = why.empty() ? "error " + std::to_string(result) : why;
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i].name = kHandOverValueNames[i];
    if (!key) continue;
    values[i].text = pf::ReadRegistryText(key.get(), values[i].name);
  }
  return values;
}

std::string HandOverText(const HandOverValues& values, const char* name) {
  for (const HandOverValue& value : values) {
    if (std::strcmp(value.name, name) == 0 && value.text) return *value.text;
  }
  return {};
}

}  // namespace ps::cli
