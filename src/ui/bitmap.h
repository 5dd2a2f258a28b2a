// Bitmaps and image lists. A Bitmap is a decoded bitmap resource (resources/bitmaps/<id>.bmp,
// compiled into the library) held as 32-bit pixels; an ImageList cuts a strip bitmap into
// equal images and remembers the colour that counts as transparent (ILC_MASK), as
// ImageList_AddMasked does. Hosts draw them; dialog code only names images by index.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ui/ui_types.h"

namespace ps::ui {

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height, std::vector<COLORREF> pixels);

  // LoadBitmapA of a resource id (139, 205, 206, 302); nothing when there is no such bitmap.
  static std::optional<Bitmap> Load(int resourceId);
  // Decodes an uncompressed BMP file image (1, 4, 8, 24 or 32 bits per pixel); nothing when
  // the data is not such a file.
  static std::optional<Bitmap> FromBmp(std::span<const std::uint8_t> data);

  bool IsEmpty() const { return width_ == 0 || height_ == 0; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Row-major, top row first, one COLORREF per pixel.
  const std::vector<COLORREF>& Pixels() const { return pixels_; }
  COLORREF At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<COLORREF> pixels_;
};

class ImageList {
 public:
  // ImageList_Create: images of cx by cy pixels; flags ILC_MASK and/or ILC_COLOR4; initial
  // size and growth are accepted for the callers' sake and mean nothing here.
  bool Create(int cx, int cy, UINT flags, int initial, int grow);
  // ImageList_AddMasked: cuts the bitmap into images of the list's width from the left and
  // appends them; pixels of the transparent colour become transparent. Returns the index of
  // the first image added, or -1.
  int Add(const Bitmap& bitmap, COLORREF transparent);

  bool IsCreated() const { return cx_ > 0; }
  int GetImageCount() const { return static_cast<int>(images_.size()); }
  Size GetImageSize() const { return {cx_, cy_}; }
  // The image's pixels (transparent ones given as 0xFF000000, a value no COLORREF has).
  const Bitmap* Image(int index) const;

  static constexpr COLORREF kTransparentPixel = 0xFF000000;

 private:
  int cx_ = 0;
  int cy_ = 0;
  UINT flags_ = 0;
  std::vector<Bitmap> images_;
};

}  // namespace ps::ui
