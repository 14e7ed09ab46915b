// Circles, spirals and hexagons from Start, with a library of flat colours: every drawn cell holds
// the tile nearest to its region's colour, a stopped run stays incomplete, and a transparent part of
// the source stays free of tiles.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "core/Format.h"
#include "imaging/PictureIO.h"
#include "job/BuildPipeline.h"
#include "job/CircularPipeline.h"
#include "job/LibraryLoad.h"
#include "job/MatchTable.h"
#include "job/TileEditing.h"
#include "job/PatternTab.h"
#include "job/ProgramRun.h"
#include "job/Progress.h"
#include "library/LibraryMgt.h"
#include "patterns/Circulars.h"
#include "support/ProgramFixture.h"

namespace tessarik {
namespace {

class CircularPipelineTest : public testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    tileColors = MakeFlatLibrary(64, 48);
    ASSERT_FALSE(HasFailure());
    Change("DistBar", 2);  // the nearer of the two best tiles: both are near the region
  }

  void UseSource(const Bitmap32& source) {
    ASSERT_TRUE(WritePng(home / "source.png", source).ok());
    ASSERT_TRUE(OpenSource(P(), home / "source.png").ok());
  }

  static Bitmap32 Bands() {
    Bitmap32 source(400, 300);
    for (int y = 0; y < 300; ++y) {
      for (int x = 0; x < 400; ++x) {
        source.At(x, y) = Pixel32{static_cast<uint8_t>(y * 255 / 299), 128, static_cast<uint8_t>(x * 255 / 399), 255};
      }
    }
    return source;
  }

  void Start() { Dispatch(P(), "StartBtn", Event::Click); }

  std::set<Color> tileColors;
};

TEST_F(CircularPipelineTest, EveryPatternDrawsTilesNearTheirRegionsColours) {
  UseSource(Bands());
  for (const char* pattern : {"Radio2", "Radio3", "Radio4"}) {
    Click(pattern, true);
    Start();
    const Bitmap32& result = P().status.resultView;
    ASSERT_TRUE(P().job.mosaicComplete) << pattern;
    // The finished result moved into the view: the run holds no second copy of it.
    EXPECT_TRUE(P().job.result.Empty()) << pattern;
    EXPECT_FALSE(P().status.busy) << pattern;
    EXPECT_EQ(result.Width(), G().mosW) << pattern;
    EXPECT_EQ(result.Height(), G().mosH) << pattern;
    EXPECT_GT(P().job.patternCells, 50) << pattern;
    const CellLayout& layout = P().layout;
    ASSERT_GT(layout.Count(), 50) << pattern;
    for (int j = 1; j <= layout.Count(); ++j) {
      const LayoutCell& cell = layout.cells[j];
      const Pixel32 region = HslToPixel(layout.colors[j]);
      // The tile's flat colour is within a step of the library (and the spread of the blocks) of the region's mean colour.
      const std::string path = P().library.TilePaths[cell.used];
      int r = 0, g = 0, b = 0;
      ASSERT_EQ(std::sscanf(std::filesystem::path(path).filename().c_str(), "tile-%d-%d-%d.bmp", &r, &g, &b), 3);
      EXPECT_LE(std::abs(r - region.r), 135) << pattern << " cell " << j;
      EXPECT_LE(std::abs(g - region.g), 135) << pattern << " cell " << j;
      EXPECT_LE(std::abs(b - region.b), 135) << pattern << " cell " << j;
    }
    // The mosaic is made of tiles: nearly every pixel shows a flat tile colour.
    int64_t tilePixels = 0;
    for (int64_t i = 0; i < result.PixelCount(); ++i) tilePixels += tileColors.count(PixelToColor(result.Data()[i]));
    EXPECT_GT(tilePixels, result.PixelCount() * 95 / 100) << pattern;
    if (std::getenv("KEEP")) (void)WritePng(std::string(std::getenv("KEEP")) + pattern + ".png", result);
  }
}

// After a grid run, a run of each shaped pattern leaves arrays that describe its own cells: the
// drawn tiles in the layout's order and a candidate table of its cells that ranks nothing, so that
// the match table reads no entry beyond them (the grid's larger table once made it read past its
// end) and tile substitution finds nothing to substitute.
TEST_F(CircularPipelineTest, EveryPatternLeavesTheDrawnCellsAndNoRanks) {
  UseSource(Bands());
  for (const char* pattern : {"Radio2", "Radio3", "Radio4"}) {
    SCOPED_TRACE(pattern);
    Click("Radio1", true);
    Start();
    ASSERT_TRUE(P().job.mosaicComplete);
    ASSERT_GT(P().plan.candidates.Ranks(), 1);
    ASSERT_TRUE(P().editing.builtWith.has_value());

    Click(pattern, true);
    EXPECT_EQ(ChosenPattern(P()), std::string(pattern) == "Radio2"   ? StartPattern::Circle
                                  : std::string(pattern) == "Radio3" ? StartPattern::Spiral
                                                                     : StartPattern::Hexagons);
    Start();
    ASSERT_TRUE(P().job.mosaicComplete);
    const CellLayout& layout = P().layout;
    const int cells = layout.Count();
    ASSERT_GT(cells, 20);
    EXPECT_EQ(P().plan.candidates.Cells(), cells + 1);
    EXPECT_EQ(P().plan.candidates.Ranks(), 1);
    ASSERT_EQ(P().plan.chosenTile.size(), static_cast<size_t>(cells) + 1);
    for (int j = 1; j <= cells; ++j) EXPECT_EQ(P().plan.chosenTile[j], layout.cells[j].used) << j;
    EXPECT_FALSE(P().editing.builtWith.has_value());  // the grid mosaic is no longer the one shown
    EXPECT_FALSE(SelectCell(P(), 1));

    // One line per drawn cell, rank and distance left empty, the tile the cell was drawn with.
    const std::string csv = MatchTableCsv(P());
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = csv.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(csv.substr(start, end - start));
    ASSERT_EQ(lines.size(), static_cast<size_t>(cells));
    const LayoutCell& last = layout.cells[cells];
    const std::string file = std::filesystem::path(P().library.TilePaths[last.used]).filename().string();
    EXPECT_EQ(lines.back(),
              Format("%d,%d,%d,,%d,,%s", cells, last.column + 1, last.row + 1, last.used, file.c_str()));
  }
}

TEST_F(CircularPipelineTest, AStoppedRunLeavesTheCompleteFlagClearAndTheStretchedSource) {
  UseSource(Bands());
  Click("Radio2", true);
  int calls = 0;
  host.onProcessMessages = [&] {
    if (++calls == 40) ProgressStopClick(P());
  };
  Start();
  host.onProcessMessages = nullptr;
  EXPECT_FALSE(P().job.mosaicComplete);
  EXPECT_TRUE(P().job.runStopped);
  EXPECT_FALSE(P().status.busy);
  // The view keeps the working source stretched to the mosaic area: no tile colour in its corner.
  EXPECT_EQ(tileColors.count(PixelToColor(P().status.resultView.At(0, 0))), 0u);
}

TEST_F(CircularPipelineTest, TransparentPartsOfTheSourceStayFreeButTheCentreDiscIsDrawn) {
  Bitmap32 source = Bands();
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 200; ++x) source.At(x, y).a = 0;  // the left half is clear
  }
  UseSource(source);
  ASSERT_TRUE(P().source.hasTransparency);
  Click("Radio2", true);
  Start();
  ASSERT_TRUE(P().job.mosaicComplete);
  const Bitmap32& result = P().status.resultView;
  for (int j = 1; j <= P().layout.Count(); ++j) {
    const LayoutCell& cell = P().layout.cells[j];
    if (cell.column == 0) continue;  // the centre disc
    EXPECT_GE(cell.x + cell.w / 2.0, result.Width() / 2.0 - 1) << j;
  }
  // The far left stays clear background.
  EXPECT_EQ(result.At(2, result.Height() / 3).a, 0);
}

// With a transparent source a cell whose box centre is clear stays free, but the cells laid out
// before it count as drawn there. Rings of two half cells each: the box centre of a ring's cell lies
// in the ring inside it (ring k of width w at (k + 0.5) w / 2 from the centre), so an opaque dot
// under the first ring's box centres (15 pixels out) and short of the second's (25) lets every ring inside
// the picture be drawn, one after the other; were the earlier cells not counted, only the first
// ring would be.
TEST_F(CircularPipelineTest, CellsLaidOutBeforeCountAsDrawnForTheTransparencyTest) {
  ASSERT_GE(P().library.TileCount, 1);
  CircularRunSettings settings;
  settings.kind = CircularKind::Circle;
  settings.pattern = CircularPattern{.amount = 10, .density = 2, .balance = 8, .angle = 0, .angleMode = true};
  settings.cx = settings.cy = 100;
  settings.sourceW = settings.sourceH = 200;
  settings.lumWindow = 99;
  settings.variety = 1;
  settings.transparency = true;
  const Bitmap32 cellSource = Resized(Bands(), 200, 200, Resampler::Nearest);
  const HexLattice noLattice;
  ProgramFeedback feedback(P());
  const bool running = true;
  for (const int dot : {0, 20}) {
    SCOPED_TRACE("opaque dot of radius " + std::to_string(dot));
    Bitmap32 result(200, 200, Pixel32{0, 0, 0, 0});
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x)
        if ((x - 100) * (x - 100) + (y - 100) * (y - 100) < dot * dot) result.At(x, y).a = 255;
    CellLayout layout;
    CircularRun run{settings, result, cellSource, P().library, noLattice, P().random, feedback, running, layout};
    const CircularOutcome outcome = LayOutCircularPattern(run);
    ASSERT_TRUE(outcome.complete);
    ASSERT_NEAR(outcome.ringWidth, 20.0f, 0.01f);
    std::set<int> rings;
    for (int j = 1; j <= layout.Count(); ++j) rings.insert(layout.cells[j].column);
    // The centre disc (ring 0) is drawn whatever the source's alpha; nothing else without the dot.
    EXPECT_EQ(rings.count(0), 1u);
    if (dot == 0) {
      EXPECT_EQ(layout.Count(), 1);
    } else {
      for (int k = 1; k <= 9; ++k) EXPECT_EQ(rings.count(k), 1u) << "ring " << k;
      EXPECT_EQ(outcome.cells, layout.Count() - 1);
    }
    // Laying out draws nothing.
    EXPECT_EQ(result.At(100, 100).a, dot == 0 ? 0 : 255);
    EXPECT_EQ(result.At(100, 100).r, 0);
  }
}

// The circular path lays the texture over its result whatever TxtBox says (a transparency of 100
// shows none); the rectangular one only when TxtBox is checked.
TEST_F(CircularPipelineTest, CircularRunsLayTheTextureWithoutTxtBoxButTheGridOnlyWithIt) {
  UseSource(Bands());
  P().job.texturePicture = Bitmap32(16, 16, Pixel32{0, 0, 255, 255});
  Click("TxtBox", false);
  auto run = [&](const char* pattern, int transparency) {
    Click(pattern, true);
    Change("TransBar3", transparency);
    P().random.Seed(7);
    Start();
    EXPECT_TRUE(P().job.mosaicComplete) << pattern;
    return P().status.resultView;
  };
  for (const char* pattern : {"Radio2", "Radio3", "Radio4"}) {
    const Bitmap32 clear = run(pattern, 100);
    const Bitmap32 textured = run(pattern, 50);
    ASSERT_EQ(clear.Width(), textured.Width()) << pattern;
    EXPECT_NE(clear, textured) << pattern;
    // Half the texture's full red everywhere, the margins included.
    EXPECT_GE(textured.At(1, 1).r, 127) << pattern;
  }
  EXPECT_EQ(run("Radio1", 100), run("Radio1", 50));
}

TEST_F(CircularPipelineTest, HexagonsUseTheLatticeOfThePreviewAndRebuildOneForAnotherPicture) {
  UseSource(Bands());
  Click("Radio4", true);  // the preview builds the lattice
  const HexLattice built = P().patternTab.lattice;
  ASSERT_FALSE(built.Empty());
  EXPECT_EQ(C().pattern.CircDensityBar.position, 10);
  Start();
  EXPECT_EQ(P().patternTab.lattice.points, built.points);
  // A crop view picture of another size: the lattice is built for it before it is read.
  P().window.crop.picture = Bitmap32(200, 600, Pixel32{1, 1, 1, 255});
  Start();
  EXPECT_EQ(P().patternTab.lattice.viewW, 200);
  EXPECT_EQ(P().patternTab.lattice.viewH, 600);
}

}  // namespace
}  // namespace tessarik
