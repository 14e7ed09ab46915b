// Adaptive mosaics from Start to picture: the pattern's cells drawn level by level, no part of the
// mosaic area left untiled, no two cells over each other; the controls around the pattern.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "core/Arith.h"
#include "core/Format.h"
#include "imaging/PictureIO.h"
#include "job/AdaptivePatterns.h"
#include "job/BuildPipeline.h"
#include "job/LibraryLoad.h"
#include "job/PatternTab.h"
#include "job/SourceHandlers.h"
#include "job/TileEditing.h"
#include "library/LibraryMgt.h"
#include "support/ProgramFixture.h"

namespace tessarik {
namespace {

class AdaptiveMosaicTest : public testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    tileColors = MakeFlatLibrary(48, 48);
    ASSERT_FALSE(HasFailure());

    // Calm sky above, busy stripes below: coarse cells above, fine ones below.
    Bitmap32 source(400, 300, Pixel32{200, 160, 120, 255});
    for (int y = 150; y < 300; ++y) {
      for (int x = 0; x < 400; ++x) {
        source.At(x, y) = (x / 6 + y / 6) % 2 ? Pixel32{20, 40, 200, 255} : Pixel32{230, 230, 30, 255};
      }
    }
    ASSERT_TRUE(WritePng(home / "source.png", source).ok());
    ASSERT_TRUE(OpenSource(P(), home / "source.png").ok());
    Change("CellsizeBar", 24);
    Click("SmartRB", true);
    Change("NestBar", 3);
  }

  bool ShowsATile(Pixel32 p) const { return tileColors.count(PixelToColor(Pixel32{p.b, p.g, p.r, 255})) > 0; }

  std::set<Color> tileColors;
};

TEST_F(AdaptiveMosaicTest, SwitchingOnRaisesTheAmountToTheLevelsMinimum) {
  Click("SmartRB", false);
  Change("AmountBar", 10);
  Click("SmartRB", true);  // L = 3: at least 2^4 = 16
  EXPECT_EQ(C().quality.AmountBar.position, 16);
  EXPECT_EQ(C().quality.AmountBar.min, 16);
  // The raised bar's own handler ran: the grid and the labels tell 16, not 10.
  EXPECT_EQ(G().cols, 16);
  EXPECT_EQ(C().quality.AmountLbl.caption, "T27: 4 - 16");
  EXPECT_EQ(C().info.Label15.caption.rfind("T50: 16 x ", 0), 0u) << C().info.Label15.caption;
  Click("SmartRB", false);
  EXPECT_EQ(C().quality.AmountBar.min, 4);
}

// The result is the mosaic area of the crop's aspect (not of the source trimmed to the rectangular
// grid's cells) with its margins; the margins show the background or tiles, never the source.
TEST_F(AdaptiveMosaicTest, TheResultHasTheCropsAspectAndItsMarginsShowNoSource) {
  struct Case { int levels, amount, cellSize; };
  for (const Case c : {Case{3, 24, 40}, Case{2, 30, 32}, Case{3, 20, 24}}) {
    SCOPED_TRACE(Format("L %d, amount %d, cell %d", c.levels, c.amount, c.cellSize));
    Change("NestBar", c.levels);
    Change("AmountBar", c.amount);
    Change("CellsizeBar", c.cellSize);
    CreateMosaic(P(), nullptr);
    ASSERT_TRUE(P().job.mosaicComplete);
    const GridQuantities& g = G();
    EXPECT_EQ(g.mosH, Round(g.mosW * 300.0 / 400.0));
    const Bitmap32& picture = P().status.resultView;
    ASSERT_EQ(picture.Width(), g.mosW + 4 * g.margin);
    ASSERT_EQ(picture.Height(), g.mosH + 4 * g.margin);
    const int o = 2 * g.margin;
    const Pixel32 white = ColorToPixel(kWhite);
    for (int y = 0; y < picture.Height(); ++y) {
      for (int x = 0; x < picture.Width(); ++x) {
        if (x >= o && x < o + g.mosW && y >= o && y < o + g.mosH) continue;
        const Pixel32 p = picture.At(x, y);
        ASSERT_TRUE(p == white || ShowsATile(p)) << x << "," << y;
      }
    }
  }
}

TEST_F(AdaptiveMosaicTest, EveryPixelOfTheMosaicAreaShowsExactlyOneDrawnCell) {
  Change("AmountBar", 24);
  CreateMosaic(P(), nullptr);
  ASSERT_TRUE(P().job.mosaicComplete);
  const GridQuantities& g = G();
  const Bitmap32& picture = P().status.resultView;
  ASSERT_EQ(picture.Width(), g.mosW + 4 * g.margin);
  ASSERT_EQ(picture.Height(), g.mosH + 4 * g.margin);
  EXPECT_EQ(g.mosW, 6 * 4 * 24);  // 6 coarse cells of 4 finest cells of 24 pixels

  // The drawn cells tile the mosaic area: each pixel inside lies in exactly one of them.
  std::vector<int> covering(static_cast<size_t>(g.mosW) * g.mosH, 0);
  std::map<int, int> cellsOfLevel;
  for (int n = 1; n <= P().layout.Count(); ++n) {
    const LayoutCell& cell = P().layout.cells[n];
    ++cellsOfLevel[cell.level];
    EXPECT_EQ(cell.w, 24 << (cell.level - 1));
    for (int y = std::max(0, cell.y); y < std::min(g.mosH, cell.y + cell.w); ++y) {
      for (int x = std::max(0, cell.x); x < std::min(g.mosW, cell.x + cell.w); ++x) {
        ++covering[static_cast<size_t>(y) * g.mosW + x];
      }
    }
    EXPECT_GE(P().plan.chosenTile[n], 1);
  }
  for (int y = 0; y < g.mosH; ++y) {
    for (int x = 0; x < g.mosW; ++x) ASSERT_EQ(covering[static_cast<size_t>(y) * g.mosW + x], 1) << x << "," << y;
  }
  EXPECT_GT(cellsOfLevel[3], 0);  // the calm sky
  EXPECT_GT(cellsOfLevel[1], 0);  // the stripes

  // No strip of the source is left: every pixel of the mosaic area shows a tile's flat colour.
  const int o = 2 * g.margin;
  for (int y = 0; y < g.mosH; ++y) {
    for (int x = 0; x < g.mosW; ++x) ASSERT_TRUE(ShowsATile(picture.At(o + x, o + y))) << x << "," << y;
  }
  // Each drawn cell shows one of its own candidates, the one it records.
  for (int n = 1; n <= P().layout.Count(); ++n) {
    const int rank = P().plan.candidates.RecordedRank(n);
    ASSERT_GE(rank, 1);
    EXPECT_EQ(P().plan.candidates.Tile(rank, n), P().plan.chosenTile[n]) << n;
  }
}

TEST_F(AdaptiveMosaicTest, ACellIsEditedWithTheCandidatesOfItsOwnLevel) {
  Change("AmountBar", 24);
  CreateMosaic(P(), nullptr);
  ASSERT_TRUE(P().job.mosaicComplete);
  // A coarse cell of the calm sky, found by its place in the finest grid.
  const int cell = CellAt(P(), 2, 2);
  ASSERT_GE(cell, 1);
  const LayoutCell at = P().layout.cells[cell];
  ASSERT_EQ(at.level, 3);
  ASSERT_TRUE(SelectCell(P(), cell));
  EXPECT_EQ(P().editing.level, 3);
  EXPECT_EQ(C().info.PosPanel.caption, Format(" Cell RC = (%d,%d) - L3", at.y / 24 + 1, at.x / 24 + 1));
  ASSERT_TRUE(PickSubstitute(P(), 2));
  const int newTile = P().plan.candidates.Tile(2, cell);
  const Bitmap32 before = P().status.resultView;
  ASSERT_TRUE(ApplySubstitute(P(), false));
  EXPECT_EQ(P().plan.chosenTile[cell], newTile);
  const int o = 2 * G().margin;
  const Pixel32 shown = P().status.resultView.At(o + at.x + at.w / 2, o + at.y + at.w / 2);
  const Color expected = MakeColor(P().library.TileRed(newTile, 2, 2), P().library.TileGreen(newTile, 2, 2),
                                   P().library.TileBlue(newTile, 2, 2));
  EXPECT_EQ(PixelToColor(shown), expected);
  // The whole square of the coarse cell shows it, nothing outside its canvas changed.
  EXPECT_EQ(PixelToColor(P().status.resultView.At(o + at.x + 1, o + at.y + at.w - 2)), expected);
  const Bitmap32 edited = P().status.resultView;
  UndoEdit(P(), nullptr);
  EXPECT_TRUE(P().status.resultView == before);
  RedoEdit(P(), nullptr);
  EXPECT_TRUE(P().status.resultView == edited);
  // Rebuilding from the recorded choices draws the edited mosaic again.
  RebuildFullMosaic(P(), nullptr);
  ASSERT_TRUE(P().job.mosaicComplete);
  EXPECT_TRUE(P().status.resultView == edited);
}

TEST_F(AdaptiveMosaicTest, AStoppedRunIsNotComplete) {
  Change("AmountBar", 24);
  int calls = 0;
  host.onProcessMessages = [&] {
    if (++calls == 40) P().status.running = false;
  };
  CreateMosaic(P(), nullptr);
  host.onProcessMessages = nullptr;
  EXPECT_FALSE(P().job.mosaicComplete);
  EXPECT_TRUE(P().job.runStopped);
}

TEST_F(AdaptiveMosaicTest, LiveRedrawRegeneratesOnlyWhenOn) {
  Change("AmountBar", 24);
  CreateAdaptiveGrid(P(), nullptr);
  ASSERT_EQ(P().adaptive.levels, 3);
  EXPECT_FALSE(P().window.crop.patternLayer.Empty());
  EXPECT_EQ(P().status.resultView.Width(), 6 * 8 * 4);  // the analysed picture with the outlines

  Click("RedrawBox", false);
  Change("NestBar", 4);
  EXPECT_EQ(P().adaptive.levels, 3);  // the drawn pattern stays until asked for
  Click("RedrawBox", true);
  Change("AccuBar", 9);
  EXPECT_EQ(P().adaptive.levels, 4);
  EXPECT_EQ(P().adaptive.threshold, 10);
}

// Outlines of a pattern as the crop view's layer shows them: the whole picture, transparent between
// the outlines.
Bitmap32 LayerOf(const AdaptivePattern& pattern, const Bitmap32& cropPicture) {
  Bitmap32 layer;
  DrawAdaptiveOutlines(pattern, layer, cropPicture.Width(), cropPicture.Height());
  return layer;
}

bool SameCells(const AdaptivePattern& a, const AdaptivePattern& b) {
  if (a.levels != b.levels || a.coarseCols != b.coarseCols || a.coarseRows != b.coarseRows) return false;
  for (int p = 1; p <= a.levels; ++p) {
    for (int u = 1; u <= a.Cols(p); ++u) {
      for (int v = 1; v <= a.Rows(p); ++v) {
        if (a.IsCell(u, v, p) != b.IsCell(u, v, p)) return false;
      }
    }
  }
  return true;
}

// The crop view's pattern layer shows the cells the next run draws, after every way of changing
// the pattern's settings: live redraw on or off, "Generate pattern", a click on the crop view.
TEST_F(AdaptiveMosaicTest, ThePreviewShowsTheCellsTheRunDraws) {
  struct Step {
    const char* what;
    std::function<void()> act;
  };
  const std::vector<Step> steps = {
      {"Generate pattern", [&] { Change("AmountBar", 24); CreateAdaptiveGrid(P(), nullptr); }},
      {"live redraw on, amount", [&] { Click("RedrawBox", true); Change("AmountBar", 32); }},
      {"live redraw off, levels", [&] { Click("RedrawBox", false); Change("NestBar", 2); }},
      {"live redraw off, accuracy", [&] { Change("AccuBar", 2); }},
      {"live redraw off, amount", [&] { Change("AmountBar", 40); }},
      {"a click on the crop view", [&] { Dispatch(P(), "AdaptiveBtn", Event::Click); ImgEnCropMouseDown(P(), 5, 5); }},
  };
  for (const Step& step : steps) {
    step.act();
    const Bitmap32 layer = P().window.crop.patternLayer;
    ASSERT_FALSE(layer.Empty()) << step.what;
    CreateMosaic(P(), nullptr);
    ASSERT_TRUE(P().job.mosaicComplete) << step.what;
    const AdaptivePattern& run = P().adaptive;
    // The run drew the pattern it generated: each drawn cell is a cell of it (those overhanging the
    // mosaic area are left out).
    ASSERT_GT(P().layout.Count(), 0) << step.what;
    int coarser = 0;
    for (int n = 1; n <= P().layout.Count(); ++n) {
      const LayoutCell& cell = P().layout.cells[n];
      const int side = 24 << (cell.level - 1);
      EXPECT_TRUE(run.IsCell(cell.x / side + 1, cell.y / side + 1, cell.level)) << step.what << " cell " << n;
      coarser += cell.level > 1 ? 1 : 0;
    }
    EXPECT_GT(coarser, 0) << step.what;  // the calm half merges cells
    // The preview shown before the run is that pattern's outlines.
    EXPECT_TRUE(layer == LayerOf(run, P().window.crop.picture)) << step.what;
    EXPECT_TRUE(SameCells(PatternOfNextRun(P()), run)) << step.what;
  }
}

}  // namespace
}  // namespace tessarik
