/*
 * Checks how the sampling stage lays out and reads the mosaic. GenerateGrid places and numbers the
 * cells, and the brick shift and random jitter move them. ComputeCellColours maps source pixels to
 * cell numbers, CreateSingleCell sets the colour options, and CreateMosatiles handles a sheet that
 * yields no tiles. Each test first sets controls through Change and Click, then fixes the grid
 * with SetGrid before calling the stage under test. Cells and colours are indexed from 1, so each
 * vector holds one more slot than the grid has cells.
 */
#include "engine/Sampling.h"

#include <gtest/gtest.h>

#include "support/ProgramFixture.h"
#include "job/ProgramRun.h"
#include "job/BuildPipeline.h"

namespace tessarik {
namespace {

class SamplingTest : public testing::ProgramFixture {
 protected:
  // A grid of the given size with the designed 36 × 24 cells and no size factor.
  void SetGrid(int cols, int rows) {
    GridQuantities& g = P().settings.grid;
    g.cols = cols;
    g.rows = rows;
    g.cellW = 36;
    g.cellH = 24;
    g.sizeFactor = 1.0f;
    // The mosaic is exactly cols × rows cells, so a cell can only pass mosW or mosH after a shift
    // or jitter moves it.
    g.mosW = cols * 36;
    g.mosH = rows * 24;
  }
};

TEST_F(SamplingTest, CellsAreNumberedColumnByColumn) {
  SetGrid(3, 2);
  GenerateGrid(P());
  // Six cells plus the unused slot 0.
  ASSERT_EQ(P().layout.cells.size(), 7u);
  struct Case { int j, x, y, column, row; };
  // Each case is {index, x, y, column, row}. Cell 2 lies below cell 1, so numbering runs down a
  // column before moving right, and column and row count from 0.
  const Case cases[] = {{1, 0, 0, 0, 0}, {2, 0, 24, 0, 1}, {3, 36, 0, 1, 0}, {6, 72, 24, 2, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(P().layout.cells[c.j].x, c.x) << c.j;
    EXPECT_EQ(P().layout.cells[c.j].y, c.y) << c.j;
    EXPECT_EQ(P().layout.cells[c.j].used, 1);
    EXPECT_EQ(P().layout.cells[c.j].column, c.column);
    EXPECT_EQ(P().layout.cells[c.j].row, c.row);
    EXPECT_EQ(P().layout.cells[c.j].w, G().cellW);
    EXPECT_EQ(P().layout.cells[c.j].h, G().cellH);
    EXPECT_FALSE(CellOutside(P().settings.grid, P().layout.cells[c.j]));
  }
}

TEST_F(SamplingTest, BrickShiftMovesOddRowsOfWideCells) {
  Change("ShapeBar", 150);  // wide cells, shift maximum 12
  Change("ShiftBar", 6);    // s = 0.25
  SetGrid(3, 3);
  GenerateGrid(P());
  const auto& cells = P().layout.cells;
  EXPECT_EQ(cells[1].x, 9);   // column 1, row 1: Round(36 × 0.25)
  EXPECT_EQ(cells[2].x, 0);   // row 2 stays
  EXPECT_EQ(cells[3].x, 9);   // row 3
  // Cell 7 is column 3, row 1: 72 plus the same shift of 9.
  EXPECT_EQ(cells[7].x, 72 + 9);
  EXPECT_EQ(cells[1].y, 0);   // wide cells never move down
  EXPECT_TRUE(CellOutside(P().settings.grid, P().layout.cells[7]));   // the last cell of a shifted row passes mosW
  EXPECT_FALSE(CellOutside(P().settings.grid, P().layout.cells[8]));  // row 2 keeps all its tiles
  // Cell 9 is column 3, row 3, shifted to 81, so its right edge at 117 passes mosW of 108.
  EXPECT_TRUE(CellOutside(P().settings.grid, P().layout.cells[9]));

  Change("ShapeBar", 100);  // square cells: odd columns move down
  Change("ShiftBar", 8);    // s = 0.5
  SetGrid(2, 2);
  GenerateGrid(P());
  EXPECT_EQ(P().layout.cells[1].y, 12);
  // Cell 2 is column 1, row 2: 24 plus half a cell height.
  EXPECT_EQ(P().layout.cells[2].y, 24 + 12);
  EXPECT_EQ(P().layout.cells[3].y, 0);  // column 2 stays
  EXPECT_EQ(P().layout.cells[1].x, 0);
}

TEST_F(SamplingTest, OneCellWithShiftAndSmallJitter) {
  Change("ShapeBar", 150);
  Change("ShiftBar", 12);  // s = 0.5
  Click("RandBox", true);
  Change("RandomBar", 1);  // Round(1 / 1.5) = 1, Random(1) = 0: displacement Round(36 / 300) = 0
  Change("DensityBar", 0);
  SetGrid(1, 1);
  GenerateGrid(P());
  // One cell plus slot 0.
  ASSERT_EQ(P().layout.cells.size(), 2u);
  EXPECT_EQ(P().layout.cells[1].x, 18);  // column 1 and row 1 are odd: the shift applies
  EXPECT_EQ(P().layout.cells[1].y, 0);
}

TEST_F(SamplingTest, JitterDisplacesWithinItsRangeAndLeftCellsAreNotOutside) {
  Click("RandBox", true);
  Change("RandomBar", 60);
  Change("DensityBar", 0);
  SetGrid(6, 6);
  P().random.Seed(7);
  GenerateGrid(P());
  bool sawNegative = false;
  for (int j = 1; j <= 36; ++j) {
    const LayoutCell& cell = P().layout.cells[j];
    // Column counts from 0, so column × 36 is the x the cell would have without jitter.
    const int dx = cell.x - cell.column * 36;
    // dx = Round((20 - Random(40)) × 36 / 100): from Round(-19 × 0.36) to Round(20 × 0.36).
    EXPECT_GE(dx, -7);
    EXPECT_LE(dx, 7);
    // With dx at least -7, only a column-0 cell can get a negative x.
    if (cell.x < 0) {
      sawNegative = true;
      // Only the right and bottom edges make a cell outside.
      if (cell.y + 24 <= G().mosH) EXPECT_FALSE(CellOutside(P().settings.grid, P().layout.cells[j])) << j;
    }
  }
  // Seed 7 makes at least one cell move left, so the CellOutside check above does run.
  EXPECT_TRUE(sawNegative);
}

TEST_F(SamplingTest, CellColoursFollowTheNumberingNotThePositions) {
  Bitmap32 source(4, 2, Pixel32{0, 0, 0, 255});
  source.At(3, 1) = Pixel32{0, 0, 255, 255};  // red in column 4, row 2
  P().job.workingSource = source;
  SetGrid(4, 2);
  ComputeCellColours(P());
  // Eight cells plus slot 0.
  ASSERT_EQ(P().layout.colors.size(), 9u);
  EXPECT_FLOAT_EQ(P().layout.colors[8].s, 1.0f);  // cell 8 = column 4, row 2
  EXPECT_FLOAT_EQ(P().layout.colors[8].l, 0.5f);
  // Cell 7 sits above cell 8 in column 4 and samples a black pixel, so its lightness is 0.
  EXPECT_FLOAT_EQ(P().layout.colors[7].l, 0.0f);
}

TEST_F(SamplingTest, SingleCellWithAutomaticOptions) {
  Click("SingleBox", true);
  SetGrid(4, 4);
  CreateSingleCell(P());
  EXPECT_EQ(P().job.singleCell.Width(), 36);
  EXPECT_EQ(P().job.singleCell.Height(), 24);
  // With SingleBox checked, CreateSingleCell turns on colourising and blending, sets ColzBar,
  // BlendBar and BrightBar to fixed positions, and hides ApplyPostBtn.
  EXPECT_TRUE(C().color.ColBox.checked);
  EXPECT_TRUE(C().color.BlendBox.checked);
  EXPECT_EQ(C().color.ColzBar.position, 16);
  EXPECT_EQ(C().color.BlendBar.position, 10);
  EXPECT_EQ(C().processing.BrightBar.position, 10);
  EXPECT_FALSE(C().processing.ApplyPostBtn.visible);
  EXPECT_TRUE(C().processing.ContrastBar2.visible);

  Click("SingleBox", false);
  Change("ColzBar", 3);
  CreateSingleCell(P());
  // Unchecked, the user's ColzBar setting of 3 is kept and ApplyPostBtn shows again.
  EXPECT_EQ(C().color.ColzBar.position, 3);
  EXPECT_TRUE(C().processing.ApplyPostBtn.visible);
}

TEST_F(SamplingTest, ATileSheetWithoutTilesKeepsTheLibrary) {
  P().library.name = "Mine.lst";
  P().library.SizeArrays(2);
  P().job.workingSource = Bitmap32(100, 60, Pixel32{9, 9, 9, 255});
  P().settings.grid.srcW = 100;
  P().settings.grid.srcH = 60;
  Change("MosBar", 80);  // 1 column, 0 rows
  CreateMosatiles(P());
  // A sheet of zero tiles leaves the two-tile library as it was, asks for no reload and reports
  // through one host message.
  EXPECT_EQ(P().library.TileCount, 2);
  EXPECT_FALSE(P().job.libraryReload);
  ASSERT_EQ(host.messages.size(), 1u);
  // The label gives columns, rows and their product, here 1 × 0 = 0.
  EXPECT_EQ(C().special.MosNumberLbl.caption, "1 x 0 (=0)");
}

}  // namespace
}  // namespace tessarik
