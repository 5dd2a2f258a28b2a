// BMP files: damaged headers, palettes and pixel data are refused without reading outside
// the data; an image read is whole.
#include <cstddef>
#include <cstdint>
#include <span>

#include "ui/bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto bitmap = ps::ui::Bitmap::FromBmp(std::span(data, size));
  if (bitmap) {
    if (bitmap->Pixels().size() !=
        static_cast<std::size_t>(bitmap->Width()) * static_cast<std::size_t>(bitmap->Height())) {
      __builtin_trap();
    }
    ps::ui::ImageList list;
    list.Create(7, 5, ps::ui::ILC_MASK, 0, 1);
    list.Add(*bitmap, 0);
  }
  return 0;
}
