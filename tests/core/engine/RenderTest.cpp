#include "engine/Render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/Random.h"
#include "engine/TileSource.h"
#include "job/Progress.h"
#include "imaging/Functions32.h"
#include "imaging/MaskPictures.h"
#include "imaging/PictureIO.h"
#include "support/ProgramFixture.h"
#include "job/MaskHandlers.h"
#include "job/ProgramRun.h"
#include "job/BuildPipeline.h"

namespace tessarik::testing {
namespace {

constexpr Pixel32 kGrey{100, 100, 100, 255};
constexpr Pixel32 kRed{0, 0, 255, 255};
constexpr Pixel32 kBlue{255, 0, 0, 255};
constexpr Pixel32 kBlack{0, 0, 0, 255};
constexpr Pixel32 kWhitePixel{255, 255, 255, 255};

std::string Describe(Pixel32 p) {
  return "(b" + std::to_string(p.b) + " g" + std::to_string(p.g) + " r" + std::to_string(p.r) + " a" +
         std::to_string(p.a) + ")";
}

class RenderTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    P().random.Seed(11);
  }

  GridQuantities& Grid() { return P().settings.grid; }
  JobState& Job() { return P().job; }
  int Offset() const { return 2 * program->settings.grid.margin + program->settings.grid.jitter; }

  // cols × rows square cells of `cell` pixels side by side on a grey result, every cell without a
  // tile, the cell order 1..cells and the progress window open (the running flag set).
  void MakeGrid(int cols, int rows, int cell, int margin) {
    GridQuantities& g = Grid();
    g.cols = cols;
    g.rows = rows;
    g.cellW = g.cellH = cell;
    g.margin = margin;
    g.jitter = 0;
    g.mosW = cols * cell;
    g.mosH = rows * cell;
    g.resultW = g.mosW + 4 * margin;
    g.resultH = g.mosH + 4 * margin;
    g.shadowDepth = 0;
    g.shadowSize = 0;
    g.threshold = 200;
    P().settings.cellAspect = 1.0f;
    const int n = cols * rows;
    P().layout.LayOutGrid(cols, rows, cell, cell);
    P().layout.colors.assign(n + 1, Hsl{0, 0, 0});
    for (int j = 1; j <= n; ++j) {
      LayoutCell& at = P().layout.cells[j];
      at.x = at.column * cell;
      at.y = at.row * cell;
      at.used = 1;
      P().layout.colors[j] = Hsl{static_cast<float>(j % 7) / 7.0f, 0.8f, 0.3f + 0.05f * static_cast<float>(j % 5)};
    }
    Job().result.SetSize(g.resultW, g.resultH, kGrey);
    P().plan.chosenTile.assign(n + 1, 0);
    P().plan.cellOrder.assign(n + 1, 0);
    P().plan.drawnMarks.assign(n + 1, 0);
    for (int i = 1; i <= n; ++i) P().plan.cellOrder[i] = i;
    Job().tilePicture = nullptr;
    ProgressOpen(P(), "T233", n);
  }

  // Render position i (from 1) draws tile tiles[i - 1] in cell i.
  void Choose(const std::vector<int>& tiles) {
    for (size_t i = 0; i < tiles.size(); ++i) P().plan.chosenTile[i + 1] = tiles[i];
  }

  // Tile t of the library is files[t - 1]; the files need not exist.
  void SetLibrary(const std::vector<std::filesystem::path>& files) {
    TileLibrary& library = P().library;
    const int n = static_cast<int>(files.size());
    library.SizeArrays(n);
    library.TilePaths.assign(n + 1, "");
    for (int t = 1; t <= n; ++t) library.TilePaths[t] = files[t - 1].string();
  }

  std::filesystem::path WriteFlatBmp(const std::string& name, Pixel32 colour, int w, int h) {
    const std::filesystem::path file = tiles / name;
    EXPECT_TRUE(WriteBmp(file, Bitmap32(w, h, colour), 96).ok());
    return file;
  }

  std::pair<int, int> CellOrigin(int j) const {
    const LayoutCell& c = program->layout.cells[j];
    return {c.x + Offset(), c.y + Offset()};
  }

  // Every pixel of cell j's square in the result is `colour`.
  bool CellIs(int j, Pixel32 colour) const {
    const auto [x0, y0] = CellOrigin(j);
    const GridQuantities& g = program->settings.grid;
    for (int y = y0; y < y0 + g.cellH; ++y)
      for (int x = x0; x < x0 + g.cellW; ++x)
        if (!(program->job.result.At(x, y) == colour)) return false;
    return true;
  }

  Pixel32 CellColour(int j) const { return HslToPixel(program->layout.colors[j]); }

  std::vector<std::string> UnreadableLines() const {
    std::vector<std::string> lines;
    for (const std::string& line : program->job.runLog)
      if (line.find("not readable") != std::string::npos) lines.push_back(line);
    return lines;
  }

  void SelectMask(const std::vector<std::string>& items, int index) {
    C().masks.MskCombo.SetItems(items);
    C().masks.MskCombo.SetItemIndex(index);
  }

  TempDir tiles;
};

// ---- Which tiles are drawn, and from where -------------------------------------------------------

TEST_F(RenderTest, FlatColorizingDrawsCellColoursWithoutReadingFiles) {
  struct Case {
    bool colBox;
    int colzBar;
    bool lumBox;
    bool blank;
  };
  const Case cases[] = {
      {true, 20, false, true},    // full strength, lightness not kept: flat squares, no file read
      {true, 19, false, false},   // weight 13: the tile still shows through
      {true, 20, true, false},    // lightness is kept from the tile
      {false, 20, false, false},  // colorizing off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("ColBox " + std::to_string(c.colBox) + " ColzBar " + std::to_string(c.colzBar) + " LumBox " +
                 std::to_string(c.lumBox));
    MakeGrid(3, 2, 6, 2);
    Job().runLog.clear();
    C().color.ColBox.checked = c.colBox;
    C().color.ColzBar.SetPosition(c.colzBar);
    C().color.LumBox.checked = c.lumBox;
    ReadShadeGauges(P());
    Grid().margin = 2;  // the grid above was laid with this margin
    SetLibrary({tiles / "gone1.jpg", tiles / "gone2.jpg"});
    Choose({1, 1, 1, 2, 2, 2});
    MaskChange(P());  // no mask file: the blank-tile flag is still worked out
    EXPECT_EQ(Job().blankTile, c.blank);
    EXPECT_EQ(BlankTileWanted(P()), c.blank);

    const RenderStats stats = RenderTiles(ProgramRun(P()).Engine(), RenderOptions{});
    EXPECT_EQ(Job().tileLoads, 2);
    if (c.blank) {
      EXPECT_EQ(stats.prefetched + stats.readDirectly, 0);
      EXPECT_TRUE(UnreadableLines().empty());
      for (int j = 1; j <= 6; ++j) EXPECT_TRUE(CellIs(j, CellColour(j))) << "cell " << j;
    } else {
      EXPECT_EQ(stats.prefetched + stats.readDirectly, 2);
      EXPECT_EQ(UnreadableLines().size(), 2u);
    }
  }
}

// Drawing chosen cells again into another picture: a picture standing for the part of the result at
// (left, top) gets exactly the pixels the whole render gave that cell, and the result is not touched.
TEST_F(RenderTest, RenderCellsDrawsChosenCellsIntoAPartOfTheResult) {
  MakeGrid(3, 2, 6, 2);
  C().color.ColBox.checked = true;  // flat colorizing: every tile is its cell's colour
  C().color.ColzBar.SetPosition(20);
  C().color.LumBox.checked = false;
  ReadShadeGauges(P());
  Grid().margin = 2;
  SetLibrary({tiles / "gone1.jpg", tiles / "gone2.jpg"});
  Choose({1, 1, 1, 2, 2, 2});
  MaskChange(P());
  const Bitmap32 before = Job().result;
  RenderTiles(ProgramRun(P()).Engine(), RenderOptions{});
  const Bitmap32 whole = Job().result;

  const GridQuantities& g = Grid();
  const int offset = 2 * g.margin + g.jitter;
  const LayoutCell& cell = P().layout.cells[4];
  const int left = cell.x + offset - g.margin, top = cell.y + offset - g.margin;
  const int w = g.cellW + 2 * g.margin, h = g.cellH + 2 * g.margin;
  Bitmap32 part = CropRect(before, left, top, w, h);
  Job().result = before;
  ProgramRun run(P());
  const RenderStats stats = RenderCells(run.Engine(), {4}, RenderTarget{part, left, top});
  EXPECT_EQ(stats.tilesPrepared, 1);
  // The cell's own box; its margin holds the neighbours' tiles in the whole render.
  for (int y = g.margin; y < g.margin + g.cellH; ++y) {
    for (int x = g.margin; x < g.margin + g.cellW; ++x) {
      ASSERT_EQ(part.At(x, y), whole.At(left + x, top + y)) << x << ", " << y;
    }
  }
  EXPECT_NE(part.At(g.margin, g.margin), before.At(left + g.margin, top + g.margin));  // it was drawn
  // The result itself was not drawn on.
  for (int64_t i = 0; i < before.PixelCount(); ++i) ASSERT_EQ(Job().result.Data()[i], before.Data()[i]);
}

TEST_F(RenderTest, UnreadableTileFileDrawsThePreviousTileAndIsLoggedOnce) {
  for (const bool prefetch : {false, true}) {
    SCOPED_TRACE(prefetch ? "prefetch" : "sequential");
    MakeGrid(4, 2, 6, 2);
    Job().runLog.clear();
    const std::filesystem::path red = WriteFlatBmp("red.bmp", kRed, 12, 12);
    const std::filesystem::path missing = tiles / "missing.jpg";
    const std::filesystem::path blue = WriteFlatBmp("blue.bmp", kBlue, 12, 12);
    const std::filesystem::path garbage = tiles / "garbage.jpg";
    WriteFileBytes(garbage, "this is not a picture at all");
    SetLibrary({red, missing, blue, garbage});
    Choose({1, 1, 2, 2, 3, 4, 4, 0});

    const RenderStats stats = RenderTiles(ProgramRun(P()).Engine(), RenderOptions{prefetch, 2, 2, {}});
    const Pixel32 expected[] = {kRed, kRed, kRed, kRed, kBlue, kBlue, kBlue, kGrey};
    for (int j = 1; j <= 8; ++j) EXPECT_TRUE(CellIs(j, expected[j - 1])) << "cell " << j;
    EXPECT_EQ(Job().tileLoads, 4);
    EXPECT_EQ(stats.prefetched > 0, prefetch);

    const std::vector<std::string> lines = UnreadableLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(missing.string()), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(garbage.string()), std::string::npos) << lines[1];
  }
}

TEST_F(RenderTest, TilesAreCutFromTheTileSheet) {
  // A working source of 3 × 2 squares of s = 8 pixels, each its own colour; the cells are 8 pixels
  // too, so cropping and resizing keep every square as it is.
  const int s = 8;
  MakeGrid(6, 1, s, 1);
  C().special.MosBar.SetPosition(s);
  auto squareColour = [](int column, int row) { return Pixel32{uint8_t(40 * column), uint8_t(90 * row), 200, 255}; };
  Job().workingSource.SetSize(3 * s, 2 * s);
  for (int y = 0; y < 2 * s; ++y)
    for (int x = 0; x < 3 * s; ++x) Job().workingSource.At(x, y) = squareColour(x / s, y / s);
  C().special.MosaCkBox.checked = true;
  Job().libraryReload = true;  // the library arrays hold the sheet's tiles
  SetLibrary(std::vector<std::filesystem::path>(6, tiles / "not-read.jpg"));
  Choose({1, 2, 3, 4, 5, 6});
  const RenderStats stats = RenderTiles(ProgramRun(P()).Engine(), RenderOptions{});
  EXPECT_EQ(stats.prefetched + stats.readDirectly, 0);
  // Tile t lies in sheet column (t - 1) div 2, sheet row (t - 1) mod 2.
  for (int t = 1; t <= 6; ++t) EXPECT_TRUE(CellIs(t, squareColour((t - 1) / 2, (t - 1) % 2))) << "tile " << t;
}

TEST_F(RenderTest, SingleCellPictureServesEveryTile) {
  MakeGrid(2, 2, 4, 1);
  C().special.SingleBox.checked = true;
  Job().singleCell = Bitmap24(4, 4, Pixel24{10, 20, 30});
  SetLibrary({tiles / "a.jpg", tiles / "b.jpg"});
  Choose({1, 1, 2, 2});
  const RenderStats stats = RenderTiles(ProgramRun(P()).Engine(), RenderOptions{});
  EXPECT_EQ(stats.prefetched + stats.readDirectly, 0);
  EXPECT_EQ(Job().tileLoads, 2);
  for (int j = 1; j <= 4; ++j) EXPECT_TRUE(CellIs(j, Pixel32{10, 20, 30, 255})) << "cell " << j;
}

// ---- Which cells are skipped ----------------------------------------------------------------------

TEST_F(RenderTest, TransparentSourceSkipsCellsOutsideOrTransparentAtTheCentre) {
  // Cells of 9 pixels: the centre lies at +4.5, halfway between pixels 4 and 5.
  struct Case {
    const char* name;
    bool hasTransparency;
    int transparentFromX;  // result pixels of cell 1 at and right of this x (within the cell) get alpha 0
    int moveCellX;         // added to cell 1's x
    bool drawn;
  };
  const Case cases[] = {
      {"opaque centre", true, 9, 0, true},
      {"centre transparent", true, 0, 0, false},
      {"only the pixel after the centre transparent", true, 5, 0, true},   // sampled half opaque
      {"the two pixels around the centre transparent", true, 4, 0, false},
      {"transparent centre, source without transparency", false, 0, 0, true},
      {"quarter point past the mosaic's right edge", true, 9, 7, false},   // 7 + 2.25 > 9
      {"quarter point on the mosaic's right edge", true, 9, 6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeGrid(1, 1, 9, 0);
    P().source.hasTransparency = c.hasTransparency;
    // Make the result wider than the mosaic area so that a moved cell still fits in it.
    Job().result.SetSize(30, 9, kGrey);
    for (int y = 0; y < 9; ++y)
      for (int x = c.transparentFromX; x < 9; ++x) Job().result.At(x, y).a = 0;
    P().layout.cells[1].x += c.moveCellX;
    SetLibrary({WriteFlatBmp("red.bmp", kRed, 9, 9)});
    Choose({1});
    RenderTiles(ProgramRun(P()).Engine(), RenderOptions{});
    const bool drawn = c.drawn;
    EXPECT_EQ(P().plan.drawnMarks[1], drawn ? 1 : 0);
    EXPECT_EQ(Job().tileLoads, drawn ? 1 : 0);
    EXPECT_EQ(Job().result.At(c.moveCellX + 1, 1) == kRed, drawn);
  }
}

TEST_F(RenderTest, SourceMaskKeepsCellsAtOrBelowTheThresholdFree) {
  // One mask pixel per cell: the grid is the mask itself.
  const int values[] = {0, 1, 100, 101, 255};
  struct Case {
    int threshold;
    bool filled[5];
  };
  const Case cases[] = {{0, {false, true, true, true, true}}, {100, {false, false, false, true, true}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("threshold " + std::to_string(c.threshold));
    MakeGrid(5, 1, 4, 0);
    Grid().threshold = c.threshold;
    C().special.SourceBox.checked = true;
    P().source.sourceMask.SetSize(5, 1);
    for (int x = 0; x < 5; ++x) {
      const auto v = static_cast<uint8_t>(values[x]);
      P().source.sourceMask.At(x, 0) = Pixel32{v, v, v, 255};
    }
    SetLibrary({WriteFlatBmp("red.bmp", kRed, 4, 4)});
    Choose({1, 1, 1, 1, 1});
    PrepareEffects(ProgramRun(P()).Engine());
    ASSERT_EQ(Job().sourceMaskGrid.Width(), 5);
    ASSERT_EQ(Job().sourceMaskGrid.Height(), 1);
    RenderTiles(ProgramRun(P()).Engine(), RenderOptions{});
    for (int j = 1; j <= 5; ++j) {
      EXPECT_EQ(CellIs(j, kRed), c.filled[j - 1]) << "cell " << j << " mask " << values[j - 1];
      EXPECT_EQ(P().plan.drawnMarks[j], 1) << "cell " << j;  // the mark comes before the mask test
    }
  }
  // Without SourceBox the same mask keeps nothing free.
  MakeGrid(5, 1, 4, 0);
  C().special.SourceBox.checked = false;
  Choose({1, 1, 1, 1, 1});
  PrepareEffects(ProgramRun(P()).Engine());
  RenderTiles(ProgramRun(P()).Engine(), RenderOptions{});
  for (int j = 1; j <= 5; ++j) EXPECT_TRUE(CellIs(j, kRed)) << "cell " << j;
}

TEST_F(RenderTest, StoppingKeepsTheTilesDrawnSoFar) {
  MakeGrid(3, 1, 4, 1);
  SetLibrary({WriteFlatBmp("red.bmp", kRed, 4, 4)});
  Choose({1, 1, 1});
  host.onProcessMessages = [&] { ProgressStopClick(P()); };
  RenderTiles(ProgramRun(P()).Engine(), RenderOptions{});
  EXPECT_TRUE(CellIs(1, kRed));
  EXPECT_TRUE(CellIs(2, kGrey));
  EXPECT_TRUE(CellIs(3, kGrey));
  EXPECT_EQ(P().plan.drawnMarks, (std::vector<int>{0, 1, 0, 0}));
}

TEST_F(RenderTest, BackgroundColourReplacesTheSourceButKeepsItsTransparency) {
  MakeGrid(2, 1, 4, 1);
  C().color.BackgroundBox.checked = true;
  P().settings.backgroundColor = MakeColor(10, 20, 30);
  Job().result.At(3, 3).a = 0;
  RenderTiles(ProgramRun(P()).Engine(), RenderOptions{});
  EXPECT_EQ(Job().result.At(0, 0), (Pixel32{30, 20, 10, 255}));
  EXPECT_EQ(Job().result.At(3, 3), (Pixel32{30, 20, 10, 0}));
}

// ---- Composing one tile -----------------------------------------------------------------------------

TEST_F(RenderTest, CellWithinMarginOfTheResultEdgeIsNotDrawn) {
  // A 6-pixel cell with a margin of 3 on a 20 × 20 result: the canvas must fit inside.
  struct Case {
    int x, y;
    bool drawn;
  };
  const Case cases[] = {{3, 3, true},   {2, 3, false}, {3, 2, false},  {11, 11, true},
                        {12, 11, false}, {11, 12, false}, {-1, 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    MakeGrid(1, 1, 6, 3);
    Bitmap32 result(20, 20, kGrey);
    const Bitmap32 tile = Bitmap32(6, 6, kRed);
    DrawTile(ProgramRun(P()).Engine(), result, c.x, c.y, 1, tile);
    const bool changed = !(result == Bitmap32(20, 20, kGrey));
    EXPECT_EQ(changed, c.drawn);
    if (c.drawn) {
      EXPECT_EQ(result.At(c.x, c.y), kRed);
    }
  }
}

TEST_F(RenderTest, ShadowOffsetIsTwiceAPositiveDepthAndHalfANegativeOne) {
  // A 5 × 5 white shadow picture with one black pixel at (2, 2): it lands on canvas (d + 2, d + 2).
  struct Case {
    int depth, offset;
  };
  const Case cases[] = {{-4, -2}, {4, 8}, {-3, -2}, {-1, 0}, {0, 0}, {3, 6}};
  const int margin = 12, cell = 4, x = 2 * margin, y = 2 * margin;
  for (const Case& c : cases) {
    SCOPED_TRACE("depth " + std::to_string(c.depth));
    MakeGrid(1, 1, cell, margin);
    Grid().shadowDepth = c.depth;
    C().masks.ShadBox.checked = true;
    Job().shadowPicture = Bitmap32(5, 5, kWhitePixel);
    Job().shadowPicture.At(2, 2) = kBlack;
    const Bitmap32 tile = Bitmap32(cell, cell, kRed);
    Bitmap32 result(x + cell + margin, y + cell + margin, Pixel32{200, 200, 200, 255});
    DrawTile(ProgramRun(P()).Engine(), result, x, y, 1, tile);
    // Everything the shadow does not darken is multiplied by white: 200 -> 199.
    int dark = 0;
    for (int py = y - margin; py < y + cell + margin; ++py) {
      for (int px = x - margin; px < x + cell + margin; ++px) {
        const bool inTile = px >= x && px < x + cell && py >= y && py < y + cell;
        if (inTile) continue;
        const Pixel32 p = result.At(px, py);
        if (p.g == 0) {
          ++dark;
          EXPECT_EQ(px - (x - margin), c.offset + 2);
          EXPECT_EQ(py - (y - margin), c.offset + 2);
        } else {
          EXPECT_EQ(p.g, 199) << px << ", " << py;
        }
      }
    }
    EXPECT_EQ(dark, 1);
  }
}

TEST_F(RenderTest, AlternateTurnsShadowsOfEvenCellsOnly) {
  // A 4 × 4 shadow with one black pixel at (1, 0): a quarter turn clockwise takes it to (3, 1), a
  // half turn to (2, 3). The shadow lies at the canvas's corner, inside the margin.
  struct Case {
    bool altBox, quarter;
    int cell;
    int darkX, darkY;
  };
  const Case cases[] = {
      {false, true, 2, 1, 0}, {true, true, 1, 1, 0}, {true, true, 2, 3, 1},
      {true, true, 3, 1, 0},  {true, true, 4, 3, 1}, {true, false, 2, 2, 3}, {true, false, 5, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("AltBox " + std::to_string(c.altBox) + (c.quarter ? " 1/4" : " 1/2") + " cell " +
                 std::to_string(c.cell));
    MakeGrid(5, 1, 4, 6);
    C().masks.ShadBox.checked = true;
    C().masks.AltBox.checked = c.altBox;
    C().masks.QuartBox.checked = c.quarter;
    C().masks.HalfBox.checked = !c.quarter;
    Job().shadowPicture = Bitmap32(4, 4, kWhitePixel);
    Job().shadowPicture.At(1, 0) = kBlack;
    const Bitmap32 tile = Bitmap32(4, 4, kRed);
    Bitmap32 result(20, 20, kWhitePixel);
    DrawTile(ProgramRun(P()).Engine(), result, 6, 6, c.cell, tile);
    for (int py = 0; py < 4; ++py)
      for (int px = 0; px < 4; ++px)
        EXPECT_EQ(result.At(px, py).g == 0, px == c.darkX && py == c.darkY) << px << ", " << py;
  }
}

TEST_F(RenderTest, GridFrameIsOnePixelOnTheCellsEdges) {
  MakeGrid(1, 1, 5, 2);
  C().color.GridBox.checked = true;
  P().settings.gridColor = MakeColor(0, 255, 0);
  const Pixel32 green{0, 255, 0, 255};
  const Bitmap32 tile = Bitmap32(5, 5, kRed);
  Bitmap32 result(13, 13, kGrey);
  const int x = 4, y = 4;
  DrawTile(ProgramRun(P()).Engine(), result, x, y, 1, tile);
  for (int py = y - 2; py < y + 7; ++py) {
    for (int px = x - 2; px < x + 7; ++px) {
      const bool inCell = px >= x && px < x + 5 && py >= y && py < y + 5;
      const bool onEdge = inCell && (px == x || px == x + 4 || py == y || py == y + 4);
      const Pixel32 expected = !inCell ? kGrey : onEdge ? green : kRed;
      EXPECT_EQ(result.At(px, py), expected) << px << ", " << py << " " << Describe(result.At(px, py));
    }
  }
}

TEST_F(RenderTest, TheVariantOfEachTileIsTheCacheEntryOfTwoDraws) {
  MakeGrid(1, 1, 8, 2);
  C().masks.MaskBox.checked = true;
  C().masks.RotMaskBox.checked = true;
  Bitmap32 mask(8, 8, kWhitePixel);
  for (int y = 2; y < 6; ++y)
    for (int x = 1; x < 4; ++x) mask.At(x, y) = kBlack;
  Job().maskPicture = mask;
  PrepareEffects(ProgramRun(P()).Engine());
  P().random.Seed(5);
  RandomGenerator twin;
  twin.Seed(5);
  const int a = twin(25);
  const int b = twin(25);
  const Bitmap32 tile = Bitmap32(8, 8, kRed);
  Bitmap32 result(20, 20, kGrey);
  DrawTile(ProgramRun(P()).Engine(), result, 4, 4, 1, tile);
  EXPECT_EQ(Job().maskPicture, Job().maskVariants[a][b]);
  EXPECT_NE(Job().maskVariants[a][b], Job().maskVariants[a][(b + 12) % 25]);  // the draw matters
}

// ---- Masks and overlays ------------------------------------------------------------------------------

TEST_F(RenderTest, MaskChangeSplitsMaskAndOverlayFiles) {
  MakeGrid(1, 1, 8, 0);
  // Left half: alpha 0 (the colour, whatever it is, flattens to white); right half opaque.
  Bitmap32 framed(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) framed.At(x, y) = x < 8 ? Pixel32{9, 9, 9, 0} : Pixel32{40, 60, 200, 255};
  ASSERT_TRUE(WritePng(folders.masks / "o32_Frame.png", framed).ok());
  ASSERT_TRUE(WritePng(folders.masks / "O32_Capital.png", framed).ok());
  Bitmap32 half(16, 16, kWhitePixel);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) half.At(x, y) = kBlack;
  ASSERT_TRUE(WriteBmp(folders.masks / "a_Half.bmp", half, 96).ok());

  const Pixel32 clearWhite{255, 255, 255, 0};
  const Pixel32 right{40, 60, 200, 255};
  struct Case {
    const char* name;
    bool overlay;
    Pixel32 maskLeft, maskRight, overlayLeft, overlayRight;
  };
  const Case cases[] = {
      {"a_Half", false, kBlack, kWhitePixel, clearWhite, clearWhite},
      {"o32_Frame", true, kBlack, kWhitePixel, clearWhite, right},  // the mask is the alpha as grey
      {"O32_Capital", false, clearWhite, right, clearWhite, clearWhite},  // a capital O is a mask
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SelectMask({"b_First", "b_Second", "b_Third", c.name}, 3);
    MaskChange(P());
    EXPECT_EQ(Job().currentMask, 4);
    EXPECT_EQ(Job().overlayFlag, c.overlay);
    ASSERT_EQ(Job().maskPicture.Width(), 8);
    ASSERT_EQ(Job().overlayPicture.Height(), 8);
    EXPECT_EQ(Job().maskPicture.At(0, 3), c.maskLeft) << Describe(Job().maskPicture.At(0, 3));
    EXPECT_EQ(Job().maskPicture.At(7, 3), c.maskRight) << Describe(Job().maskPicture.At(7, 3));
    EXPECT_EQ(Job().overlayPicture.At(0, 3), c.overlayLeft) << Describe(Job().overlayPicture.At(0, 3));
    EXPECT_EQ(Job().overlayPicture.At(7, 3), c.overlayRight) << Describe(Job().overlayPicture.At(7, 3));
  }

  // A file that has gone leaves both pictures as they were.
  const Bitmap32 mask = Job().maskPicture, overlay = Job().overlayPicture;
  SelectMask({"a_Gone"}, 0);
  MaskChange(P());
  EXPECT_EQ(Job().maskPicture, mask);
  EXPECT_EQ(Job().overlayPicture, overlay);
  EXPECT_EQ(Job().currentMask, 1);
}

TEST_F(RenderTest, MaskFileOfAComboEntry) {
  WriteFileBytes(folders.masks / "o32_Dup.png", "x");
  WriteFileBytes(folders.masks / "o32_Dup.bmp", "x");
  WriteFileBytes(folders.masks / "a_One.jpg", "x");
  struct Case {
    std::vector<std::string> items;
    int index;
    std::string file;  // empty: none
  };
  const Case cases[] = {
      {{"a_One", "o32_Dup", "o32_Dup"}, 0, "a_One.jpg"},
      {{"a_One", "o32_Dup", "o32_Dup"}, 1, "o32_Dup.bmp"},  // the sorted list has .bmp first
      {{"a_One", "o32_Dup", "o32_Dup"}, 2, "o32_Dup.png"},
      {{"a_One"}, -1, ""},
      {{"b_Nothing"}, 0, ""},
  };
  for (const Case& c : cases) {
    SelectMask(c.items, c.index);
    const std::filesystem::path found = CurrentMaskFile(P());
    EXPECT_EQ(found.empty() ? std::string() : found.filename().string(), c.file) << c.index;
  }
}

TEST_F(RenderTest, MaskedCompositeThroughAGeneratedMaskTurnsWithEvenCells) {
  Bitmap32 half(16, 16, kWhitePixel);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) half.At(x, y) = kBlack;
  ASSERT_TRUE(WriteBmp(folders.masks / "a_Half.bmp", half, 96).ok());
  struct Case {
    bool altBox;
    int cell;
    bool tileOnTheLeft;
  };
  const Case cases[] = {{false, 1, true}, {false, 2, true}, {true, 1, true}, {true, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("AltBox " + std::to_string(c.altBox) + " cell " + std::to_string(c.cell));
    MakeGrid(2, 1, 8, 1);
    C().masks.MaskBox.checked = true;
    C().masks.AltBox.checked = c.altBox;
    C().masks.HalfBox.checked = true;
    C().masks.QuartBox.checked = false;
    SelectMask({"a_Half"}, 0);
    MaskChange(P());
    const Bitmap32 tile = Bitmap32(8, 8, kRed);
    DrawTile(ProgramRun(P()).Engine(), Job().result, CellOrigin(c.cell).first, CellOrigin(c.cell).second, c.cell, tile);
    const auto [x0, y0] = CellOrigin(c.cell);
    for (int x = 0; x < 8; ++x) {
      const bool tileShows = (x < 4) == c.tileOnTheLeft;
      EXPECT_EQ(Job().result.At(x0 + x, y0 + 5), tileShows ? kRed : kGrey) << x;
    }
    // The mask picture itself is not left turned.
    EXPECT_EQ(Job().maskPicture.At(0, 0), kBlack);
  }
}

// ---- Coverage -----------------------------------------------------------------------------------------

TEST_F(RenderTest, LibraryCoverageLine) {
  struct Case {
    int tileCount, loads;
    std::string line;
  };
  const Case cases[] = {
      {8, 2, "T52: 25.0%"}, {3, 1, "T52: 33.3%"}, {40, 2, "T52:  5.0%"}, {4, 6, "T52: 150.0%"}, {0, 0, "T52: -"},
  };
  for (const Case& c : cases) {
    P().library.SizeArrays(c.tileCount);
    Job().tileLoads = c.loads;
    Job().runLog.clear();
    ShowLibraryCoverage(P());
    EXPECT_EQ(C().info.Label17.caption, c.line);
    EXPECT_EQ(Job().runLog, std::vector<std::string>{c.line});
  }
}

TEST_F(RenderTest, RandomPlacementCountsEveryNewRunOfATile) {
  for (const bool randomOrder : {false, true}) {
    SCOPED_TRACE(randomOrder ? "random placement" : "tile order");
    MakeGrid(4, 2, 4, 1);
    SetLibrary({WriteFlatBmp("red.bmp", kRed, 4, 4), WriteFlatBmp("blue.bmp", kBlue, 4, 4)});
    Choose({1, 1, 1, 1, 2, 2, 2, 2});
    C().pattern.RandSeqBox.checked = randomOrder;
    PrepareEffects(ProgramRun(P()).Engine());
    RenderTiles(ProgramRun(P()).Engine(), RenderOptions{});
    int runs = 2;
    if (randomOrder) {
      std::vector<int> sequence = Job().placementSequence;
      ASSERT_EQ(sequence.size(), 9u);
      std::vector<int> sorted(sequence.begin() + 1, sequence.end());
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
      runs = 0;
      for (int p = 1; p <= 8; ++p)
        if (p == 1 || P().plan.chosenTile[sequence[p]] != P().plan.chosenTile[sequence[p - 1]]) ++runs;
      ASSERT_GT(runs, 2);  // this seed interleaves the two tiles
    }
    EXPECT_EQ(Job().tileLoads, runs);
    for (int j = 1; j <= 8; ++j) EXPECT_TRUE(CellIs(j, j <= 4 ? kRed : kBlue)) << "cell " << j;
    ShowLibraryCoverage(P());
    EXPECT_EQ(C().info.Label17.caption, "T52: " + std::to_string(runs * 50) + ".0%");
  }
}

TEST_F(RenderTest, EachTileIsDecodedOnceHoweverManyCellsShowIt) {
  // Two tiles over 16 cells in random placement: the tile changes many times along the loop (the
  // tile loads and the coverage line count every change, as they always have), but each file is
  // decoded once and the other showings come from the tile source. Drawing cells again after the
  // run decodes nothing more.
  for (const bool prefetch : {false, true}) {
    SCOPED_TRACE(prefetch ? "prefetch" : "sequential");
    MakeGrid(8, 2, 4, 1);
    SetLibrary({WriteFlatBmp("red.bmp", kRed, 4, 4), WriteFlatBmp("blue.bmp", kBlue, 4, 4)});
    Choose({1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2});
    C().pattern.RandSeqBox.checked = true;
    P().random.Seed(5);
    PrepareEffects(ProgramRun(P()).Engine());
    const RenderStats stats = RenderTiles(ProgramRun(P()).Engine(), RenderOptions{prefetch, 4, 2, {}});
    ASSERT_GT(Job().tileLoads, 4);  // this seed interleaves the two tiles
    EXPECT_EQ(stats.tilesPrepared, Job().tileLoads);
    EXPECT_EQ(stats.prefetched + stats.readDirectly, 2);
    EXPECT_EQ(stats.fromCache, Job().tileLoads - 2);
    EXPECT_EQ(stats.prefetched > 0, prefetch);
    for (int j = 1; j <= 16; ++j) EXPECT_TRUE(CellIs(j, j <= 8 ? kRed : kBlue)) << "cell " << j;

    const RenderStats again = RenderCells(ProgramRun(P()).Engine(), {1, 9, 2, 10}, RenderTarget{Job().result, 0, 0});
    EXPECT_EQ(again.tilesPrepared, 4);
    EXPECT_EQ(again.prefetched + again.readDirectly, 0);
    EXPECT_EQ(again.fromCache, 4);
  }
}

// ---- Reading ahead ------------------------------------------------------------------------------------

TEST_F(RenderTest, ReadingAheadGivesThePictureOfTheSequentialPath) {
  // A library of JPEG tiles (read at a reduced DCT scale), one of them missing; runs of equal tiles
  // in a shuffled cell order, cells without a tile, shadows, colorizing and variants. Cells of 16
  // pixels lie 7 pixels apart, over a band where the source is transparent: a cell whose centre is
  // transparent when the loop starts may be covered by a neighbour drawn before it and then be drawn
  // after all, so the loop needs reads the plan made without it.
  std::vector<std::filesystem::path> files;
  std::mt19937 rng(3);
  for (int t = 1; t <= 12; ++t) {
    Bitmap32 picture(80, 60);
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 80; ++x)
        picture.At(x, y) = Pixel32{uint8_t(t * 20), uint8_t(x * 3), uint8_t(y * 4 + t), 255};
    files.push_back(tiles / ("tile" + std::to_string(t) + ".jpg"));
    if (t == 5) continue;  // never written
    ASSERT_TRUE(WriteJpeg(files.back(), picture, 90, 96).ok());
  }
  const int cols = 10, rows = 8, n = cols * rows, cell = 16, step = 7, margin = 3;
  std::vector<int> chosen;
  for (int t = 0; static_cast<int>(chosen.size()) < n; ++t) {
    const int length = 1 + static_cast<int>(rng() % 5);
    for (int k = 0; k < length && static_cast<int>(chosen.size()) < n; ++k) chosen.push_back(t % 13);
  }
  std::sort(chosen.begin(), chosen.end());
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i + 1;
  std::shuffle(order.begin(), order.end(), rng);

  // Reading threads: 0 reads on the calling thread; with several, reads finish out of order.
  const int readThreads[] = {0, 1, 3};
  for (const bool randomOrder : {false, true}) {
    SCOPED_TRACE(randomOrder ? "random placement" : "tile order");
    // The tile picture at every pending-events call (one comes just before each tile is drawn):
    // tiles drawn over later are compared too.
    std::vector<Bitmap32> drawn[3];
    Bitmap32 pictures[3];
    std::vector<std::string> logs[3];
    int loads[3] = {0, 0, 0};
    for (int run = 0; run < 3; ++run) {
      const bool prefetch = readThreads[run] > 0;
      MakeGrid(cols, rows, cell, margin);
      GridQuantities& g = Grid();
      for (int j = 1; j <= n; ++j) {
        LayoutCell& at = P().layout.cells[j];
        at.x = at.column * step;
        at.y = at.row * step;
        at.used = 1;
      }
      g.mosW = (cols - 1) * step + cell;
      g.mosH = (rows - 1) * step + cell;
      Job().result.SetSize(g.mosW + 4 * margin, g.mosH + 4 * margin, kGrey);
      P().source.hasTransparency = true;
      for (int y = 0; y < Job().result.Height(); ++y)
        for (int x = 30; x < 50; ++x) Job().result.At(x, y).a = 0;
      SetLibrary(files);
      Choose(chosen);
      for (int i = 1; i <= n; ++i) P().plan.cellOrder[i] = order[i - 1];
      C().pattern.RandSeqBox.checked = randomOrder;
      C().color.ColBox.checked = true;
      C().color.LumBox.checked = false;
      g.colorizeWeight = 128;
      C().masks.ShadBox.checked = true;
      C().masks.ResMaskBox.checked = true;
      g.shadowSize = 1;
      g.shadowDepth = 1;
      Job().runLog.clear();
      P().random.Seed(77);
      PrepareEffects(ProgramRun(P()).Engine());
      host.onProcessMessages = [&] { drawn[run].push_back(Job().tilePicture ? *Job().tilePicture : Bitmap32()); };
      const RenderStats stats = RenderTiles(ProgramRun(P()).Engine(), RenderOptions{prefetch, 3, readThreads[run], {}});
      host.onProcessMessages = nullptr;
      EXPECT_EQ(stats.prefetched > 0, prefetch);
      // In random order a tile shown again comes from the tile source.
      if (randomOrder) {
        EXPECT_GT(stats.fromCache, 0);
      }
      pictures[run] = Job().result;
      logs[run] = Job().runLog;
      loads[run] = Job().tileLoads;
    }
    EXPECT_EQ(logs[0].size(), 1u);  // the missing tile, once
    for (int run = 1; run < 3; ++run) {
      SCOPED_TRACE(std::to_string(readThreads[run]) + " reading threads");
      EXPECT_TRUE(drawn[run] == drawn[0]);
      EXPECT_TRUE(pictures[run] == pictures[0]);
      EXPECT_EQ(logs[run], logs[0]);
      EXPECT_EQ(loads[run], loads[0]);
    }
  }
}

}  // namespace
}  // namespace tessarik::testing

// ---- Shaped cells ---------------------------------------------------------------------------------

namespace tessarik::testing {
namespace {

constexpr Pixel32 kClearGrey{100, 100, 100, 0};

// Shaped cells (a right triangle in each box, its top side the cell's one edge) drawn through
// RenderCells into a clear grey result of 60 × 30.
class ShapedRenderTest : public RenderTest {
 protected:
  struct Cell {
    int x, y, w, h, tile;
  };

  static std::vector<PointI> Triangle(int w, int h) { return {{0, 0}, {w - 1, 0}, {0, h - 1}, {0, 0}}; }

  void LayOut(const std::vector<Cell>& cells) {
    Job().result.SetSize(60, 30, kClearGrey);
    P().layout.Clear();
    const int n = static_cast<int>(cells.size());
    P().plan.chosenTile.assign(n + 1, 0);
    P().plan.cellOrder.assign(n + 1, 0);
    P().plan.drawnMarks.assign(n + 1, 0);
    for (int j = 1; j <= n; ++j) {
      const Cell& c = cells[j - 1];
      CellShape shape;
      shape.seed = {2, 2};
      shape.colour = 0x0000FF00 + static_cast<Color>(j);  // green, a little red per cell
      shape.edgeCount = 1;
      shape.edges = {PointI{0, 0}, PointI{c.w - 1, 0}, PointI{}, PointI{}};
      P().layout.AddShapedCell(LayoutCell{.x = c.x, .y = c.y, .used = c.tile, .w = c.w, .h = c.h}, Hsl{},
                               Triangle(c.w, c.h), shape);
      P().plan.chosenTile[j] = c.tile;
      P().plan.cellOrder[j] = j;
    }
    Job().tilePicture = nullptr;
    Job().tileSource.Clear();
    Job().tileLoads = 0;
    Job().runLog.clear();
    ProgressOpen(P(), "T233", n);
  }

  // Every laid-out cell in order, as the run draws them: only (tile, shape) pictures shown again
  // are kept.
  RenderStats Draw(bool prefetch) {
    std::vector<int> indexes(static_cast<size_t>(P().layout.Count()));
    for (size_t i = 0; i < indexes.size(); ++i) indexes[i] = static_cast<int>(i) + 1;
    RenderOptions options{prefetch, 4, 2, {}};
    options.keepEveryTile = false;
    return RenderCells(ProgramRun(P()).Engine(), indexes, RenderTarget{Job().result, 0, 0}, options);
  }

  // The last cell whose shape holds result pixel (x, y); 0 for none.
  int CellAt(int x, int y) {
    int found = 0;
    for (int j = 1; j <= P().layout.Count(); ++j) {
      const LayoutCell& c = P().layout.cells[j];
      if (x < c.x || y < c.y || x >= c.x + c.w || y >= c.y + c.h) continue;
      BuildShapeMask(mask_, c.w, c.h, P().layout.Outline(j), P().layout.Shape(j).seed);
      if (!(mask_.At(x - c.x, y - c.y) == kShapeOutside)) found = j;
    }
    return found;
  }

  Bitmap32 mask_;
};

TEST_F(ShapedRenderTest, ACellTakesItsTileInsideItsShapeOnlyWithFullAlpha) {
  // Two cells inside the result, one past its left edge and one past its right and bottom edges.
  // Colorizing with weight 0 and without keeping the lightness paints the cell's colour; grid lines
  // draw the cell's edge (its top side) over the tile.
  const Pixel32 grid = ColorToPixel(P().settings.gridColor);
  struct Case {
    const char* name;
    bool colorize, gridLines;
  };
  const Case cases[] = {{"plain", false, false}, {"colorized", true, false}, {"grid lines", false, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetLibrary({WriteFlatBmp("red.bmp", kRed, 12, 12), WriteFlatBmp("blue.bmp", kBlue, 12, 12)});
    C().color.ColBox.checked = k.colorize;
    C().color.LumBox.checked = false;
    Grid().colorizeWeight = 0;
    C().color.GridBox.checked = k.gridLines;
    LayOut({{2, 2, 10, 10, 1}, {20, 2, 12, 8, 2}, {-4, 20, 10, 10, 1}, {55, 25, 10, 10, 2}});
    Draw(false);
    int inside = 0;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 60; ++x) {
        const int j = CellAt(x, y);
        const Pixel32 got = Job().result.At(x, y);
        Pixel32 want = kClearGrey;
        if (j != 0) {
          ++inside;
          const LayoutCell& c = P().layout.cells[j];
          want = k.colorize ? ColorToPixel(P().layout.Shape(j).colour) : (c.used == 1 ? kRed : kBlue);
          if (k.gridLines && y == c.y) want = Pixel32{grid.b, grid.g, grid.r, 255};
        }
        ASSERT_EQ(got, want) << "(" << x << ", " << y << ") cell " << j << ": " << Describe(got);
      }
    }
    EXPECT_GT(inside, 100);
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(P().plan.drawnMarks[j], 1) << j;
  }
}

TEST_F(ShapedRenderTest, ATileShownByManyCellsOfOneShapeIsDecodedOnce) {
  // Two tiles alternate over six cells of one size, then the first tile in a cell of another size:
  // every change of tile counts as a tile load, but each (tile, shape) is decoded once.
  for (const bool prefetch : {false, true}) {
    SCOPED_TRACE(prefetch ? "prefetch" : "sequential");
    SetLibrary({WriteFlatBmp("red.bmp", kRed, 12, 12), WriteFlatBmp("blue.bmp", kBlue, 12, 12)});
    LayOut({{0, 0, 10, 10, 1}, {10, 0, 10, 10, 2}, {20, 0, 10, 10, 1}, {30, 0, 10, 10, 2}, {40, 0, 10, 10, 1},
            {50, 0, 10, 10, 2}, {0, 15, 12, 8, 1}});
    const RenderStats stats = Draw(prefetch);
    EXPECT_EQ(Job().tileLoads, 7);
    EXPECT_EQ(stats.tilesPrepared, 7);
    EXPECT_EQ(stats.prefetched + stats.readDirectly, 3);
    EXPECT_EQ(stats.fromCache, 4);
    EXPECT_EQ(stats.prefetched > 0, prefetch);
    EXPECT_EQ(Job().result.At(2, 2), kRed);
    EXPECT_EQ(Job().result.At(52, 2), kBlue);
    EXPECT_EQ(Job().result.At(2, 17), kRed);
  }
}

TEST_F(ShapedRenderTest, AnUnreadableTileIsLoggedOnceAndTheLastReadableOneTakesItsPlace) {
  // Before any tile could be read the cell is white; after, the last readable tile is drawn in the
  // unreadable one's shape.
  for (const bool prefetch : {false, true}) {
    SCOPED_TRACE(prefetch ? "prefetch" : "sequential");
    const std::filesystem::path missing = tiles / "missing.jpg";
    SetLibrary({WriteFlatBmp("red.bmp", kRed, 12, 12), missing, WriteFlatBmp("blue.bmp", kBlue, 12, 12)});
    LayOut({{0, 0, 10, 10, 2}, {10, 0, 10, 10, 1}, {20, 0, 8, 12, 2}, {30, 0, 10, 10, 3}, {40, 0, 12, 9, 2}});
    Draw(prefetch);
    const Pixel32 expected[] = {kWhitePixel, kRed, kRed, kBlue, kBlue};
    for (int j = 1; j <= 5; ++j) {
      const LayoutCell& c = P().layout.cells[j];
      EXPECT_EQ(Job().result.At(c.x + 2, c.y + 2), expected[j - 1]) << "cell " << j;
    }
    const std::vector<std::string> lines = UnreadableLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("the previous tile was drawn in its place"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(missing.string()), std::string::npos) << lines[0];
  }
}

TEST_F(ShapedRenderTest, CellsFollowingWithTheSameTileShareTheLargerDecode) {
  // A 64 × 64 JPEG of noise decodes at 5/8 for a 40 × 24 box and at 1/8 for an 8 × 8 one. An 8 × 8
  // cell right after the larger cell with the same tile is prepared from the larger decode; one
  // after another tile from its own.
  Bitmap32 noise(64, 64);
  std::mt19937 rng(9);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      noise.At(x, y) = Pixel32{uint8_t(rng() & 255), uint8_t(rng() & 255), uint8_t(rng() & 255), 255};
  const std::filesystem::path jpeg = tiles / "noise.jpg";
  ASSERT_TRUE(WriteJpeg(jpeg, noise, 90, 96).ok());
  SetLibrary({jpeg, WriteFlatBmp("blue.bmp", kBlue, 12, 12)});
  const Resampler filter = ProgramRun(P()).settings.render.filter;
  const TileShape small{8, 8, 1.0f, filter};
  std::string error;
  const Bitmap32 fromLarger = PrepareTilePicture(DecodeTileFile(jpeg.string(), 40, 24, &error), small);
  ASSERT_TRUE(error.empty()) << error;
  const PreparedTile own = PrepareTileFile(jpeg.string(), small, nullptr);
  ASSERT_TRUE(own.ok);
  ASSERT_FALSE(fromLarger == own.picture);  // the two decodes must differ for the case to tell

  for (const bool prefetch : {false, true}) {
    SCOPED_TRACE(prefetch ? "prefetch" : "sequential");
    LayOut({{0, 0, 40, 24, 1}, {45, 0, 8, 8, 1}, {45, 10, 8, 8, 2}, {45, 20, 8, 8, 1}});
    Draw(prefetch);
    const Bitmap32 second = CropRect(Job().result, 45, 0, 8, 8);
    const Bitmap32 fourth = CropRect(Job().result, 45, 20, 8, 8);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        if (CellAt(45 + x, y) != 2) continue;
        const Pixel32 a = fromLarger.At(x, y), b = own.picture.At(x, y);
        ASSERT_EQ(second.At(x, y), (Pixel32{a.b, a.g, a.r, 255})) << x << ", " << y;
        ASSERT_EQ(fourth.At(x, y), (Pixel32{b.b, b.g, b.r, 255})) << x << ", " << y;
      }
    }
  }
}

}  // namespace
}  // namespace tessarik::testing
