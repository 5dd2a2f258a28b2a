// Qt host scripts from $PRINTSCOUT_QT_SCRIPT: any text is read or refused with a message.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ui_support/ui_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto steps =
      ps::ui::ParseUiScript(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  if (!steps && error.empty()) __builtin_trap();
  return 0;
}
