// BMP decoding for the bitmap resources, and image lists cut from strip bitmaps.
#include "ui/bitmap.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "ui/embedded_resources.h"

namespace ps::ui {
namespace {

// Turns BMP file bytes into top-row-first COLORREF pixels and cuts strips of them into equal
// images. Bitmap::Load passes resource bytes to FromBmp, which checks header, palette and pixel
// sizes before it reads the parts they describe, since ReadLE itself checks no bounds.
// ImageList::Create must succeed before Add, which copies its pixels out of the bitmap, so the
// list doesn't depend on the strip afterwards.
std::uint32_t ReadLE(std::span<const std::uint8_t> data, size_t offset, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | data[offset + i];
  return value;
}

}  // namespace

// A pixel count that doesn't match the size gives an empty bitmap: 2 by 2 needs exactly 4 pixels.
// The test reads the member because the parameter has already been moved from.
Bitmap::Bitmap(int width, int height, std::vector<COLORREF> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {
  if (width_ <= 0 || height_ <= 0 ||
      pixels_.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_)) {
    width_ = height_ = 0;
    pixels_.clear();
  }
}

std::optional<Bitmap> Bitmap::Load(int resourceId) {
  auto data = FindResourceData("bitmaps/" + std::to_string(resourceId) + ".bmp");
  if (data.empty()) return std::nullopt;
  return FromBmp(data);
}

std::optional<Bitmap> Bitmap::FromBmp(std::span<const std::uint8_t> data) {
  constexpr size_t kFileHeader = 14;
  // The 54 bytes required here cover each fixed header read below, the last of which ends at byte
  // 50.
  if (data.size() < kFileHeader + 40 || data[0] != 'B' || data[1] != 'M') return std::nullopt;
  const std::uint32_t pixelOffset = ReadLE(data, 10, 4);
  const std::uint32_t infoSize = ReadLE(data, 14, 4);
  const std::int32_t width = static_cast<std::int32_t>(ReadLE(data, 18, 4));
  std::int32_t height = static_cast<std::int32_t>(ReadLE(data, 22, 4));
  const std::uint32_t planes = ReadLE(data, 26, 2);
  const std::uint32_t bits = ReadLE(data, 28, 2);
  const std::uint32_t compression = ReadLE(data, 30, 4);
  std::uint32_t colours = ReadLE(data, 46, 4);
  if (infoSize < 40 || planes != 1 || compression != 0) return std::nullopt;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
  const bool topDown = height < 0;
  // INT32_MIN has no positive counterpart in 32 bits, so it must be refused before the negation.
  if (height == INT32_MIN) return std::nullopt;
  if (topDown) height = -height;
  // Our bitmaps are small; a limit keeps a damaged header from asking for gigabytes.
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return std::nullopt;
  // Zero means a full palette, and an excessive count is cut to one: at 4 bits, both 0 and 300
  // become 16. A smaller count stays.
  if (bits <= 8 && (colours == 0 || colours > (1u << bits))) colours = 1u << bits;
  const size_t paletteOffset = kFileHeader + infoSize;
  std::vector<COLORREF> palette;
  if (bits <= 8) {
    if (paletteOffset + colours * 4 > data.size()) return std::nullopt;
    for (std::uint32_t i = 0; i < colours; ++i) {
      const size_t p = paletteOffset + i * 4;
      // Palette entries are stored blue, green, red, so the bytes are taken in reverse.
      palette.push_back(RGB(data[p + 2], data[p + 1], data[p]));
    }
  }
  // Rows are padded to whole 4-byte units: 5 pixels at 24 bits are 120 bits, which take 16 bytes.
  const size_t rowBytes = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  // The offset is tested first so that the subtraction cannot wrap below zero.
  if (pixelOffset > data.size() || rowBytes * height > data.size() - pixelOffset) {
    return std::nullopt;
  }
  std::vector<COLORREF> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    // A positive height means the bottom row comes first: with 3 rows, output row 0 is read from
    // source row 2.
    const int sourceRow = topDown ? y : height - 1 - y;
    const size_t row = pixelOffset + rowBytes * sourceRow;
    for (int x = 0; x < width; ++x) {
      COLORREF colour = 0;
      if (bits <= 8) {
        const size_t bitIndex = static_cast<size_t>(x) * bits;
        const std::uint8_t byte = data[row + bitIndex / 8];
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and x = 1 by
        // 0; at 1 bit, x = 10 reads byte 1 with a shift of 5.
        const unsigned shift = 8 - bits - (bitIndex % 8);
        const unsigned index = (byte >> shift) & ((1u << bits) - 1);
        // A short palette can be overrun by a pixel, such as index 12 with 10 colours; the whole
        // decode then fails.
        if (index >= palette.size()) return std::nullopt;
        colour = palette[index];
      } else {
        const size_t p = row + static_cast<size_t>(x) * (bits / 8);
        colour = RGB(data[p + 2], data[p + 1], data[p]);
      }
      pixels[static_cast<size_t>(y) * width + x] = colour;
    }
  }
  return Bitmap(width, height, std::move(pixels));
}

// Success drops the images held so far; a bad size leaves the list as it was.
bool ImageList::Create(int cx, int cy, UINT flags, int /*initial*/, int /*grow*/) {
  if (cx <= 0 || cy <= 0) return false;
  cx_ = cx;
  cy_ = cy;
  flags_ = flags;
  images_.clear();
  return true;
}

int ImageList::Add(const Bitmap& bitmap, COLORREF transparent) {
  if (!IsCreated() || bitmap.IsEmpty()) return -1;
  const int first = GetImageCount();
  const bool masked = (flags_ & ILC_MASK) != 0;
  // A remainder narrower than one image is left out: a 50-pixel strip cut at 16 gives images at 0,
  // 16 and 32.
  for (int left = 0; left + cx_ <= bitmap.Width(); left += cx_) {
    // Starting from transparent pixels leaves the rows below a shorter bitmap transparent, even
    // without ILC_MASK.
    std::vector<COLORREF> pixels(static_cast<size_t>(cx_) * cy_, kTransparentPixel);
    for (int y = 0; y < cy_ && y < bitmap.Height(); ++y) {
      for (int x = 0; x < cx_; ++x) {
        COLORREF colour = bitmap.At(left + x, y);
        if (masked && colour == transparent) colour = kTransparentPixel;
        pixels[static_cast<size_t>(y) * cx_ + x] = colour;
      }
    }
    images_.emplace_back(cx_, cy_, std::move(pixels));
  }
  return GetImageCount() > first ? first : -1;
}

const Bitmap* ImageList::Image(int index) const {
  if (index < 0 || index >= GetImageCount()) return nullptr;
  // The pointer refers into the vector, so a later Add or Create can invalidate it.
  return &images_[index];
}

}  // namespace ps::ui
