// The paintbrush: a run that only matches, then cells painted and erased by hand on the canvas,
// insert and overwrite, the canvas's own blend, strokes undone to the exact pixels.
#include "job/Paintbrush.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/Format.h"
#include "imaging/Functions32.h"
#include "imaging/PictureIO.h"
#include "imaging/Textures.h"
#include "engine/RunSettings.h"
#include "job/BuildPipeline.h"
#include "job/LibraryLoad.h"
#include "job/SourceHandlers.h"
#include "support/ProgramFixture.h"

namespace tessarik {
namespace {

constexpr Pixel32 kGreen{30, 200, 60, 255}, kRed{220, 40, 40, 255}, kGrey{128, 128, 128, 255}, kCyan{10, 220, 230, 255};

class PaintbrushTest : public testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    MakeFlatLibrary(48, 48);
    ASSERT_FALSE(HasFailure());
    // Four flat quarters of a picture wider than tall.
    Bitmap32 source(600, 200);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 600; ++x) source.At(x, y) = x < 300 ? (y < 100 ? kGreen : kRed) : (y < 100 ? kGrey : kCyan);
    }
    ASSERT_TRUE(WritePng(home / "source.png", source).ok());
    ASSERT_TRUE(OpenSource(P(), home / "source.png").ok());
    Change("AmountBar", 10);
    Change("CellsizeBar", 24);
    Click("PaintBox", true);
    ASSERT_TRUE(P().job.mosaicComplete);
    P().paint.scale = 1.0;
    P().paint.left = P().paint.top = 0;
  }

  const GridQuantities& Built() { return P().editing.builtWith->grid; }
  // The canvas pixel at the centre of the cell at column, row (1-based).
  int CentreX(int column) { return 2 * Built().margin + (column - 1) * Built().cellW + Built().cellW / 2; }
  int CentreY(int row) { return 2 * Built().margin + (row - 1) * Built().cellH + Built().cellH / 2; }
  int Cell(int column, int row) { return (column - 1) * Built().rows + row; }
  Pixel32 At(int column, int row) { return P().window.paintView.At(CentreX(column), CentreY(row)); }
  void Stroke(std::initializer_list<std::pair<int, int>> cells) {
    PainterMouseDown(P());
    for (auto [column, row] : cells) PainterMouseMove(P(), CentreX(column), CentreY(row));
    PainterMouseUp(P());
  }
};

int Distance(Pixel32 a, Pixel32 b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

TEST_F(PaintbrushTest, ActivationMatchesWithoutDrawingAndGivesAnEmptyCanvas) {
  const Bitmap32& canvas = P().window.paintView;
  EXPECT_EQ(canvas.Width(), P().status.resultView.Width());
  EXPECT_EQ(canvas.Height(), P().status.resultView.Height());
  EXPECT_EQ(At(1, 1), ColorToPixel(P().paint.background));
  // Every cell was matched, no tile was read for drawing.
  EXPECT_GT(P().plan.candidates.Tile(1, 1), 0);
  EXPECT_EQ(P().job.tileLoads, 0);
  EXPECT_TRUE(C().info.TabPaint.visible);
  EXPECT_TRUE(C().window.Savepaintbrush1.enabled);
  EXPECT_EQ(C().window.Label30.caption, "4");
  // A size-factor change switches the paintbrush off.
  Change("MaskSizeBar", 60);
  EXPECT_FALSE(C().info.PaintBox.checked);
  EXPECT_FALSE(C().info.TabPaint.visible);
}

// Switching the paintbrush off: the painting is the mosaic now, in the result view, the
// post-processing view and what printing and saving take.
TEST_F(PaintbrushTest, SwitchingOffShowsThePaintingAsTheResult) {
  Stroke({{1, 1}, {2, 1}});
  const Bitmap32 painting = P().window.paintView;
  const Bitmap32 bare = P().status.resultView;
  ASSERT_FALSE(painting == bare);
  const Pixel32 painted = At(1, 1);
  P().window.post.clientWidth = 300;
  P().window.post.clientHeight = 200;

  Click("PaintBox", false);
  EXPECT_FALSE(C().info.TabPaint.visible);
  EXPECT_TRUE(P().status.resultView == painting);
  EXPECT_EQ(P().activeWorkPage, "TabResult");
  // The post-processing view is made from the painting: its first cell shows the painted tile.
  const Bitmap32& post = P().window.post.fittedResult;
  ASSERT_FALSE(post.Empty());
  const int x = post.Width() * (Built().cellW / 2) / Built().mosW;
  const int y = post.Height() * (Built().cellH / 2) / Built().mosH;
  EXPECT_LT(Distance(post.At(x, y), painted), 30);
  // The painting is unsaved work: Start asks before replacing it.
  EXPECT_TRUE(P().editing.unsaved);
  host.ClearRecords();
  host.answers = {MessageAnswer::Cancel};
  Dispatch(P(), "StartBtn", Event::Click);
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_TRUE(P().status.resultView == painting);
}

TEST_F(PaintbrushTest, InsertLeavesPaintedCellsAloneOverwriteRepaintsThem) {
  Stroke({{1, 1}});
  ASSERT_EQ(P().paint.marks[Cell(1, 1)], 1);
  const Pixel32 tile = At(1, 1);
  EXPECT_NE(tile, ColorToPixel(P().paint.background));
  const Pixel32 marker{1, 2, 3, 255};
  P().window.paintView.At(CentreX(1), CentreY(1)) = marker;
  ASSERT_TRUE(P().window.insertMode);
  Stroke({{1, 1}});
  EXPECT_EQ(At(1, 1), marker);
  P().window.insertMode = false;
  Stroke({{1, 1}});
  EXPECT_EQ(At(1, 1), tile);
}

TEST_F(PaintbrushTest, EraserClearsTheMarkSoInsertPaintsAgain) {
  Stroke({{2, 2}});
  const Pixel32 tile = At(2, 2);
  C().editing.EraserBar.SetPosition(1);
  Dispatch(P(), "PaintBtn2", Event::Click);
  ASSERT_TRUE(P().paint.eraser);
  Stroke({{2, 2}});
  EXPECT_EQ(At(2, 2), ColorToPixel(P().paint.background));
  EXPECT_EQ(P().paint.marks[Cell(2, 2)], 0);
  // Position 1: half sizes of 0.28 cells; the cell's corner stays painted.
  EXPECT_NEAR(EraserFactor(1), 0.28, 0.005);
  EXPECT_NEAR(EraserFactor(10), 3.78, 0.005);
  EXPECT_EQ(P().window.paintView.At(CentreX(2) - Built().cellW / 2 + 1, CentreY(2)), tile);
  Dispatch(P(), "PaintBtn1", Event::Click);
  Stroke({{2, 2}});
  EXPECT_EQ(At(2, 2), tile);
  EXPECT_EQ(P().paint.marks[Cell(2, 2)], 1);
}

TEST_F(PaintbrushTest, EveryColumnOfAWideGridPaintsAndMovesOutsideAreIgnored) {
  ASSERT_GT(Built().cols, Built().rows);
  for (int column = 1; column <= Built().cols; ++column) {
    Stroke({{column, 1}});
    EXPECT_EQ(P().paint.marks[Cell(column, 1)], 1) << column;
  }
  const Bitmap32 before = P().window.paintView;
  PainterMouseDown(P());
  const int w = before.Width(), h = before.Height();
  for (auto [x, y] : {std::pair{-1, CentreY(2)}, {CentreX(2), -1}, {w - Built().cellW / 2 + 1, CentreY(2)},
                      {CentreX(2), h - Built().cellH / 2 + 1}, {w + 40, h + 40}}) {
    EXPECT_FALSE(PaintCells(P(), x, y)) << x << "," << y;
  }
  PainterMouseUp(P());
  EXPECT_EQ(P().window.paintView, before);
}

TEST_F(PaintbrushTest, UndoOfAStrokeRestoresTheExactPixels) {
  Stroke({{1, 1}});
  const Bitmap32 before = P().window.paintView;
  P().window.insertMode = false;
  C().editing.EraserBar.SetPosition(10);
  Stroke({{1, 1}, {2, 1}, {3, 2}, {2, 1}});  // overlapping cells and a repainted one
  Dispatch(P(), "PaintBtn2", Event::Click);
  Stroke({{3, 2}});
  const Bitmap32 erased = P().window.paintView;
  EXPECT_NE(erased, before);

  ASSERT_TRUE(C().menus.Undo1.enabled);
  UndoEdit(P(), nullptr);
  EXPECT_EQ(P().paint.marks[Cell(3, 2)], 1);
  UndoEdit(P(), nullptr);
  EXPECT_EQ(P().window.paintView, before);
  EXPECT_EQ(P().paint.marks[Cell(1, 1)], 1);
  EXPECT_EQ(P().paint.marks[Cell(2, 1)], 0);
  EXPECT_EQ(P().paint.marks[Cell(3, 2)], 0);
  RedoEdit(P(), nullptr);
  RedoEdit(P(), nullptr);
  EXPECT_EQ(P().window.paintView, erased);
  EXPECT_EQ(P().paint.marks[Cell(3, 2)], 0);
}

TEST_F(PaintbrushTest, BlendTakesTheCellsOwnPartOfTheSource) {
  // The last column's last row lies in the cyan quarter.
  const int column = Built().cols, row = Built().rows;
  Stroke({{column, row}});
  const Pixel32 plain = At(column, row);
  P().window.insertMode = false;
  Click("BlendBoxPnt", true);
  Stroke({{column, row}});
  const Pixel32 blended = At(column, row);
  EXPECT_LT(Distance(blended, kCyan), Distance(plain, kCyan));
  EXPECT_NE(blended, plain);
}

// The cell's part of the source is scaled with the Lanczos-3 kernel: on a picture with detail the
// blended tile is the Lanczos one, not Mitchell's.
TEST(PaintbrushBlend, TheCellsPartOfTheSourceIsScaledWithLanczos) {
  Bitmap32 source(60, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) {
      const uint8_t v = static_cast<uint8_t>(((x / 2 + y / 3) % 2) ? 230 : 20);
      source.At(x, y) = Pixel32{v, static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 6), 255};
    }
  GridQuantities g;
  g.cols = 3;
  g.rows = 2;
  g.blendWeight = 64;  // the source at 191 of 255 over the tile
  const Bitmap32 tile(34, 27, kGrey);
  for (const auto [column, row] : {std::pair{1, 1}, std::pair{3, 2}}) {
    Bitmap32 blended = tile;
    BlendCellSource(blended, source, g, column, row);
    const Bitmap32 part = CropRect(source, (column - 1) * 20, (row - 1) * 20, 20, 20);
    Bitmap32 lanczos = tile, mitchell = tile;
    BlendTiled(lanczos, Resized(part, 34, 27, Resampler::Lanczos3), 191);
    BlendTiled(mitchell, Resized(part, 34, 27, Resampler::Mitchell), 191);
    ASSERT_NE(lanczos, mitchell);
    EXPECT_EQ(blended, lanczos) << column << "," << row;
  }
}

// The background picture is resized as every picture is: nearest neighbour, or Mitchell with
// high-quality rendering.
TEST_F(PaintbrushTest, TheBackgroundPictureIsResizedWithTheQualitySetting) {
  const Bitmap32 canvas = P().window.paintView;
  Bitmap32 picture(9, 7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) picture.At(x, y) = Pixel32{static_cast<uint8_t>(x * 28), static_cast<uint8_t>(y * 40), 90, 255};
  ASSERT_TRUE(WritePng(home / "pattern.png", picture).ok());
  for (const bool high : {false, true}) {
    SCOPED_TRACE(high);
    C().quality.HighQBox.checked = high;
    ASSERT_TRUE(LoadPainterPictureFile(P(), (home / "pattern.png").string()));
    EXPECT_EQ(P().window.paintView,
              Resized(picture, canvas.Width(), canvas.Height(), high ? Resampler::Mitchell : Resampler::Nearest));
  }
}

TEST_F(PaintbrushTest, ASmallBackgroundPictureIsStretchedOverTheCanvas) {
  const Bitmap32 canvas = P().window.paintView;
  ASSERT_TRUE(WritePng(home / "small.png", Bitmap32(8, 6, kRed)).ok());
  ASSERT_TRUE(LoadPainterPictureFile(P(), (home / "small.png").string()));
  EXPECT_EQ(P().window.paintView.Width(), canvas.Width());
  EXPECT_EQ(P().window.paintView.Height(), canvas.Height());
  EXPECT_EQ(P().window.paintView.At(canvas.Width() - 1, canvas.Height() - 1), kRed);
  EXPECT_EQ(C().editing.Label20.caption, "small.png");
  // A file that cannot be read leaves the canvas as it was.
  EXPECT_FALSE(LoadPainterPictureFile(P(), (home / "missing.png").string()));
  EXPECT_EQ(P().window.paintView.At(0, 0), kRed);
}

}  // namespace
}  // namespace tessarik
