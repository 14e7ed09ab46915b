#include "engine/GrayEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Matching.h"
#include "job/ProgramRun.h"
#include "library/LibraryMgt.h"
#include "support/ProgramFixture.h"

namespace tessarik::testing {
namespace {

Pixel32 Grey(int level) {
  const auto v = static_cast<uint8_t>(level);
  return Pixel32{v, v, v, 255};
}

// A library whose tiles have these luminances (tile t has luminances[t - 1]).
TileLibrary LibraryOfLuminances(const std::vector<int>& luminances) {
  TileLibrary library;
  const int n = static_cast<int>(luminances.size());
  library.SizeArrays(n);
  std::vector<int> lum(luminances);
  lum.insert(lum.begin(), 0);
  BuildLumIndex(library, lum);
  return library;
}

// An analysis of a cols × rows grey source (levels in cell order, column by column) against a
// library of `luminances`, up to the histogram matching.
GrayAnalysis Matched(int cols, int rows, const std::vector<int>& levels, const std::vector<int>& luminances,
                     int distBar = 2, uint64_t seed = 1) {
  GrayAnalysis a;
  a.cols = cols;
  a.rows = rows;
  a.settings.distBar = distBar;
  a.settings.qBar = 0;
  a.sourceCells.SetSize(cols, rows);
  for (int n = 0; n < cols * rows; ++n) a.sourceCells.At(n / rows, n % rows) = Grey(levels[static_cast<size_t>(n)]);
  ComputeGrayHistograms(a, LibraryOfLuminances(luminances));
  RandomGenerator random;
  random.Seed(seed);
  MatchGrayHistograms(a, random);
  return a;
}

// Row j of the assignment matrix.
std::vector<int> Row(const GrayAnalysis& a, int j) {
  std::vector<int> row;
  for (int k = 0; k < a.S[j]; ++k) row.push_back(a.Slot(j, k));
  return row;
}

TEST(GrayEngineTest, HistogramsCountGreenLevelsOfCellsAndRoundedTileLevels) {
  GrayAnalysis a;
  a.cols = 3;
  a.rows = 2;
  a.sourceCells.SetSize(3, 2);
  const int levels[] = {0, 3, 4, 4, 255, 255};
  for (int n = 0; n < 6; ++n) a.sourceCells.At(n / 2, n % 2) = Grey(levels[n]);
  a.sourceCells.At(1, 1) = Pixel32{9, 4, 200, 255};  // green 4, red 200: the histogram counts green
  // 1.49 → 1, 1.5 and 2.5 → 2 (halves to even), 3.51 → 4.
  ComputeGrayHistograms(a, LibraryOfLuminances({149, 150, 250, 351, 25500}));

  EXPECT_EQ(a.S[0], 1);
  EXPECT_EQ(a.S[3], 1);
  EXPECT_EQ(a.S[4], 2);
  EXPECT_EQ(a.S[255], 2);
  EXPECT_EQ(a.L[1], 1);
  EXPECT_EQ(a.L[2], 2);
  EXPECT_EQ(a.L[4], 1);
  EXPECT_EQ(a.L[255], 1);
  EXPECT_EQ(a.S64[1], 2);  // levels 0..3
  EXPECT_EQ(a.S64[2], 2);  // levels 4..7
  EXPECT_EQ(a.S64[64], 2);
  EXPECT_EQ(a.L64[1], 3);
  EXPECT_EQ(a.L64[2], 1);
  EXPECT_EQ(a.L64[64], 1);
  EXPECT_FLOAT_EQ(a.Ps, 2.0f / 6.0f);
  EXPECT_FLOAT_EQ(a.Pl, 3.0f / 5.0f);
  EXPECT_EQ(a.cellGrey, (std::vector<int>{0, 0, 3, 4, 4, 255, 255}));
}

TEST(GrayEngineTest, SourceSlotsTakeTheLibraryLevelsInOrder) {
  struct Case {
    const char* name;
    std::vector<int> levels, luminances;
    std::vector<std::pair<int, std::vector<int>>> rows;  // level, its slots
    int M, D, quality;
  };
  const Case cases[] = {
      {"the same distribution gives every level its own", {10, 10, 20, 30}, {1000, 1000, 2000, 3000},
       {{10, {10, 10}}, {20, {20}}, {30, {30}}}, 2, 0, 100},
      {"a white library for a black source", {0, 0, 0, 0}, {25500, 25500}, {{0, {255, 255, 255, 255}}}, 4, 255, 0},
      {"tile slots spread over the rows", {10, 10, 20}, {500, 3000, 3000},
       {{10, {5, 30}}, {20, {30}}}, 2, 9, 96},  // D = Round((7.5 + 10) / 2)
      // E = Round(4 / 3) = 1 per level: three tile slots for four cells; D = Round(22.5) = 22.
      {"a source slot without a tile slot keeps its level", {40, 50, 60, 70}, {1000, 2000, 3000},
       {{40, {10}}, {50, {20}}, {60, {30}}, {70, {70}}}, 2, 22, 91},
  };
  for (const Case& c : cases) {
    const GrayAnalysis a = Matched(static_cast<int>(c.levels.size()), 1, c.levels, c.luminances);
    for (const auto& [level, slots] : c.rows) EXPECT_EQ(Row(a, level), slots) << c.name << ", level " << level;
    EXPECT_EQ(a.M, c.M) << c.name;
    EXPECT_EQ(a.D, c.D) << c.name;
    EXPECT_EQ(a.quality, c.quality) << c.name;
    EXPECT_EQ(a.C, a.S) << c.name;
  }
  EXPECT_EQ(GrayQuality(255), 0);  // 100 − Round(99.6)
}

TEST(GrayEngineTest, VarietySwapsNeedDistBarAbove2AndNoPeakBin) {
  // 200 cells and 200 tiles spread evenly: no coarse bin holds a tenth of either.
  std::vector<int> levels, luminances;
  for (int i = 0; i < 200; ++i) {
    levels.push_back(i * 255 / 199);
    luminances.push_back(100 * ((i * 97) % 256));
  }
  const GrayAnalysis plain = Matched(20, 10, levels, luminances, 2, 1);
  ASSERT_LT(plain.Ps, 0.1f);
  ASSERT_LT(plain.Pl, 0.1f);
  EXPECT_EQ(Matched(20, 10, levels, luminances, 2, 99).assignment, plain.assignment) << "DistBar 2: 2 × 2 − 4 = 0 rounds";

  const GrayAnalysis swapped = Matched(20, 10, levels, luminances, 5, 1);
  EXPECT_NE(swapped.assignment, plain.assignment);
  std::vector<int> a = swapped.assignment, b = plain.assignment;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, b) << "swaps move levels, they make none";

  // One level for every cell: its coarse bin holds them all, so nothing is swapped.
  const std::vector<int> flat(200, 77);
  EXPECT_EQ(Matched(20, 10, flat, luminances, 5, 1).assignment, Matched(20, 10, flat, luminances, 2, 1).assignment);
}

TEST(GrayEngineTest, ReconstructionPlacesEachCellByItsRedLevel) {
  // Rows: 10 → {5, 30}, 20 → {30}, 30 → {40}; the counters hand the slots out from the right.
  GrayAnalysis a = Matched(2, 2, {10, 10, 20, 30}, {500, 3000, 3000, 4000});
  ASSERT_EQ(Row(a, 10), (std::vector<int>{5, 30}));
  ReconstructGray(a);  // qBar 0: one refinement pass with odd offset, which a 2 × 2 grid has no block for
  EXPECT_EQ(a.reconstruction.At(0, 0), Grey(30));
  EXPECT_EQ(a.reconstruction.At(0, 1), Grey(5));
  EXPECT_EQ(a.reconstruction.At(1, 0), Grey(30));
  EXPECT_EQ(a.reconstruction.At(1, 1), Grey(40));
  EXPECT_EQ(a.C[10], 0);

  // A cell whose red level differs from its green one, with no slot of that red level: its own.
  a.sourceCells.At(1, 1) = Pixel32{30, 30, 31, 255};
  a.C = a.S;
  ReconstructGray(a);
  EXPECT_EQ(a.reconstruction.At(1, 1), Grey(31));
  EXPECT_EQ(a.C[30], 1);
  EXPECT_EQ(a.C[31], -1);
}

TEST(GrayEngineTest, BlockRefinementPicksTheFirstCheapestOrderOfEachBlock) {
  auto picture = [](int w, int h, const std::vector<int>& levels) {
    Bitmap32 p(w, h);
    for (int i = 0; i < w * h; ++i) p.At(i % w, i / w) = Grey(levels[static_cast<size_t>(i)]);
    return p;
  };
  struct Case {
    const char* name;
    int w, h, t;
    std::vector<int> start, source, expected;  // row by row
  };
  const Case cases[] = {
      {"odd pass: blocks from (1, 1), none in 2 × 2", 2, 2, 1, {200, 10, 10, 200}, {10, 200, 200, 10},
       {200, 10, 10, 200}},
      {"even pass: the block from (0, 0) is reordered", 2, 2, 2, {200, 10, 10, 200}, {10, 200, 200, 10},
       {10, 200, 200, 10}},
      {"a tie keeps the order as it is", 2, 2, 2, {10, 20, 30, 40}, {15, 15, 35, 35}, {10, 20, 30, 40}},
      {"the cheapest order, not an exact one", 2, 2, 2, {0, 100, 200, 250}, {255, 0, 120, 90},
       {250, 0, 200, 100}},
      {"odd pass in 3 × 3: only the block at (1, 1)", 3, 3, 1, {1, 2, 3, 4, 50, 60, 7, 70, 80},
       {9, 9, 9, 9, 80, 70, 9, 60, 50}, {1, 2, 3, 4, 80, 70, 7, 60, 50}},
  };
  for (const Case& c : cases) {
    Bitmap32 p = picture(c.w, c.h, c.start);
    RefineGrayBlocks(p, picture(c.w, c.h, c.source), c.t);
    EXPECT_EQ(p, picture(c.w, c.h, c.expected)) << c.name;
  }
}

TEST(GrayEngineTest, HistogramPictureScalesTheBarsAndTheTrueRatio) {
  // 1000 cells and 100 tiles, peaks of 0.15 on both sides: w = 0.225, full bars 66.7 pixels.
  GrayAnalysis a;
  a.cols = 40;
  a.rows = 25;
  a.tileCount = 100;
  a.S64[1] = 150;
  a.L64[2] = 15;
  a.Ps = 0.15f;
  a.Pl = 0.15f;
  const Color back = MakeColor(1, 2, 3);
  auto count = [](const Bitmap32& p, int x, Color colour) {
    int n = 0;
    for (int y = 0; y < p.Height(); ++y) n += p.At(x, y) == ColorToPixel(colour) ? 1 : 0;
    return n;
  };
  const Bitmap32 plain = DrawGrayHistograms(a, 255, 150, back, false);
  const Bitmap32 ratio = DrawGrayHistograms(a, 255, 150, back, true);
  // Bin 1 spans x 0..4, bin 2 x 4..8 (W = 255); mid = 75.
  EXPECT_EQ(count(plain, 2, kSourceBarColor), 68);   // y = Round(75 − 66.7) − 2 = 6 .. 73
  EXPECT_EQ(count(plain, 6, kLibraryBarColor), 68);  // y = 76 .. Round(66.7 + 75) + 1 = 143
  EXPECT_EQ(count(ratio, 2, kSourceBarColor), 68);
  EXPECT_EQ(count(ratio, 6, kLibraryBarColor), 8);   // a tenth: 76 .. Round(6.7 + 75) + 1 = 83
  EXPECT_EQ(plain.At(100, 74), ColorToPixel(kHistogramLineColor));  // the line at mid − 1
  EXPECT_EQ(plain.At(0, 50), ColorToPixel(kHistogramLineColor));    // the frame
  EXPECT_EQ(plain.At(100, 149), ColorToPixel(kHistogramLineColor));
  EXPECT_EQ(plain.At(100, 50), ColorToPixel(back));

  const Bitmap32 scale = DrawGrayScale(510);
  ASSERT_EQ(scale.Height(), 25);
  EXPECT_EQ(scale.At(0, 12), Grey(1));
  EXPECT_EQ(scale.At(200, 0), Grey(101));
  EXPECT_EQ(scale.At(509, 24), Grey(255));
}

TEST(GrayEngineTest, AutoColorizeAmountGrowsWithTheDistanceAndQBar) {
  GrayAnalysis a;
  a.cols = 2;
  a.rows = 1;
  a.sourceCells.SetSize(2, 1);
  a.reconstruction.SetSize(2, 1);
  a.sourceCells.At(0, 0) = Grey(100);
  a.reconstruction.At(0, 0) = Grey(90);
  a.sourceCells.At(1, 0) = Grey(0);
  a.reconstruction.At(1, 0) = Grey(255);
  EXPECT_EQ(AutoColorizeAmount(a, 1, 3), 235);  // 255 − Round(10 × 2)
  EXPECT_EQ(AutoColorizeAmount(a, 1, 8), 218);  // 255 − Round(10 × 3.67)
  EXPECT_EQ(AutoColorizeAmount(a, 2, 0), 25);   // at least 25
  EXPECT_EQ(AutoColorizeAmount(a, 3, 0), 255);  // not a cell of the analysis
}

TEST(GrayEngineTest, AnEmptySourceOrLibraryIsNoFault) {
  RandomGenerator random;
  EXPECT_FALSE(AnalyseGray(Bitmap32(), 10, 10, LibraryOfLuminances({100}), {}, random).Valid());
  const GrayAnalysis a = AnalyseGray(Bitmap32(40, 30, Grey(90)), 4, 3, TileLibrary{}, {}, random);
  ASSERT_TRUE(a.Valid());
  EXPECT_EQ(a.quality, 100);  // no tile level is offered: every cell keeps its own
  EXPECT_EQ(a.reconstruction.At(3, 2), Grey(90));
  EXPECT_EQ(DrawGrayHistograms(a, 100, 60, kWhite, true).Width(), 100);
}

// ---- The tile assignment of a run ----

class BlackAndWhitePassTest : public ProgramFixture {};

TEST_F(BlackAndWhitePassTest, CellsTakeTilesOfTheirLevelThenLeaveEqualNeighbours) {
  // Tiles 1..4 at levels 10, 20, 30, 0; 5..8 at levels 200..230, which no cell has.
  P().library = LibraryOfLuminances({1000, 2000, 3000, 0, 20000, 21000, 22000, 23000});
  GridQuantities& g = P().settings.grid;
  g.cols = g.rows = 3;
  C().quality.MethodBox.SetItemIndex(kMethodBlackAndWhite);
  C().quality.DistBar.SetPosition(2);
  ProgramRun programRun(P());
  EngineRun& run = programRun.Engine();
  SizeMatchingArrays(run, 2);
  CandidateTable& table = P().plan.candidates;
  ASSERT_EQ(table.Ranks() - 1, 4);
  for (int c = 1; c <= 9; ++c) {
    for (int r = 1; r <= 4; ++r) table.Set(r, c, 4 + r, r);
    table.Set(0, c, 1, 1);
    P().plan.chosenTile[static_cast<size_t>(c)] = 5;
  }

  // Levels by column: (10, 10, 10), (20, 30, 30), (10, 10, 0).
  GrayAnalysis gray;
  gray.cols = gray.rows = 3;
  gray.reconstruction.SetSize(3, 3);
  const int levels[] = {10, 10, 10, 20, 30, 30, 10, 10, 0};
  for (int n = 0; n < 9; ++n) gray.reconstruction.At(n / 3, n % 3) = Grey(levels[n]);
  BlackAndWhitePass(run, PassGrid{3, 3}, gray);

  // Round(9 / 8) + 2 = 3 rounds through the library: cells 7 and 8 (level 10) are left over,
  // cell 9 (level 0) is never assigned. Cell 5 repeats cell 6's tile 3 and moves to rank 3.
  const std::vector<int> tiles = {0, 1, 1, 1, 2, 7, 3, 5, 5, 5};
  const std::vector<int> ranks = {0, 4, 4, 4, 4, 3, 4, 1, 1, 1};
  for (int c = 1; c <= 9; ++c) {
    EXPECT_EQ(P().plan.chosenTile[static_cast<size_t>(c)], tiles[static_cast<size_t>(c)]) << "cell " << c;
    EXPECT_EQ(table.RecordedRank(c), ranks[static_cast<size_t>(c)]) << "cell " << c;
  }
  EXPECT_EQ(table.Tile(4, 5), 3) << "the assigned tile stays the cell's last candidate";

  // An analysis of another grid leaves the choice alone.
  const std::vector<int> before = P().plan.chosenTile;
  gray.cols = 2;
  BlackAndWhitePass(run, PassGrid{3, 3}, gray);
  EXPECT_EQ(P().plan.chosenTile, before);
}

}  // namespace
}  // namespace tessarik::testing
