// The product's bitmaps have the sizes, frame counts and transparent colours the dialogs
// rely on, and the BMP reader refuses damaged files.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "ui/bitmap.h"

namespace ps::ui {
namespace {

constexpr COLORREF kMagenta = 0xFF00FF;  // the animation's transparent colour
constexpr COLORREF kTeal = 0x808000;     // the row images' transparent colour

std::set<COLORREF> Colours(const Bitmap& bitmap) {
  return {bitmap.Pixels().begin(), bitmap.Pixels().end()};
}

struct BitmapCase {
  int id;
  int width, height;
};

void PrintTo(const BitmapCase& c, std::ostream* os) { *os << "bitmap " << c.id; }

class ProductBitmaps : public ::testing::TestWithParam<BitmapCase> {};

TEST_P(ProductBitmaps, HaveTheirSizeAndAtMostSixteenColours) {
  auto bitmap = Bitmap::Load(GetParam().id);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->Width(), GetParam().width);
  EXPECT_EQ(bitmap->Height(), GetParam().height);
  EXPECT_LE(Colours(*bitmap).size(), 16u);
  EXPECT_GE(Colours(*bitmap).size(), 2u) << "a bitmap of one colour shows nothing";
}

INSTANTIATE_TEST_SUITE_P(Resources, ProductBitmaps,
                         ::testing::Values(BitmapCase{139, 217, 31}, BitmapCase{302, 64, 16},
                                           BitmapCase{205, 23, 15}, BitmapCase{206, 23, 16}),
                         [](const auto& info) { return "Bitmap" + std::to_string(info.param.id); });

TEST(ProductBitmaps, AnimationCutsIntoSevenMaskedFramesThatDiffer) {
  auto strip = Bitmap::Load(139);
  ASSERT_TRUE(strip);
  ImageList frames;
  ASSERT_TRUE(frames.Create(31, 31, ILC_MASK | ILC_COLOR4, 0, 7));
  EXPECT_EQ(frames.Add(*strip, kMagenta), 0);
  ASSERT_EQ(frames.GetImageCount(), 7);
  for (int i = 1; i < 7; ++i) {
    const Bitmap* frame = frames.Image(i);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Width(), 31);
    const std::set<COLORREF> colours = Colours(*frame);
    EXPECT_TRUE(colours.count(ImageList::kTransparentPixel)) << "frame " << i;
    EXPECT_FALSE(colours.count(kMagenta)) << "frame " << i;
    if (i > 1) {
      EXPECT_NE(frame->Pixels(), frames.Image(i - 1)->Pixels()) << "frame " << i;
    }
  }
}

TEST(ProductBitmaps, RowImagesCutIntoFourWithTealTransparent) {
  auto strip = Bitmap::Load(302);
  ASSERT_TRUE(strip);
  ImageList rows;
  ASSERT_TRUE(rows.Create(16, 16, ILC_MASK | ILC_COLOR4, 0, 4));
  EXPECT_EQ(rows.Add(*strip, kTeal), 0);
  ASSERT_EQ(rows.GetImageCount(), 4);
  EXPECT_TRUE(Colours(*rows.Image(2)).count(ImageList::kTransparentPixel));
  EXPECT_NE(rows.Image(2)->Pixels(), rows.Image(3)->Pixels())
      << "an ordinary and a highlighted row look different";
}

TEST(ProductBitmaps, DropButtonsPointDownWhenClosedAndUpWhenOpen) {
  // The triangle's widest row is near the top for a downward one, near the bottom for an
  // upward one.
  auto widestRow = [](const Bitmap& b) {
    int best = 0, bestCount = -1;
    for (int y = 0; y < b.Height(); ++y) {
      int count = 0;
      for (int x = 0; x < b.Width(); ++x) count += b.At(x, y) == RGB(0, 0, 0);
      if (count > bestCount) best = y, bestCount = count;
    }
    return best;
  };
  auto down = Bitmap::Load(205);
  auto up = Bitmap::Load(206);
  ASSERT_TRUE(down && up);
  EXPECT_LT(widestRow(*down), down->Height() / 2);
  EXPECT_GT(widestRow(*up), up->Height() / 2);
}

TEST(ImageLists, UnmaskedListsKeepEveryColourAndBadInputAddsNothing) {
  Bitmap two(2, 1, {RGB(1, 2, 3), RGB(4, 5, 6)});
  ImageList list;
  EXPECT_EQ(list.Add(two, 0), -1) << "not created";
  ASSERT_TRUE(list.Create(1, 1, 0, 0, 1));
  EXPECT_EQ(list.Add(two, RGB(1, 2, 3)), 0);
  EXPECT_EQ(list.Image(0)->At(0, 0), RGB(1, 2, 3));
  EXPECT_EQ(list.Image(2), nullptr);
  EXPECT_EQ(list.Add(Bitmap(), 0), -1);
  EXPECT_FALSE(list.Create(0, 5, 0, 0, 0));
}

TEST(BmpReader, ReadsTwentyFourBitBottomUpRows) {
  // A 2x2 24-bit BMP: bottom row blue, red; top row green, white.
  std::vector<std::uint8_t> file =
      {
          'B', 'M', 70, 0,   0,   0,   0,   0, 0, 0, 54, 0,   0, 0,  // file header
          40,  0,   0,  0,   2,   0,   0,   0, 2, 0, 0,  0,   1, 0, 24, 0, 0,
          0,   0,   0,  16,  0,   0,   0,   0, 0, 0, 0,  0,   0, 0, 0,  0, 0,
          0,   0,   0,  0,   0,   0,   255, 0, 0, 0, 0,  255, 0, 0,  // bottom row (BGR) + padding
          0,   255, 0,  255, 255, 255, 0,   0};                      // top row
  auto bitmap = Bitmap::FromBmp(file);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->At(0, 0), RGB(0, 255, 0));
  EXPECT_EQ(bitmap->At(1, 0), RGB(255, 255, 255));
  EXPECT_EQ(bitmap->At(0, 1), RGB(0, 0, 255));
  EXPECT_EQ(bitmap->At(1, 1), RGB(255, 0, 0));
  // Cut short, a bad magic, compression or a huge size: refused.
  for (size_t cut : {10u, 54u, 60u}) {
    EXPECT_FALSE(Bitmap::FromBmp(std::span(file).first(cut))) << cut;
  }
  auto damaged = file;
  damaged[0] = 'X';
  EXPECT_FALSE(Bitmap::FromBmp(damaged));
  damaged = file;
  damaged[30] = 1;  // RLE
  EXPECT_FALSE(Bitmap::FromBmp(damaged));
  damaged = file;
  damaged[19] = 0x7F;  // width 32514
  EXPECT_FALSE(Bitmap::FromBmp(damaged));
  damaged = file;
  damaged[22] = damaged[23] = damaged[24] = 0;
  damaged[25] = 0x80;  // height INT32_MIN: no top-down height can be made of it
  EXPECT_FALSE(Bitmap::FromBmp(damaged));
}

}  // namespace
}  // namespace ps::ui
