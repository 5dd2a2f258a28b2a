// The files of resources/ that the library needs at run time (dialog templates, bitmaps),
// compiled into it at build time so that they cannot go missing or be swapped.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ps::ui {

// The bytes of a resource by its path below resources/ ("dialogs/15011.dlg",
// "bitmaps/139.bmp"); empty when there is no such resource. The data lives for the process.
std::span<const std::uint8_t> FindResourceData(std::string_view name);

}  // namespace ps::ui
