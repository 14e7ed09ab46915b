// The adaptive pattern: its grids and sizes, the uniformity test, and the quadtree it builds.
#include "patterns/AdaptivePattern.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/Arith.h"

namespace tessarik {
namespace {

Bitmap32 Flat(int w, int h, Pixel32 colour = Pixel32{90, 140, 200, 255}) { return Bitmap32(w, h, colour); }

// How many pattern cells cover each finest position (level-1 cell); a quadtree covers each once.
std::vector<int> Coverage(const AdaptivePattern& pattern) {
  const int cols = pattern.Cols(1), rows = pattern.Rows(1);
  std::vector<int> covered(static_cast<size_t>(cols) * rows, 0);
  for (int p = 1; p <= pattern.levels; ++p) {
    const int side = 1 << (p - 1);
    for (int u = 1; u <= pattern.Cols(p); ++u) {
      for (int v = 1; v <= pattern.Rows(p); ++v) {
        if (!pattern.IsCell(u, v, p)) continue;
        for (int x = (u - 1) * side; x < u * side; ++x) {
          for (int y = (v - 1) * side; y < v * side; ++y) ++covered[static_cast<size_t>(x) * rows + y];
        }
      }
    }
  }
  return covered;
}

void ExpectCoveredOnce(const AdaptivePattern& pattern) {
  const std::vector<int> covered = Coverage(pattern);
  for (size_t i = 0; i < covered.size(); ++i) {
    ASSERT_EQ(covered[i], 1) << "finest position " << i;
  }
}

TEST(AdaptivePatternTest, ThresholdFollowsTheAccuracy) {
  EXPECT_EQ(UniformityThreshold(1), 50);
  EXPECT_EQ(UniformityThreshold(6), 25);
  EXPECT_EQ(UniformityThreshold(10), 5);
}

TEST(AdaptivePatternTest, CoarseGridAndAnalysisSizes) {
  struct Case { int amount, levels, w, h, cols, rows, analysisW, analysisH; };
  const Case cases[] = {
      // 48 div 8 = 6 columns; 4.5 rows round to 4, which leave the bottom uncovered: 5.
      {24, 3, 800, 600, 6, 5, 192, 144},
      // 20 div 8 = 2 is raised to the least of 3 columns.
      {10, 3, 800, 600, 3, 3, 96, 72},
      {32, 4, 800, 800, 4, 4, 256, 256},
      // A flat picture whose rows round to none still gets one.
      {24, 2, 800, 40, 12, 1, 192, 10},
  };
  for (const Case& c : cases) {
    const AdaptiveCoarseGrid grid = CoarseGrid(c.amount, c.levels, c.w, c.h);
    EXPECT_EQ(grid.cols, c.cols) << c.amount << " " << c.levels;
    EXPECT_EQ(grid.rows, c.rows) << c.amount << " " << c.levels;
    const AdaptivePattern pattern = GenerateAdaptivePattern(Flat(c.w, c.h), c.amount, c.levels, 6);
    EXPECT_EQ(pattern.drawing.Width(), c.analysisW);
    EXPECT_EQ(pattern.drawing.Height(), c.analysisH);
    ExpectCoveredOnce(pattern);
  }
}

TEST(AdaptivePatternTest, UniformityComparesQuadrantMeans) {
  Bitmap32 picture = Flat(64, 64);
  EXPECT_TRUE(RegionUniform(picture, 0, 0, 32, 5));
  // A square that reaches the last column or row is never uniform.
  EXPECT_FALSE(RegionUniform(picture, 32, 0, 32, 50));
  EXPECT_FALSE(RegionUniform(picture, 0, 32, 32, 50));
  // The right half 8 levels greener: more than a threshold of 5, not more than 25.
  for (int y = 0; y < 64; ++y) {
    for (int x = 16; x < 64; ++x) picture.At(x, y).g = 148;
  }
  EXPECT_FALSE(RegionUniform(picture, 0, 0, 32, 5));
  EXPECT_TRUE(RegionUniform(picture, 0, 0, 32, 25));
  EXPECT_TRUE(RegionUniform(picture, 0, 0, 32, 8));
}

TEST(AdaptivePatternTest, FlatSourceKeepsCoarseCellsButAlongTheLastColumnAndRow) {
  // L = 3, amount 24: 6 × 5 coarse cells over a 192 × 144 analysis picture.
  const AdaptivePattern pattern = GenerateAdaptivePattern(Flat(800, 600), 24, 3, 6);
  ExpectCoveredOnce(pattern);
  for (int u = 1; u <= 5; ++u) {
    for (int v = 1; v <= 4; ++v) EXPECT_TRUE(pattern.IsCell(u, v, 3)) << u << "," << v;
  }
  // The cells touching the right or bottom edge are divided down to level 1.
  for (int v = 1; v <= 5; ++v) EXPECT_FALSE(pattern.IsCell(6, v, 3));
  for (int u = 1; u <= 6; ++u) EXPECT_FALSE(pattern.IsCell(u, 5, 3));
  EXPECT_TRUE(pattern.IsCell(24, 1, 1));
  EXPECT_TRUE(pattern.IsCell(1, 17, 1));
  EXPECT_TRUE(pattern.IsCell(24, 20, 1));
  // Inside the band, away from the edge, cells stay as large as the edge allows.
  EXPECT_TRUE(pattern.IsCell(11, 1, 2));
}

TEST(AdaptivePatternTest, DetailDividesCellsDownToTheFinestLevel) {
  // A sharp edge at a third of the width: every cell it crosses is divided.
  Bitmap32 source = Flat(800, 600);
  for (int y = 0; y < 600; ++y) {
    for (int x = 270; x < 800; ++x) source.At(x, y) = Pixel32{20, 20, 20, 255};
  }
  const AdaptivePattern pattern = GenerateAdaptivePattern(source, 24, 3, 6);
  ExpectCoveredOnce(pattern);
  // x = 270 is analysis x 64.8: level-1 column 9 (x 64..71) holds the edge.
  EXPECT_TRUE(pattern.IsCell(9, 3, 1));
  EXPECT_FALSE(pattern.IsCell(3, 1, 3));  // the coarse cell over the edge
  EXPECT_TRUE(pattern.IsCell(1, 1, 3));   // a calm one
}

TEST(AdaptivePatternTest, HighAccuracyDividesSlightNoise) {
  Bitmap32 source = Flat(800, 600);
  for (int y = 0; y < 600; ++y) {
    // 8 levels, at analysis x 76.8 inside the coarse cell 64..96: T = 5 divides it, T = 25 not.
    for (int x = 320; x < 800; ++x) source.At(x, y).g = 148;
  }
  const AdaptivePattern coarse = GenerateAdaptivePattern(source, 24, 3, 6);
  const AdaptivePattern fine = GenerateAdaptivePattern(source, 24, 3, 10);
  EXPECT_TRUE(coarse.IsCell(3, 1, 3));
  EXPECT_FALSE(fine.IsCell(3, 1, 3));
  EXPECT_GT(fine.CellCount(), coarse.CellCount());
  ExpectCoveredOnce(fine);
}

TEST(AdaptivePatternTest, OutlinesAreDrawnOnTheDrawingAndThePreview) {
  Bitmap32 preview;
  const AdaptivePattern pattern = GenerateAdaptivePattern(Flat(800, 600), 24, 3, 6, &preview, 400, 300);
  const Pixel32 grey{128, 128, 128, 255};
  EXPECT_EQ(pattern.drawing.At(0, 0), grey);
  EXPECT_EQ(pattern.drawing.At(32, 10), grey);       // the line between two coarse cells
  EXPECT_NE(pattern.drawing.At(16, 16), grey);       // inside a coarse cell
  ASSERT_EQ(preview.Width(), 400);
  ASSERT_EQ(preview.Height(), 300);
  EXPECT_EQ(preview.At(0, 0), grey);
  EXPECT_EQ(preview.At(50, 50).a, 0);                // transparent between the outlines
  EXPECT_EQ(preview.At(Round(32 * 400.0 / 192), 50), grey);
  // Drawn again from the pattern (a resized view), the outlines are the same.
  Bitmap32 again;
  DrawAdaptiveOutlines(pattern, again, 400, 300);
  EXPECT_TRUE(again == preview);
}

}  // namespace
}  // namespace tessarik
