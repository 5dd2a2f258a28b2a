// Reading the hand-over values (see hand_over_values.h).
#include "hand_over_values.h"

#include <cstring>

#include "outside/language_library.h"
#include "platform/registry_access.h"

namespace ps::cli {

namespace pf = ps::platform;

HandOverValues ReadHandOverValues() {
  HandOverValues values{};
  const std::string strKeyPath = HandOverKeyPath(LanguageLibrary());
  const pf::UniqueHKEY key = strKeyPath.empty()
                                 ? pf::UniqueHKEY()
                                 : pf::OpenRegistryKey(HKEY_CURRENT_USER, strKeyPath, pf::KEY_READ);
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
