// Dialog template files: any text is read or refused, and what is read is a usable template.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ui/dialog_template.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto parsed = ps::ui::ParseDialogTemplate(
      std::string_view(reinterpret_cast<const char*>(data), size), &error);
  if (parsed) {
    if (parsed->id == 0 || parsed->size.cx <= 0 || parsed->size.cy <= 0) __builtin_trap();
    for (const auto& control : parsed->controls) {
      if (control.rect.right < control.rect.left || control.rect.bottom < control.rect.top) {
        __builtin_trap();
      }
    }
  } else if (error.empty()) {
    __builtin_trap();
  }
  return 0;
}
