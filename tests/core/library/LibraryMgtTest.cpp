// The block measurement, the luminance index and the data file's text.
#include "library/LibraryMgt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tessarik {
namespace {

// ---- MeasureBlocks ------------------------------------------------------------------------------

// 100 × 100 with red = x, blue = y, green = x mod 5. Blocks are Round(97 / 3) = 32 pixels wide and
// high, the step Round(32 / 8 + 0.5) = Round(4.5) = 4, so the samples of block column 1 are the
// columns 0, 4, ..., 28 (8 per side, 64 per block) and columns 96..99 are never looked at.
TEST(LibraryMeasureBlocks, HundredSquareHas32PixelBlocksSampledEvery4Pixels) {
  Bitmap24 picture(100, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) picture.At(x, y) = Pixel24{uint8_t(y), uint8_t(x % 5), uint8_t(x)};

  BlockMeasurement m;
  ASSERT_TRUE(MeasureBlocks(picture, m));
  // Means of the sampled coordinates: 0..28 -> 14, 32..60 -> 46, 64..92 -> 78.
  // Green: block column 1 samples x mod 5 = 0,4,3,2,1,0,4,3 (mean 2.125), column 2 2,1,0,4,3,2,1,0
  // (1.625), column 3 4,3,2,1,0,4,3,2 (2.375): all round to 2, while 100 × the unrounded means round
  // to 212 (212.5, to even), 162 (162.5) and 238 (237.5).
  const int expectedByThird[3] = {14, 46, 78};
  for (int x = 1; x <= 3; ++x) {
    for (int y = 1; y <= 3; ++y) {
      SCOPED_TRACE("block " + std::to_string(x) + "," + std::to_string(y));
      EXPECT_EQ(m.blocks.red[BlockIndex(x, y)], expectedByThird[x - 1]);
      EXPECT_EQ(m.blocks.blue[BlockIndex(x, y)], expectedByThird[y - 1]);
      EXPECT_EQ(m.blocks.green[BlockIndex(x, y)], 2);
    }
  }
  // Round(3 × (212 + 162 + 238) / 9) = 204, where the rounded means would give 200.
  EXPECT_EQ(m.luminance, 204);
  EXPECT_EQ(m.meanRed, 46);
  EXPECT_EQ(m.meanGreen, 2);
  EXPECT_EQ(m.meanBlue, 46);
}

// 9 × 9: blocks of 2 × 2 pixels, every pixel sampled. Red = green = x gives block means 0.5, 2.5
// and 4.5, which round to the even neighbours 0, 2 and 4.
TEST(LibraryMeasureBlocks, MeansRoundHalvesToEven) {
  Bitmap24 picture(9, 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) picture.At(x, y) = Pixel24{0, uint8_t(x), uint8_t(x)};
  BlockMeasurement m;
  ASSERT_TRUE(MeasureBlocks(picture, m));
  for (int y = 1; y <= 3; ++y) {
    EXPECT_EQ(m.blocks.red[BlockIndex(1, y)], 0);
    EXPECT_EQ(m.blocks.red[BlockIndex(2, y)], 2);
    EXPECT_EQ(m.blocks.green[BlockIndex(3, y)], 4);
  }
  EXPECT_EQ(m.luminance, 250);  // (50 + 250 + 450) × 3 / 9
  EXPECT_EQ(m.meanGreen, 2);    // (0 + 2 + 4) × 3 / 9
}

TEST(LibraryMeasureBlocks, PictureTooSmallForABlockFailsAndStoresNothing) {
  struct Case {
    int w, h;
    bool readable;
  };
  // Round((W - 3) / 3) is 0 up to W = 4 and 1 from W = 5.
  const Case cases[] = {{4, 100, false}, {100, 4, false}, {0, 0, false}, {5, 5, true}, {5, 100, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Bitmap24 picture(c.w, c.h, Pixel24{200, 150, 100});
    BlockMeasurement m;
    m.blocks.red.fill(7);
    m.luminance = 77;
    EXPECT_EQ(MeasureBlocks(picture, m), c.readable);
    EXPECT_EQ(m.blocks.red[BlockIndex(3, 3)], c.readable ? 100 : 7);
    EXPECT_EQ(m.luminance, c.readable ? 15000 : 77);
  }
}

// A part of a larger 32-bit picture read in place measures as its copy does: the part's own
// origin, rows of the whole picture's stride, and for a part touching the right and bottom edges.
TEST(LibraryMeasureBlocks, PartReadInPlaceMeasuresAsItsCopy) {
  Bitmap32 whole(61, 47);
  for (int y = 0; y < 47; ++y)
    for (int x = 0; x < 61; ++x)
      whole.At(x, y) = Pixel32{uint8_t(x * 7 + y), uint8_t(x * y), uint8_t(3 * x + 11 * y), uint8_t(x)};
  struct Part {
    int left, top, w, h;
  };
  const Part parts[] = {{0, 0, 20, 20}, {13, 5, 33, 17}, {28, 30, 33, 17}, {1, 2, 5, 9}, {60, 0, 1, 47}};
  for (const Part& p : parts) {
    SCOPED_TRACE(std::to_string(p.left) + "," + std::to_string(p.top) + " " + std::to_string(p.w) + "x" +
                 std::to_string(p.h));
    Bitmap24 copy(p.w, p.h);
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) {
        const Pixel32 q = whole.At(p.left + x, p.top + y);
        copy.At(x, y) = Pixel24{q.b, q.g, q.r};
      }
    BlockMeasurement fromCopy, inPlace;
    const bool copyReadable = MeasureBlocks(copy, fromCopy);
    ASSERT_EQ(MeasureBlocks(whole, p.left, p.top, p.w, p.h, inPlace), copyReadable);
    if (!copyReadable) continue;
    EXPECT_EQ(inPlace.blocks.red, fromCopy.blocks.red);
    EXPECT_EQ(inPlace.blocks.green, fromCopy.blocks.green);
    EXPECT_EQ(inPlace.blocks.blue, fromCopy.blocks.blue);
    EXPECT_EQ(inPlace.luminance, fromCopy.luminance);
    EXPECT_EQ(inPlace.meanGreen, fromCopy.meanGreen);
  }
}

// ---- The luminance index ------------------------------------------------------------------------

TEST(LibraryLumIndex, ShellSortOrdersTiesByItsGaps) {
  // Five tiles, luminances 2, 1, 1, 1, 1. The gap-4 pass swaps positions 1 and 5, so tile 5 comes
  // first; the gap-1 pass never moves equal keys. A stable sort would give 2, 3, 4, 5, 1.
  std::vector<int> keys = {0, 2, 1, 1, 1, 1};
  std::vector<int> tiles = {0, 1, 2, 3, 4, 5};
  SortPairs(keys, tiles, 5);
  EXPECT_EQ(keys, (std::vector<int>{0, 1, 1, 1, 1, 2}));
  EXPECT_EQ(tiles, (std::vector<int>{0, 5, 2, 3, 4, 1}));
}

TEST(LibraryLumIndex, ShellSortSortsAndKeepsPairs) {
  // Enough elements for the gaps 40, 13, 4, 1; keys repeat so that ties occur.
  const int n = 150;
  std::vector<int> keys(n + 1), tiles(n + 1);
  uint32_t seed = 99;
  for (int i = 1; i <= n; ++i) {
    seed = seed * 1103515245u + 12345u;
    keys[i] = int(seed >> 16) % 60;
    tiles[i] = i;
  }
  const std::vector<int> original = keys;
  SortPairs(keys, tiles, n);
  EXPECT_TRUE(std::is_sorted(keys.begin() + 1, keys.end()));
  std::vector<int> seen(n + 1, 0);
  for (int i = 1; i <= n; ++i) {
    EXPECT_EQ(keys[i], original[tiles[i]]) << "position " << i;
    ++seen[tiles[i]];
  }
  EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), 1), n);
}

// LumStart worked out by hand: {first level, last level, value} runs.
struct LevelRun {
  int from, to, value;
};

std::array<int, kLevels> Levels(std::initializer_list<LevelRun> runs) {
  std::array<int, kLevels> levels{};
  levels.fill(-1);
  for (const LevelRun& r : runs)
    for (int v = r.from; v <= r.to; ++v) levels[v] = r.value;
  return levels;
}

TEST(LibraryLumIndex, LevelStarts) {
  struct Case {
    const char* name;
    std::vector<int> luminance;  // tiles 1..N
    std::vector<int> sortedTile;
    std::array<int, kLevels> lumStart;
  };
  const Case cases[] = {
      // Entries 0 and 1 keep 1; the rest are filled from entry 255 = 0.
      {"no tiles", {}, {}, Levels({{0, 1, 1}, {2, 255, 0}})},
      {"one tile", {12345}, {1}, Levels({{0, 255, 1}})},
      // Level 50 takes position 1, which counts as empty, so the second tile's position 2 replaces
      // it; levels 2..49 fill towards it, levels 51..254 halfway to 255 = 3: Round(2.5) = 2.
      {"all tiles on one level", {5000, 5000, 5000}, {1, 2, 3}, Levels({{0, 1, 1}, {2, 254, 2}, {255, 255, 3}})},
      // Sorted: 1000 (tile 2), 2000 (1), 2000 (4), 4000 (3). Level 10 holds position 1 and so
      // counts as empty; level 20 = 2, level 40 = 4. Level 21 = Round((4 + 2) / 2) = 3, level 22 =
      // Round((4 + 3) / 2) = 4.
      {"levels between tiles interpolated",
       {2000, 1000, 4000, 2000},
       {2, 1, 4, 3},
       Levels({{0, 1, 1}, {2, 20, 2}, {21, 21, 3}, {22, 255, 4}})},
      // The brightest tile sits at level 255, reached through entry 255 = N.
      {"tile at level 255", {25500, 0}, {2, 1}, Levels({{0, 1, 1}, {2, 255, 2}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TileLibrary library;
    const int n = int(c.luminance.size());
    library.SizeArrays(n);
    std::vector<int> luminance = {0};
    luminance.insert(luminance.end(), c.luminance.begin(), c.luminance.end());
    BuildLumIndex(library, luminance);
    std::vector<int> sortedTile(library.SortedTile.begin() + 1, library.SortedTile.end());
    EXPECT_EQ(sortedTile, c.sortedTile);
    for (int s = 1; s <= n; ++s) EXPECT_EQ(library.SortedLum[s], luminance[library.SortedTile[s]]);
    for (int v = 0; v < kLevels; ++v) EXPECT_EQ(library.LumStart[v], c.lumStart[v]) << "level " << v;
  }
}

// ---- The data file ------------------------------------------------------------------------------

// One tile of luminance 25500 whose block means say where they belong: red 10x + y, green
// 100 + 10x + y, blue 200 + 10x + y.
TileLibrary OneTileLibrary() {
  TileLibrary library;
  library.name = "One.lst";
  library.TilePaths = {"", "/pictures/one.jpg"};
  library.SizeArrays(1);
  for (int x = 1; x <= 3; ++x) {
    for (int y = 1; y <= 3; ++y) {
      library.blocks[1].red[BlockIndex(x, y)] = uint8_t(10 * x + y);
      library.blocks[1].green[BlockIndex(x, y)] = uint8_t(100 + 10 * x + y);
      library.blocks[1].blue[BlockIndex(x, y)] = uint8_t(200 + 10 * x + y);
    }
  }
  BuildLumIndex(library, {0, 25500});
  return library;
}

std::string Repeat(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

TEST(LibraryDataFile, EmptyLibraryIs256LevelLines) {
  TileLibrary library;
  library.SizeArrays(0);
  BuildLumIndex(library, {0});
  const std::string expected = Repeat("    1\r\n", 2) + Repeat("    0\r\n", 254);
  EXPECT_EQ(FormatLibraryData(library), expected);
}

TEST(LibraryDataFile, OneTileByteForByte) {
  const std::string expected = "25500    1\r\n" + Repeat("    1\r\n", 256) +
                               "   11  111  211\r\n"
                               "   12  112  212\r\n"
                               "   13  113  213\r\n"
                               "   21  121  221\r\n"
                               "   22  122  222\r\n"
                               "   23  123  223\r\n"
                               "   31  131  231\r\n"
                               "   32  132  232\r\n"
                               "   33  133  233\r\n";
  const TileLibrary library = OneTileLibrary();
  EXPECT_EQ(FormatLibraryData(library), expected);

  TileLibrary read;
  read.name = library.name;
  read.TilePaths = library.TilePaths;
  read.SizeArrays(1);
  ASSERT_TRUE(ParseLibraryData(expected, read).ok());
  EXPECT_EQ(read, library);
}

TEST(LibraryDataFile, ThreeTilesRoundTripWith10NPlus256Lines) {
  TileLibrary library;
  library.SizeArrays(3);
  for (int t = 1; t <= 3; ++t) {
    library.blocks[t].red.fill(uint8_t(t * 80));
    library.blocks[t].green.fill(uint8_t(255 - t));
    library.blocks[t].blue[BlockIndex(2, 3)] = uint8_t(t);
  }
  BuildLumIndex(library, {0, 300, 99, 25500});
  const std::string text = FormatLibraryData(library);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10 * 3 + 256);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 10 * 3 + 256);

  TileLibrary read;
  read.SizeArrays(3);
  ASSERT_TRUE(ParseLibraryData(text, read).ok());
  EXPECT_EQ(read, library);
  EXPECT_EQ(FormatLibraryData(read), text);
}

TEST(LibraryDataFile, DamagedTextFailsAndLeavesTheRecordAsItWas) {
  const std::string good = FormatLibraryData(OneTileLibrary());
  const size_t blockStart = good.find("   11  111  211");
  struct Case {
    const char* name;
    std::function<std::string(std::string)> damage;
    const char* messagePart;
  };
  const Case cases[] = {
      {"ends early", [](std::string t) { return t.substr(0, t.size() - 17); }, "ends early"},
      {"empty", [](std::string) { return std::string(); }, "ends early"},
      {"a letter in a field", [&](std::string t) { return t.replace(blockStart + 3, 1, "x"); }, "not a number"},
      {"a blank field", [&](std::string t) { return t.replace(blockStart, 5, "     "); }, "empty field"},
      {"a sign", [&](std::string t) { return t.replace(blockStart, 5, "   -1"); }, "not a number"},
      {"a short line", [&](std::string t) { return t.replace(blockStart, 15, "   11  111"); }, "too short"},
      {"block mean above 255", [&](std::string t) { return t.replace(blockStart, 5, "  256"); },
       "holds the red block mean 256, outside 0..255"},
      {"luminance above 25500", [](std::string t) { return t.replace(0, 5, "25501"); },
       "holds the luminance 25501, outside 0..25500"},
      {"tile number above N", [](std::string t) { return t.replace(5, 5, "    2"); }, "holds the tile number 2, outside 1..1"},
      {"tile number 0", [](std::string t) { return t.replace(5, 5, "    0"); }, "holds the tile number 0, outside 1..1"},
      {"level start above N", [](std::string t) { return t.replace(12, 5, "    9"); },
       "holds the level start 9, outside 1..1"},
      {"lines beyond N tiles", [](std::string t) { return t + "    1    1    1\r\n"; }, "more lines"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TileLibrary library = OneTileLibrary();
    library.blocks[1].red.fill(42);
    library.LumStart.fill(1);
    const TileLibrary before = library;
    Status parsed = ParseLibraryData(c.damage(good), library);
    ASSERT_FALSE(parsed.ok());
    EXPECT_NE(parsed.error().message.find(c.messagePart), std::string::npos) << parsed.error().message;
    EXPECT_EQ(library, before);
  }
}

TEST(LibraryDataFile, LineEndsAndTrailingBlankLinesAreAccepted) {
  const std::string crlf = FormatLibraryData(OneTileLibrary());
  std::string lf;
  for (char c : crlf)
    if (c != '\r') lf += c;
  for (const std::string& text : {lf, crlf + "\r\n", lf.substr(0, lf.size() - 1)}) {
    TileLibrary read;
    read.SizeArrays(1);
    ASSERT_TRUE(ParseLibraryData(text, read).ok());
    EXPECT_EQ(read.blocks, OneTileLibrary().blocks);
  }
}

}  // namespace
}  // namespace tessarik
