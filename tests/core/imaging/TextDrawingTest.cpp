/*
 * Checks the text painter against a white canvas. InkBox finds the bounding box of every non-white
 * pixel, and the tests compare that box with where text was drawn and how big Measure says it is.
 * The fixture opens the default font once per test and keeps it in an optional, so every TEST_F
 * body runs with a ready painter.
 */
#include "imaging/TextDrawing.h"

#include <gtest/gtest.h>

#include <climits>

namespace tessarik {
namespace {

// The box of the pixels that are no longer white.
struct Box {
  // Starts inverted (left greater than right) so Empty holds until some pixel widens the box.
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  bool Empty() const { return left > right; }
};
Box InkBox(const Bitmap32& picture) {
  Box box;
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const Pixel32 p = picture.At(x, y);
      if (p.r == 255 && p.g == 255 && p.b == 255) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

// A fatal assert in SetUp stops the test before its body, so the bodies never use an empty
// optional.
class TextDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Result<TextPainter> opened = TextPainter::Open();
    ASSERT_TRUE(opened.ok()) << opened.error().Describe();
    text.emplace(std::move(*opened));
  }
  std::optional<TextPainter> text;
};

TEST(FontPixelsTest, PointsOnANinetySixDpiCanvas) {
  // Points scaled by 96/72 and rounded: 28 gives 37.33, so 37; 14 gives 18.67, so 19; 8 gives
  // 10.67, so 11.
  EXPECT_EQ(FontPixels(28), 37);
  EXPECT_EQ(FontPixels(14), 19);
  EXPECT_EQ(FontPixels(8), 11);
}

TEST_F(TextDrawingTest, DrawsBelowAndRightOfItsPointInTheColourGiven) {
  Bitmap32 picture(200, 60, Pixel32{255, 255, 255, 255});
  text->Draw(picture, 20, 10, "Tile 12", 14, MakeColor(0, 0, 255));
  const Box box = InkBox(picture);
  ASSERT_FALSE(box.Empty());
  EXPECT_GE(box.left, 20);
  // Allows up to two pixels of blank space before the first glyph.
  EXPECT_LE(box.left, 22);
  EXPECT_GE(box.top, 10);
  const TextExtent extent = text->Measure("Tile 12", 14);
  EXPECT_LE(box.right, 20 + extent.width);
  EXPECT_LE(box.bottom, 10 + extent.height);
  // Some pixel is fully covered: pure blue.
  bool solid = false;
  for (int y = box.top; y <= box.bottom; ++y)
    for (int x = box.left; x <= box.right; ++x) solid |= picture.At(x, y) == Pixel32{255, 0, 0, 255};
  EXPECT_TRUE(solid);
  EXPECT_GT(text->Measure("Tile 123", 14).width, extent.width);
  EXPECT_GT(text->Measure("Tile 12", 28).width, extent.width);
}

// A number turned a quarter turn reads upwards and is centred on its point.
TEST_F(TextDrawingTest, TurnedTextIsUprightAndCentred) {
  Bitmap32 picture(120, 120, Pixel32{255, 255, 255, 255});
  // The test's own comment calls -900 a quarter turn, so the angle is in tenths of a degree.
  text->DrawCentredTurned(picture, 60, 50, "1200", 14, MakeColor(0, 0, 0), -900);
  const Box box = InkBox(picture);
  ASSERT_FALSE(box.Empty());
  const TextExtent extent = text->Measure("1200", 14);
  EXPECT_GT(box.bottom - box.top, box.right - box.left);  // taller than wide
  // Once turned, the ink's height is bounded by the measured width of the string.
  EXPECT_LE(box.bottom - box.top + 1, extent.width);
  EXPECT_NEAR((box.top + box.bottom) / 2.0, 50, 3);
  // Across the turned text the centre may drift by up to half the line height.
  EXPECT_NEAR((box.left + box.right) / 2.0, 60, extent.height / 2.0);
  // Reading upwards: the first digit ("1", thin) is at the bottom; the lowest rows hold less ink
  // than the highest ones ("0").
  auto inkInRows = [&](int from, int to) {
    int ink = 0;
    for (int y = from; y <= to; ++y)
      for (int x = 0; x < 120; ++x) ink += picture.At(x, y).r < 128;
    return ink;
  };
  const int quarter = (box.bottom - box.top) / 4;
  EXPECT_LT(inkInRows(box.bottom - quarter, box.bottom), inkInRows(box.top, box.top + quarter));
}

TEST(TextPainterOpenTest, AMissingFontFileIsAnError) {
  Result<TextPainter> opened = TextPainter::Open("/nonexistent/font.ttf");
  ASSERT_FALSE(opened.ok());
  // The error names the path it failed on.
  EXPECT_EQ(opened.error().path, "/nonexistent/font.ttf");
}

}  // namespace
}  // namespace tessarik
