/*
 * Checks that DrawColorChart plots each source pixel as a small opaque dot on a square chart of
 * the given side, placed by the pixel's chroma, over a framed background with quarter grid lines.
 * The first test pins the empty chart's frame, grid and background colours, and the empty result
 * for side 0. The second puts every grey on one centre dot and puts pure red and blue where their
 * worked Cb and Cr send them.
 */
#include "imaging/ColorChart.h"

#include <gtest/gtest.h>

namespace tessarik {
namespace {

// Colours the chart is expected to use for its background, its one-pixel border and its quarter
// grid lines.
const Pixel32 kBackground{240, 240, 240, 255};
const Pixel32 kFrame{150, 150, 150, 255};
const Pixel32 kGrid{200, 200, 200, 255};

TEST(ColorChartTest, AnEmptyChartHasItsFrameAndGridLinesAtRoundedQuarters) {
  // An empty source still gives a full-size chart with its frame and grid.
  const Bitmap32 chart = DrawColorChart(Bitmap32(), 150);
  ASSERT_EQ(chart.Width(), 150);
  ASSERT_EQ(chart.Height(), 150);
  // Quarters of 150: 37.5 -> 38, 75, 112.5 -> 112 (halves to even); 150 falls outside.
  for (int at : {38, 75, 112}) {
    EXPECT_EQ(chart.At(at, 20), kGrid) << at;
    EXPECT_EQ(chart.At(20, at), kGrid) << at;
  }
  // The pixels beside each grid line, and 148 just inside the border, stay background, so each
  // grid line is one pixel wide.
  for (int at : {37, 39, 74, 76, 111, 113, 148}) {
    EXPECT_EQ(chart.At(at, 20), kBackground) << at;
    EXPECT_EQ(chart.At(20, at), kBackground) << at;
  }
  // The border is the outermost row and column on each side, 0 and 149 for a side of 150.
  for (int at : {1, 60, 148}) {
    EXPECT_EQ(chart.At(0, at), kFrame) << at;
    EXPECT_EQ(chart.At(149, at), kFrame) << at;
    EXPECT_EQ(chart.At(at, 0), kFrame) << at;
    EXPECT_EQ(chart.At(at, 149), kFrame) << at;
  }
  // A side of 0 gives an empty picture even when there are pixels to plot.
  EXPECT_TRUE(DrawColorChart(Bitmap32(2, 2), 0).Empty());
}

TEST(ColorChartTest, GreysFallOnTheCentreAndColoursWhereTheirChromaPutsThem) {
  Bitmap32 greys(5, 3);
  for (int i = 0; i < 15; ++i) {
    // The greys run 0, 18, …, 252; the last one, 252, is the one left on top.
    const auto v = static_cast<uint8_t>(i * 18);
    greys.Data()[i] = Pixel32{v, v, v, 0};  // alpha plays no part
  }
  // Any pixel that differs from the empty chart was painted by a dot.
  const Bitmap32 empty = DrawColorChart(Bitmap32(), 150);
  const Bitmap32 chart = DrawColorChart(greys, 150);
  // Every grey is the same 2 × 2 dot, (74, 74) - (76, 76) exclusive; the last grey drawn shows.
  int changed = 0;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 150; ++x) changed += chart.At(x, y) != empty.At(x, y);
  // Only four pixels change, so all fifteen greys landed on the same dot.
  EXPECT_EQ(changed, 4);
  // The dot is opaque although every grey had alpha 0.
  EXPECT_EQ(chart.At(74, 74), (Pixel32{252, 252, 252, 255}));
  EXPECT_EQ(chart.At(75, 75), (Pixel32{252, 252, 252, 255}));

  // Pure red: Y = 0.299, Cb = -0.168736, Cr = 0.5;
  //   x = Round((2.4 × 0.299 × -0.168736 + 0.5) × 150) = Round(56.84) = 57,
  //   y = 150 - Round((2.4 × 0.299 × 0.5 + 0.5) × 150) = 150 - Round(128.82) = 21.
  // Pure blue: Y = 0.114, Cb = 0.5, Cr = -0.081312;
  //   x = Round((2.4 × 0.114 × 0.5 + 0.5) × 150) = Round(95.52) = 96,
  //   y = 150 - Round((2.4 × 0.114 × -0.081312 + 0.5) × 150) = 150 - Round(71.66) = 78.
  Bitmap32 colours(2, 1);
  colours.At(0, 0) = Pixel32{0, 0, 255, 255};
  colours.At(1, 0) = Pixel32{255, 0, 0, 255};
  const Bitmap32 dots = DrawColorChart(colours, 150);
  // Each dot covers the 2 × 2 square up and to the left of its computed point, (x-1..x, y-1..y).
  for (int dy = -1; dy <= 0; ++dy) {
    for (int dx = -1; dx <= 0; ++dx) {
      EXPECT_EQ(dots.At(57 + dx, 21 + dy), (Pixel32{0, 0, 255, 255}));
      EXPECT_EQ(dots.At(96 + dx, 78 + dy), (Pixel32{255, 0, 0, 255}));
    }
  }
  // One step right of the point, or one below it, is already outside the dot.
  EXPECT_EQ(dots.At(58, 21), kBackground);
  EXPECT_EQ(dots.At(57, 22), kBackground);
}

}  // namespace
}  // namespace tessarik
