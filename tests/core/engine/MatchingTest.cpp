#include "engine/Matching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/Arith.h"
#include "core/Format.h"
#include "job/Progress.h"
#include "engine/CandidateTable.h"
#include "engine/MatchDistance.h"
#include "engine/ShellSortTop.h"
#include "library/LibraryMgt.h"
#include "support/ProgramFixture.h"
#include "job/ProgramRun.h"

namespace tessarik::testing {
namespace {

BlockSignature Uniform(int r, int g, int b) {
  BlockSignature s;
  s.red.fill(static_cast<uint8_t>(r));
  s.green.fill(static_cast<uint8_t>(g));
  s.blue.fill(static_cast<uint8_t>(b));
  return s;
}

// The distance as a sum over block columns and rows of the library's accessors.
int SumOfDifferences(const TileLibrary& library, int t, const BlockSignature& cell) {
  int sum = 0;
  for (int x = 1; x <= 3; ++x) {
    for (int y = 1; y <= 3; ++y) {
      const int i = BlockIndex(x, y);
      sum += std::abs(library.TileRed(t, x, y) - cell.red[i]) + std::abs(library.TileGreen(t, x, y) - cell.green[i]) +
             std::abs(library.TileBlue(t, x, y) - cell.blue[i]);
    }
  }
  return sum;
}

class MatchingTest : public ProgramFixture {
 protected:
  // Cells of 30 × 30 pixels: blocks of Round(27 / 3) = 9 pixels from the cell's corner.
  static constexpr int kCell = 30;
  static constexpr int kBlock = 9;

  GridQuantities& Grid() { return P().settings.grid; }
  JobState& Job() { return P().job; }
  CandidateTable& Table() { return P().plan.candidates; }
  std::vector<int>& Chosen() { return P().plan.chosenTile; }

  // cols × rows cells side by side, all inside the mosaic area, a black result picture and the
  // progress window open.
  void MakeGrid(int cols, int rows) {
    GridQuantities& g = Grid();
    g.cols = cols;
    g.rows = rows;
    g.cellW = g.cellH = kCell;
    g.mosW = cols * kCell;
    g.mosH = rows * kCell;
    g.margin = 0;
    g.jitter = 0;
    P().layout.LayOutGrid(cols, rows, kCell, kCell);
    for (int j = 1; j <= cols * rows; ++j) {
      LayoutCell& at = P().layout.cells[j];
      at.x = at.column * kCell;
      at.y = at.row * kCell;
      at.used = 1;
    }
    g.lumWindow = 99;  // the whole library, unless a test narrows it
    Job().result.SetSize(g.mosW, g.mosH, Pixel32{0, 0, 0, 255});
    ProgressOpen(P(), "T233", cols * rows);  // sets the running flag
  }

  void PaintCell(int j, const BlockSignature& s) {
    const LayoutCell& cell = P().layout.cells[j];
    for (int bx = 1; bx <= 3; ++bx) {
      for (int by = 1; by <= 3; ++by) {
        const int i = BlockIndex(bx, by);
        for (int y = 0; y < kBlock; ++y) {
          for (int x = 0; x < kBlock; ++x) {
            Job().result.At(cell.x + (bx - 1) * kBlock + x, cell.y + (by - 1) * kBlock + y) =
                Pixel32{s.blue[i], s.green[i], s.red[i], 255};
          }
        }
      }
    }
  }
  void PaintAll(const BlockSignature& s) {
    for (int j = 1; j <= Grid().cols * Grid().rows; ++j) PaintCell(j, s);
  }

  // Tiles 1..N with these signatures, indexed by their luminance.
  void MakeLibrary(const std::vector<BlockSignature>& tiles) {
    TileLibrary& library = P().library;
    const int n = static_cast<int>(tiles.size());
    library.SizeArrays(n);
    library.TilePaths.assign(n + 1, "");
    std::vector<int> luminance(n + 1, 0);
    for (int t = 1; t <= n; ++t) {
      library.blocks[t] = tiles[t - 1];
      int sum = 0;
      for (int b = 0; b < kBlocks; ++b) sum += 100 * tiles[t - 1].green[b];
      luminance[t] = Round(sum / 9.0);
    }
    BuildLumIndex(library, luminance);
  }
  // n grey tiles; their signatures only matter where a test fills the candidate table itself.
  void MakeLibraryOfSize(int n) { MakeLibrary(std::vector<BlockSignature>(n, Uniform(128, 128, 128))); }

  void SetMethod(int method, int distBar = 2) {
    C().quality.MethodBox.SetItemIndex(method);
    C().quality.DistBar.SetPosition(distBar);
  }

  void SizeArrays() { SizeMatchingArrays(ProgramRun(P()).Engine(), MatchingVariety(ResolveRunSettings(P()).match, P().library.TileCount)); }
  void Match() {
    SizeArrays();
    MatchCells(ProgramRun(P()).Engine());
  }

  // Cell c's candidates are `tiles` (ranks 1..), distances 10 × rank, and it uses rank `rank`.
  void SetCandidates(int c, const std::vector<int>& tiles, int rank) {
    ASSERT_EQ(static_cast<int>(tiles.size()), Table().Ranks() - 1);
    for (int r = 1; r <= static_cast<int>(tiles.size()); ++r) Table().Set(r, c, tiles[r - 1], 10 * r);
    Table().Set(0, c, rank, 10 * rank);
    Chosen()[c] = tiles[rank - 1];
  }

  std::vector<std::string> LogAfter(size_t before) const {
    const std::vector<std::string>& log = program->job.runLog;
    return {log.begin() + static_cast<long>(before), log.end()};
  }

  // Every cell's chosen tile is the tile of its recorded rank.
  void ExpectChoicesFollowRanks() {
    for (int c = 1; c <= Grid().cols * Grid().rows; ++c) {
      const int r = Table().RecordedRank(c);
      ASSERT_GE(r, 1) << "cell " << c;
      ASSERT_LE(r, Table().Ranks() - 1) << "cell " << c;
      EXPECT_EQ(Chosen()[c], Table().Tile(r, c)) << "cell " << c;
    }
  }
};

// ---- The candidate table ----

TEST(CandidateTableTest, ResizeKeepsWhatFitsAndZeroesTheRest) {
  CandidateTable table;
  table.Resize(3, 4);
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 3; ++r) table.Set(r, c, 100 * c + r, 1000 + 100 * c + r);
  }
  table.Resize(5, 3);  // more ranks, fewer cells
  ASSERT_EQ(table.Ranks(), 5);
  ASSERT_EQ(table.Cells(), 3);
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 5; ++r) {
      EXPECT_EQ(table.Tile(r, c), r < 3 ? 100 * c + r : 0) << r << "," << c;
      EXPECT_EQ(table.Distance(r, c), r < 3 ? 1000 + 100 * c + r : 0) << r << "," << c;
    }
  }
  table.Resize(2, 3, 3);  // fewer ranks, a third value
  EXPECT_EQ(table.Tile(1, 2), 201);
  EXPECT_EQ(table.Distance(1, 2), 1201);
  EXPECT_EQ(table.Value(1, 2, 2), 0);
  table.SetValue(1, 2, 2, 65535);
  EXPECT_EQ(table.Value(1, 2, 2), 65535);
  EXPECT_EQ(table.Distance(1, 2), 1201);
}

// ---- Distances ----

TEST(MatchDistanceTest, EveryKernelGivesTheSumOfTheTwentySevenDifferences) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> byte(0, 255);
  TileLibrary library;
  constexpr int kTiles = 41;  // every remainder of the kernels' steps of 2 and 4
  library.SizeArrays(kTiles);
  std::vector<PackedSignature> packed(kTiles);
  for (int t = 1; t <= kTiles; ++t) {
    for (int b = 0; b < kBlocks; ++b) {
      library.blocks[t].red[b] = static_cast<uint8_t>(byte(rng));
      library.blocks[t].green[b] = static_cast<uint8_t>(byte(rng));
      library.blocks[t].blue[b] = static_cast<uint8_t>(byte(rng));
    }
    packed[t - 1] = PackSignature(library.blocks[t]);
  }
  // Extremes too: a black tile against a white cell gives the largest distance.
  library.blocks[kTiles] = Uniform(0, 0, 0);
  packed[kTiles - 1] = PackSignature(library.blocks[kTiles]);
  const BlockSignature cell = Uniform(255, 255, 255);

  for (const NamedKernel& k : AvailableDistanceKernels()) {
    for (int count : {0, 1, 2, 3, 4, 5, 7, 8, 9, kTiles}) {
      std::vector<int> out(count + 1, -1);
      k.kernel(packed.data() + (kTiles - count), count, PackSignature(cell), out.data());
      for (int i = 0; i < count; ++i) {
        const int t = kTiles - count + 1 + i;
        EXPECT_EQ(out[i], SumOfDifferences(library, t, cell)) << k.name << " count " << count << " tile " << t;
      }
      EXPECT_EQ(out[count], -1) << k.name << " wrote past the end";
    }
    std::vector<int> one(1);
    k.kernel(&packed[kTiles - 1], 1, PackSignature(cell), one.data());
    EXPECT_EQ(one[0], 27 * 255) << k.name;
  }
}

TEST(ShellSortTopTest, FirstEntriesAreThoseOfTheWholeShellSort) {
  // Random keys with many ties; companions tell equal keys apart. Sizes around the whole-sort
  // cut-offs and gaps up to 1093.
  std::mt19937 rng(2024);
  ShellSortTop sorter(kMaxDistance, 3000);
  int stableWouldDiffer = 0;
  for (int n : {1, 5, 63, 64, 65, 130, 1200, 3000}) {
    for (int keyRange : {3, 40, 200, kMaxDistance + 1}) {
      for (int count : {1, 2, 12, 36, n / 2, n}) {
        if (count < 1 || count > n) continue;
        std::uniform_int_distribution<int> key(0, keyRange - 1);
        std::vector<int> keys(n + 1, 0), companion(n + 1, 0);
        for (int p = 1; p <= n; ++p) {
          keys[p] = key(rng);
          companion[p] = p;
        }
        std::vector<int> wholeKeys = keys, wholeCompanion = companion;
        SortPairs(wholeKeys, wholeCompanion, n);
        std::vector<int> topKeys = keys, topCompanion = companion;
        sorter.Sort(topKeys, topCompanion, n, count);
        for (int k = 1; k <= count; ++k) {
          ASSERT_EQ(topKeys[k], wholeKeys[k]) << "n " << n << " keys < " << keyRange << " count " << count << " k " << k;
          ASSERT_EQ(topCompanion[k], wholeCompanion[k])
              << "n " << n << " keys < " << keyRange << " count " << count << " k " << k;
        }
        std::vector<std::pair<int, int>> stable;
        for (int p = 1; p <= n; ++p) stable.emplace_back(keys[p], p);
        std::stable_sort(stable.begin(), stable.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (int k = 1; k <= count; ++k) {
          if (stable[k - 1].second != wholeCompanion[k]) {
            ++stableWouldDiffer;
            break;
          }
        }
      }
    }
  }
  EXPECT_GT(stableWouldDiffer, 10) << "the cases should hold ties that only the Shell sort's order settles";
}

TEST_F(MatchingTest, DistanceOfAMeasuredCellMatchesTheHandSum) {
  // Cell blocks: red 10, 20, ..., 90; green 0, 50, 100, 150, 200, 250, 50, 50, 50; blue 255.
  BlockSignature cell = Uniform(0, 0, 255);
  const int greens[kBlocks] = {0, 50, 100, 150, 200, 250, 50, 50, 50};
  for (int b = 0; b < kBlocks; ++b) {
    cell.red[b] = static_cast<uint8_t>(10 * (b + 1));
    cell.green[b] = static_cast<uint8_t>(greens[b]);
  }
  // Against a grey 50 tile: red 40+30+20+10+0+10+20+30+40 = 200, green 50+0+50+100+150+200+0+0+0
  // = 550, blue 9 × 205 = 1845.
  MakeGrid(1, 1);
  PaintCell(1, cell);
  MakeLibrary({Uniform(50, 50, 50), cell});
  SetMethod(kMethodOptimizedVariety, 2);
  Match();
  // Two tiles for four ranks: the ranked pair repeats.
  const std::vector<std::pair<int, int>> expected{{2, 0}, {1, 2595}, {2, 0}, {1, 2595}};
  for (int r = 1; r <= 4; ++r) {
    EXPECT_EQ(Table().Tile(r, 1), expected[r - 1].first) << "rank " << r;
    EXPECT_EQ(Table().Distance(r, 1), expected[r - 1].second) << "rank " << r;
  }
  EXPECT_EQ(Chosen()[1], 2);
  EXPECT_EQ(Table().RecordedRank(1), 1);
  EXPECT_EQ(Table().RecordedDistance(1), 0);
}

// ---- The luminance window and the ranks ----

TEST(MatchingWindowTest, WindowFromTheLuminanceIndex) {
  TileLibrary library;
  library.SizeArrays(20);
  for (int v = 0; v < 256; ++v) library.LumStart[v] = 1 + v * 19 / 255;  // 1 at level 0 .. 20 at 255
  library.LumStart[100] = 7;
  library.LumStart[140] = 12;
  library.LumStart[30] = library.LumStart[50] = 4;

  struct Case {
    const char* name;
    int level, lumWindow;
    int first, last;
  } cases[] = {
      {"level +- window + 6", 120, 14, 7, 12},
      {"clamped at level 0 and 255", 10, 250, 1, 20},
      {"first = last: whole library", 40, 4, 1, 20},
      {"window 99: whole library", 120, 99, 1, 20},
  };
  for (const Case& c : cases) {
    const PositionRange range = MatchingWindow(library, c.level, c.lumWindow);
    EXPECT_EQ(range.first, c.first) << c.name;
    EXPECT_EQ(range.last, c.last) << c.name;
  }
}

TEST_F(MatchingTest, TilesAllOnOneLevelAreAllComparedWithACellOfAnotherLevel) {
  // Four tiles of level 200; their luminance index maps the levels around 20 to one position
  // (position 2, the worst tile), so the cell is compared with the whole library.
  MakeLibrary({Uniform(90, 200, 90), Uniform(0, 200, 0), Uniform(60, 200, 60), Uniform(30, 200, 30)});
  const PositionRange window = MatchingWindow(P().library, 20, 0);
  EXPECT_EQ(window.first, 1);
  EXPECT_EQ(window.last, 4);

  MakeGrid(1, 1);
  Grid().lumWindow = 0;
  PaintCell(1, Uniform(100, 20, 100));
  SetMethod(kMethodOptimizedVariety, 2);
  Match();
  // Ranked by distance over the whole library: red and blue 10, 40, 70, 100 away.
  const int expected[] = {1, 3, 4, 2};
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(Table().Tile(r, 1), expected[r - 1]) << "rank " << r;
}

TEST(TileMatcherTest, EqualDistancesEndInTheOrderTheShellSortLeavesThem) {
  // Five tiles of one luminance (sorted positions 1..5 = tiles 1..5) whose distances to a grey
  // 100 cell are 9 × (9, 1, 5, 5, 1). The gap-4 pass moves position 5 below position 1, ahead of
  // position 2, and the gap-1 pass keeps equal keys in place: tiles 5, 2, 3, 4, 1.
  TileLibrary library;
  library.SizeArrays(5);
  const int redOffsets[] = {9, 1, 5, 5, 1};
  std::vector<int> luminance(6, 10000);
  for (int t = 1; t <= 5; ++t) library.blocks[t] = Uniform(100 + redOffsets[t - 1], 100, 100);
  BuildLumIndex(library, luminance);
  std::vector<int> distances(6), positions(6);
  TileMatcher matcher(library, 99, 5, distances, positions);
  matcher.Rank(CellSignature{Uniform(100, 100, 100), 100});
  const int expectedTiles[] = {5, 2, 3, 4, 1};
  const int expectedDistances[] = {9, 9, 45, 45, 81};
  for (int r = 1; r <= 5; ++r) {
    EXPECT_EQ(matcher.Tile(r), expectedTiles[r - 1]) << "rank " << r;
    EXPECT_EQ(matcher.Distance(r), expectedDistances[r - 1]) << "rank " << r;
  }
}

TEST(TileMatcherTest, RanksBeyondAShortWindowTakeTheNearestPositionsOutsideIt) {
  // Eight tiles; sorted positions 1..8 hold tiles 3, 1, 4, 8, 5, 2, 7, 6. Tile t's distance to the
  // grey cell is 9 × offset[t]: t1 7, t2 0, t3 5, t4 2, t5 8, t6 3, t7 6, t8 1.
  const int offset[] = {0, 7, 0, 5, 2, 8, 3, 6, 1};
  const int sortedTile[] = {0, 3, 1, 4, 8, 5, 2, 7, 6};
  TileLibrary library;
  library.SizeArrays(8);
  for (int t = 1; t <= 8; ++t) library.blocks[t] = Uniform(100 + offset[t], 100, 100);
  for (int p = 1; p <= 8; ++p) library.SortedTile[p] = sortedTile[p];

  struct Case {
    const char* name;
    int first, last;  // the window, set through LumStart
    int ranks;
    std::vector<int> tiles;
  } cases[] = {
      // window tiles 8, 5 first; then positions 2, 3 below and 6, 7 above ranked among themselves
      // (tile 2 is closer than the window's tiles yet ranks after them)
      {"two below, two above", 4, 5, 6, {8, 5, 2, 4, 7, 1}},
      {"odd count: one more below", 4, 5, 5, {8, 5, 2, 4, 1}},
      {"window at the bottom: all above", 1, 2, 6, {3, 1, 2, 8, 4, 5}},
      {"window at the top: all below", 7, 8, 6, {6, 7, 2, 8, 4, 5}},
      {"one position below, the rest above", 2, 3, 5, {4, 1, 8, 3, 5}},
      {"library smaller than the ranks: the list repeats", 4, 5, 10, {8, 5, 2, 4, 6, 3, 7, 1, 8, 5}},
      {"window longer than the ranks", 4, 5, 1, {8}},
  };
  for (const Case& c : cases) {
    library.LumStart.fill(1);
    library.LumStart[94] = c.first;
    library.LumStart[106] = c.last;
    library.LumStart[255] = 8;
    std::vector<int> distances(9), positions(9);
    TileMatcher matcher(library, 0, c.ranks, distances, positions);
    matcher.Rank(CellSignature{Uniform(100, 100, 100), 100});
    ASSERT_EQ(matcher.Window().first, c.first) << c.name;
    ASSERT_EQ(matcher.Window().last, c.last) << c.name;
    for (int r = 1; r <= c.ranks; ++r) {
      EXPECT_EQ(matcher.Tile(r), c.tiles[r - 1]) << c.name << ", rank " << r;
      EXPECT_EQ(matcher.Distance(r), 9 * offset[c.tiles[r - 1]]) << c.name << ", rank " << r;
    }
  }
}

// ---- The choice while matching ----

TEST_F(MatchingTest, ChoiceWhileMatchingByMethod) {
  // Ten tiles at distances 9 × t from the cells' grey: rank k is tile k.
  std::vector<BlockSignature> tiles;
  for (int t = 1; t <= 10; ++t) tiles.push_back(Uniform(100 + t, 100, 100));
  MakeLibrary(tiles);

  struct Case {
    const char* name;
    int method;
    bool randomAmongBestV;
  } cases[] = {
      {"Random tiles: uniformly among the best DistBar", kMethodRandomTiles, true},
      {"Optimized variety: the best", kMethodOptimizedVariety, false},
      {"Psychedelic colors: the best", kMethodPsychedelic, false},
      {"Black and white optimized (no pass of its own yet): the best", kMethodBlackAndWhite, false},
  };
  for (const Case& c : cases) {
    MakeGrid(6, 5);
    PaintAll(Uniform(100, 100, 100));
    SetMethod(c.method, 3);
    Match();
    ASSERT_EQ(Table().Ranks(), 7) << c.name;
    std::set<int> seen;
    for (int j = 1; j <= 30; ++j) {
      for (int r = 1; r <= 6; ++r) ASSERT_EQ(Table().Tile(r, j), r) << c.name;
      const int rank = Table().RecordedRank(j);
      EXPECT_EQ(Chosen()[j], rank) << c.name << ", cell " << j;
      EXPECT_EQ(Table().RecordedDistance(j), 9 * rank) << c.name << ", cell " << j;
      EXPECT_EQ(P().plan.cellOrder[j], j);
      seen.insert(rank);
    }
    if (c.randomAmongBestV) {
      EXPECT_EQ(seen, (std::set<int>{1, 2, 3})) << c.name;  // 30 draws among 3
    } else {
      EXPECT_EQ(seen, std::set<int>{1}) << c.name;
    }
  }
  EXPECT_EQ(host.progressPosition, 6);  // the gauge ends at the last column
}

TEST_F(MatchingTest, FullRandomizationDealsThePermutationColumnByColumn) {
  MakeLibrary({Uniform(10, 10, 10), Uniform(20, 20, 20), Uniform(30, 30, 30)});
  MakeGrid(7, 1);
  PaintAll(Uniform(12, 12, 12));
  SetMethod(kMethodFullRandomization, 2);
  P().random.Seed(5);
  Match();
  P().random.Seed(5);
  const std::vector<int> order = RandomPermutation(P().random, 3);
  ASSERT_EQ(std::set<int>(order.begin() + 1, order.end()), (std::set<int>{1, 2, 3}));
  const int entry[] = {1, 2, 3, 1, 2, 3, 1};
  for (int j = 1; j <= 7; ++j) {
    EXPECT_EQ(Chosen()[j], order[entry[j - 1]]) << "cell " << j;
    EXPECT_EQ(Table().Tile(1, j), 1) << "the candidates are ranked as always";
  }
}

TEST_F(MatchingTest, CellsWithoutATile) {
  struct Case {
    const char* name;
    int tiles;
    int mosW;  // cells of 30 pixels; a cell passing mosW is outside
    std::vector<int> chosen;
  } cases[] = {
      {"the cell passing the right edge", 2, 80, {1, 1, 0}},
      {"an empty library", 0, 90, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    MakeGrid(3, 1);
    Grid().mosW = c.mosW;
    PaintAll(Uniform(50, 50, 50));
    MakeLibrary(std::vector<BlockSignature>(c.tiles, Uniform(50, 50, 50)));
    SetMethod(kMethodOptimizedVariety, 2);
    Match();
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(Chosen()[j], c.chosen[j - 1]) << c.name << ", cell " << j;
      EXPECT_EQ(P().plan.cellOrder[j], j) << c.name;
      if (c.chosen[j - 1] != 0) continue;
      for (int r = 1; r <= 4; ++r) EXPECT_EQ(Table().Tile(r, j), 0) << c.name << ", rank " << r;
      EXPECT_EQ(Table().RecordedRank(j), 1) << c.name;
    }
  }
}

// ---- Reuse and stop ----

TEST_F(MatchingTest, ReuseTakesTheRecordedRankAndSkipsThePostPass) {
  MakeLibraryOfSize(4);
  MakeGrid(3, 3);
  SetMethod(kMethodRandomTiles, 2);
  SizeArrays();
  // Every cell holds tiles 4, 3, 2, 1 and records rank (j mod 4) + 1: cells 1..9 use tiles 3, 2,
  // 1, 4, 3, 2, 1, 4, 3. The repeat-neighbour pass would write a log line.
  for (int j = 1; j <= 9; ++j) SetCandidates(j, {4, 3, 2, 1}, j % 4 + 1);
  std::fill(Chosen().begin(), Chosen().end(), 0);
  Job().reuseCandidates = true;
  const size_t logBefore = Job().runLog.size();

  MatchCells(ProgramRun(P()).Engine());
  const int expected[] = {0, 3, 2, 1, 4, 3, 2, 1, 4, 3};
  for (int j = 1; j <= 9; ++j) {
    EXPECT_EQ(Chosen()[j], expected[j]) << "cell " << j;
    EXPECT_EQ(P().plan.cellOrder[j], j);
  }
  RunPostPass(ProgramRun(P()).Engine());
  EXPECT_TRUE(LogAfter(logBefore).empty());
  FinalSort(ProgramRun(P()).Engine());  // reuse mode sorts too
  EXPECT_TRUE(std::is_sorted(Chosen().begin() + 1, Chosen().end()));
}

TEST_F(MatchingTest, StoppingSkipsTheRemainingCellsThePostPassAndTheSort) {
  MakeLibrary({Uniform(10, 10, 10), Uniform(200, 200, 200)});
  MakeGrid(4, 2);
  PaintAll(Uniform(190, 190, 190));
  SetMethod(kMethodRandomTiles, 2);
  SizeArrays();
  int calls = 0;
  host.onProcessMessages = [&] {
    if (++calls == 3) ProgressStopClick(P());
  };
  const size_t logBefore = Job().runLog.size();

  MatchCells(ProgramRun(P()).Engine());
  for (int j = 1; j <= 8; ++j) {
    const bool matched = j <= 3;
    EXPECT_EQ(Chosen()[j] != 0, matched) << "cell " << j;
    EXPECT_EQ(P().plan.cellOrder[j], matched ? j : 0) << "cell " << j;
    EXPECT_EQ(Table().Tile(1, j), matched ? 2 : 0) << "cell " << j;
  }
  const std::vector<int> chosenBefore = Chosen();
  RunPostPass(ProgramRun(P()).Engine());
  FinalSort(ProgramRun(P()).Engine());
  EXPECT_TRUE(LogAfter(logBefore).empty());
  EXPECT_EQ(Chosen(), chosenBefore);
}

// ---- Post-passes ----

TEST_F(MatchingTest, RepeatNeighbourPass) {
  struct Case {
    const char* name;
    int cols, rows;
    // candidates (tiles of ranks 1, 2, 3, 4) and the rank used, per cell
    std::map<int, std::pair<std::vector<int>, int>> cells;
    std::vector<int> chosen;  // expected, cells 1..cols × rows
    std::string log;
  } cases[] = {
      // No interior cell: nothing moves, even with every tile repeated.
      {"two columns", 2, 3, {}, {1, 1, 1, 1, 1, 1}, "T313: 0 (0.0%)"},
      {"two rows", 4, 2, {}, {1, 1, 1, 1, 1, 1, 1, 1}, "T313: 0 (0.0%)"},
      // 4 × 3: interior cells 5 (2,2) and 8 (3,2). Cell 5 repeats tile 1 of its corner and moves
      // up to rank 1 (tile 20); cell 8 uses tile 20 at rank 2 and repeats nobody until cell 5's
      // change, which the same pass sees: it moves to rank 1 (tile 30). The next pass changes
      // nothing, so the last pass's count is 0.
      {"a change seen later in the same pass",
       4,
       3,
       {{2, {{2, 2, 2, 2}, 1}},
        {3, {{3, 3, 3, 3}, 1}},
        {4, {{4, 4, 4, 4}, 1}},
        {5, {{20, 1, 1, 1}, 2}},
        {6, {{6, 6, 6, 6}, 1}},
        {7, {{7, 7, 7, 7}, 1}},
        {8, {{30, 20, 20, 20}, 2}},
        {9, {{9, 9, 9, 9}, 1}},
        {10, {{10, 10, 10, 10}, 1}},
        {11, {{11, 11, 11, 11}, 1}},
        {12, {{12, 12, 12, 12}, 1}}},
       {1, 2, 3, 4, 20, 6, 7, 30, 9, 10, 11, 12},
       "T313: 0 (0.0%)"},
      // 3 × 3 of one tile: the centre changes in each of the 15 passes (rank 1 goes to a random
      // rank of the best V, all holding the same tile): 1 change of 9 cells in the last pass.
      {"15 passes", 3, 3, {}, {1, 1, 1, 1, 1, 1, 1, 1, 1}, "T313: 1 (11.1%)"},
  };
  for (const Case& c : cases) {
    MakeLibraryOfSize(40);
    MakeGrid(c.cols, c.rows);
    SetMethod(kMethodRandomTiles, 2);
    SizeArrays();
    for (int j = 1; j <= c.cols * c.rows; ++j) {
      const auto it = c.cells.find(j);
      if (it == c.cells.end()) {
        SetCandidates(j, {1, 1, 1, 1}, 1);
      } else {
        SetCandidates(j, it->second.first, it->second.second);
      }
    }
    const size_t logBefore = Job().runLog.size();
    RunPostPass(ProgramRun(P()).Engine());
    for (int j = 1; j <= c.cols * c.rows; ++j) EXPECT_EQ(Chosen()[j], c.chosen[j - 1]) << c.name << ", cell " << j;
    ExpectChoicesFollowRanks();
    EXPECT_EQ(LogAfter(logBefore), std::vector<std::string>{c.log}) << c.name;
  }
}

TEST_F(MatchingTest, RepeatNeighbourPassDrawsAmongTheBestVFromRankOne) {
  // The centre of a 3 × 3 grid at rank 1 repeats its neighbours' tile 1; its ranks 1..6 hold
  // tiles 1..6. Rank 1 - 1 = 0 sends it to Random(V) + 1 with V = 3, so its tile is 2 or 3 (or 1
  // again, which repeats and moves it down to rank 1 - 1 once more), never beyond rank 3.
  std::set<int> seen;
  for (int trial = 0; trial < 40; ++trial) {
    P().random.Seed(trial);
    MakeLibraryOfSize(6);
    MakeGrid(3, 3);
    SetMethod(kMethodRandomTiles, 3);
    SizeArrays();
    for (int j = 1; j <= 9; ++j) SetCandidates(j, {1, 1, 1, 1, 1, 1}, 1);
    SetCandidates(5, {1, 2, 3, 4, 5, 6}, 1);
    RunPostPass(ProgramRun(P()).Engine());
    ExpectChoicesFollowRanks();
    seen.insert(Chosen()[5]);
  }
  EXPECT_EQ(seen, (std::set<int>{2, 3}));
}

TEST_F(MatchingTest, VarietyPassKeepsOrRestoresEachRound) {
  // Grids of one row, V = 2 (ranks 1..4), every cell starting at rank 1.
  struct Case {
    const char* name;
    std::vector<std::vector<int>> candidates;  // per cell, ranks 1..4
    std::vector<int> chosen, ranks;            // expected per cell
    std::string log;
  } cases[] = {
      // R = 2: centre 1 moves cell 2 (distance 1) to tile 2 and counts cell 3 (distance 2),
      // centre 3 counts cell 1: avg 5/3, kept. R = 4: centre 1 moves cell 3 (distance 2 < 4);
      // avg 2, kept. R >= 6 find no repeat: avg 0, restored. Log: 0 % of V, 0 / (5/3) - 1.
      {"kept rounds", {{1, 2, 2, 2}, {1, 2, 2, 2}, {1, 2, 2, 2}}, {1, 2, 2}, {1, 2, 2}, "T263: 0% (+-100%)"},
      // R = 2 ends with tiles 1, 3, 2, 3 (avg 5/3). R = 4 (centres 1 and 4): centre 4 moves cell 2
      // to tile 2 and then cell 3 to tile 1, with repeats at distances 2 and 1: avg 1.5 < 5/3, so
      // both changes are undone.
      {"a round restored",
       {{1, 1, 3, 3}, {1, 3, 2, 4}, {2, 1, 4, 1}, {3, 4, 4, 4}},
       {1, 3, 2, 3},
       {1, 2, 1, 1},
       "T263: 0% (+-100%)"},
      // R = 2: tiles 2, 1, 2, 4, avg 5/3. R = 4 moves cells 3, 4 and 2 (repeats at 2, 3, 2): avg 7/3,
      // kept. R = 6 and later move cells 2 and 4 again with repeats at 1 and 3: avg 2 < 7/3, each
      // restored. Log: Round(100 × 2 / 2) and Round((2 / (5/3) - 1) × 100).
      {"kept, then restored",
       {{2, 4, 4, 3}, {2, 1, 2, 1}, {2, 4, 3, 3}, {4, 2, 1, 4}},
       {2, 2, 4, 1},
       {1, 3, 2, 3},
       "T263: 100% (+20%)"},
      // R = 2: tiles 2, 1, 2; only the repeat of cells 1 and 3 (distance 2) is counted, twice: avg
      // 2. R = 4 moves cell 3 to tile 4 with that same repeat: avg 2 equals the best and is kept.
      {"a round as good as the best kept", {{2, 3, 4, 1}, {1, 4, 3, 2}, {2, 4, 4, 4}}, {2, 1, 4}, {1, 1, 2},
       "T263: 0% (+-100%)"},
  };
  for (const Case& c : cases) {
    const int cells = static_cast<int>(c.candidates.size());
    MakeLibraryOfSize(4);
    MakeGrid(cells, 1);
    SetMethod(kMethodOptimizedVariety, 2);
    SizeArrays();
    for (int j = 1; j <= cells; ++j) SetCandidates(j, c.candidates[j - 1], 1);
    const size_t logBefore = Job().runLog.size();
    RunPostPass(ProgramRun(P()).Engine());
    for (int j = 1; j <= cells; ++j) {
      EXPECT_EQ(Chosen()[j], c.chosen[j - 1]) << c.name << ", cell " << j;
      EXPECT_EQ(Table().RecordedRank(j), c.ranks[j - 1]) << c.name << ", cell " << j;
    }
    EXPECT_EQ(LogAfter(logBefore), std::vector<std::string>{c.log}) << c.name;
  }
}

TEST_F(MatchingTest, ForceAllUsesEveryTileACellCanTake) {
  struct Case {
    const char* name;
    int tiles;
    std::vector<int> candidates;  // every cell's ranks 1..2V, 2V = 2 × Round(N / 2)
    std::string usedLine;
  } cases[] = {
      // 6 cells start on tiles 1 and 2 (DistBar 2); tile 3 is every cell's rank 3.
      {"every tile reachable", 3, {1, 2, 3, 3}, "T310: 3/3"},
      {"tile 4 offered to nobody", 4, {1, 2, 3, 3}, "T310: 3/4"},
  };
  for (const Case& c : cases) {
    MakeLibraryOfSize(c.tiles);
    MakeGrid(3, 2);
    SetMethod(kMethodForceAllTiles, 2);
    SizeArrays();
    ASSERT_EQ(Table().Ranks() - 1, static_cast<int>(c.candidates.size())) << c.name;
    for (int j = 1; j <= 6; ++j) SetCandidates(j, c.candidates, 1);
    const size_t logBefore = Job().runLog.size();
    host.progressTexts.clear();
    RunPostPass(ProgramRun(P()).Engine());
    ExpectChoicesFollowRanks();
    int rankSum = 0;
    for (int j = 1; j <= 6; ++j) rankSum += Table().RecordedRank(j);
    EXPECT_EQ(LogAfter(logBefore), (std::vector<std::string>{c.usedLine, Format("T262: %4.2f", rankSum / 6.0f)}))
        << c.name;
    EXPECT_EQ(host.progressTexts, std::vector<std::string>{"T248..."}) << c.name;
    EXPECT_EQ(host.progressMaximum, 6) << c.name;
  }
}

TEST_F(MatchingTest, ForceAllStopsInTheMiddleWithoutLogLines) {
  // Tile 4 is offered to nobody, so the pass never ends early: it lets events run at the 5th cell.
  MakeLibraryOfSize(4);
  MakeGrid(5, 4);
  SetMethod(kMethodForceAllTiles, 2);
  SizeArrays();
  for (int j = 1; j <= 20; ++j) SetCandidates(j, {1, 2, 3, 3}, 1);
  host.onProcessMessages = [&] { ProgressStopClick(P()); };
  const size_t logBefore = Job().runLog.size();
  RunPostPass(ProgramRun(P()).Engine());
  EXPECT_GE(host.processMessagesCalls, 1);
  EXPECT_FALSE(P().status.running);
  EXPECT_TRUE(LogAfter(logBefore).empty());
}

TEST_F(MatchingTest, SpreadPass) {
  struct Case {
    const char* name;
    int tiles;
    std::vector<std::string> log;
  } cases[] = {
      // Nine cells on tile 1 with tile 2 at rank 2: round s = 1 changes nothing; in round s = 2 the
      // first two cells drawn move to tile 2 (a tile used at most once may take one more cell),
      // after which every tile is used.
      {"tiles no more than cells", 2, {"T271: 2"}},
      {"more tiles than cells: no pass", 10, {}},
  };
  for (const Case& c : cases) {
    MakeLibraryOfSize(c.tiles);
    MakeGrid(3, 3);
    SetMethod(kMethodPsychedelic, 3);
    SizeArrays();
    for (int j = 1; j <= 9; ++j) SetCandidates(j, {1, 2, 1, 1, 1, 1}, 1);
    const size_t logBefore = Job().runLog.size();
    host.progressTexts.clear();
    RunPostPass(ProgramRun(P()).Engine());
    ExpectChoicesFollowRanks();
    const std::vector<std::string> log = LogAfter(logBefore);
    const int onTile2 = static_cast<int>(std::count(Chosen().begin() + 1, Chosen().end(), 2));
    if (c.log.empty()) {
      EXPECT_TRUE(log.empty()) << c.name;
      EXPECT_TRUE(host.progressTexts.empty()) << c.name;
      EXPECT_EQ(onTile2, 0) << c.name;
      continue;
    }
    EXPECT_EQ(onTile2, 2) << c.name;  // 18 draws of 9 cells
    EXPECT_EQ(log, (std::vector<std::string>{c.log[0], Format("T262: %4.2f", 11 / 9.0f)})) << c.name;
    EXPECT_EQ(host.progressTexts, std::vector<std::string>{"T248..."}) << c.name;
  }
}

// ---- The final sort ----

TEST_F(MatchingTest, FinalSortGroupsCellsByTileWithTileZeroFirst) {
  MakeGrid(7, 1);
  SizeMatchingArrays(ProgramRun(P()).Engine(), 2);
  const std::vector<int> tiles{0, 3, 0, 2, 0, 1, 3, 2};
  Chosen() = tiles;
  for (int j = 1; j <= 7; ++j) P().plan.cellOrder[j] = j;
  FinalSort(ProgramRun(P()).Engine());
  EXPECT_EQ(Chosen(), (std::vector<int>{0, 0, 0, 1, 2, 2, 3, 3}));
  std::set<int> cells;
  for (int i = 1; i <= 7; ++i) {
    const int cell = P().plan.cellOrder[i];
    EXPECT_EQ(Chosen()[i], tiles[cell]) << "position " << i;
    cells.insert(cell);
  }
  EXPECT_EQ(cells.size(), 7u);
}

TEST_F(MatchingTest, VarietyOfTheMethods) {
  struct Case {
    int method, distBar, tiles, variety;
  } cases[] = {
      {kMethodRandomTiles, 6, 100, 6},
      {kMethodOptimizedVariety, 8, 3, 8},
      {kMethodForceAllTiles, 6, 7, 4},   // Round(3.5)
      {kMethodForceAllTiles, 6, 5, 2},   // Round(2.5), halves to even
      {kMethodForceAllTiles, 6, 1, 1},   // Round(0.5) = 0: at least one
  };
  for (const Case& c : cases) {
    MakeLibraryOfSize(c.tiles);
    SetMethod(c.method, c.distBar);
    EXPECT_EQ(MatchingVariety(ResolveRunSettings(P()).match, P().library.TileCount), c.variety) << c.method << " " << c.tiles;
  }
}

}  // namespace
}  // namespace tessarik::testing
