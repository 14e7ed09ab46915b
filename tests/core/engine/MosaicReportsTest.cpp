#include "engine/MosaicReports.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/Format.h"
#include "support/TestSupport.h"

namespace tessarik {
namespace {

using testing::FileHeldElsewhere;
using testing::TempDir;
using testing::WriteFileBytes;

// A 3 × 2 mosaic of a 5-tile library, counted by hand: tile 2 four times, tile 5 once, one cell
// without a tile; tiles 1, 3 and 4 unused.
const std::vector<int> kChosen = {0, 2, 2, 5, 0, 2, 2};
const std::vector<std::string> kPaths = {"", "/t/a.jpg", "/t/b.jpg", "/t/c.jpg", "/t/d.jpg", "/photos/e e.jpg"};

TEST(MosaicReportsTest, CountsEveryPositionsTile) {
  const std::vector<int> use = CountTileUse(kChosen, 6, 5);
  EXPECT_EQ(use, (std::vector<int>{1, 0, 4, 0, 0, 1}));
}

TEST(MosaicReportsTest, CsvOfAllTilesAndOfTheUsedOnes) {
  const std::vector<int> use = CountTileUse(kChosen, 6, 5);
  const std::string summary =
      "Summary:\r\nMosaic size (HxV): 3 x 2\r\nNumber of tiles: 6\r\nNumber of unique tiles: 2\r\n"
      "Maximum number of a tile: 4 (67%)\r\n";
  EXPECT_EQ(TileUseCsv(use, kPaths, 3, 2, false),
            "Tile ID,Used,File name\r\n1,0 x,a.jpg\r\n2,4 x,b.jpg\r\n3,0 x,c.jpg\r\n4,0 x,d.jpg\r\n5,1 x,e e.jpg\r\n" +
                summary);
  EXPECT_EQ(TileUseCsv(use, kPaths, 3, 2, true), "Tile ID,Used,File name\r\n2,4 x,b.jpg\r\n5,1 x,e e.jpg\r\n" + summary);
}

TEST(MosaicReportsTest, SummaryPercentages) {
  struct Case {
    const char* name;
    std::vector<int> chosen;
    int cols, rows;
    const char* maximumLine;
  };
  const Case cases[] = {
      // No tile used twice: the percentage is Round(100 / cells).
      {"each tile once", {0, 1, 2, 3, 4, 5, 0, 0, 0}, 4, 2, "Maximum number of a tile: 1 (12%)"},
      // No cell has a tile: nothing used, maximum 0.
      {"no tiles", {0, 0, 0, 0, 0}, 2, 2, "Maximum number of a tile: 0 (0%)"},
      {"one tile everywhere", {0, 3, 3, 3}, 3, 1, "Maximum number of a tile: 3 (100%)"},
  };
  for (const Case& c : cases) {
    const std::string csv = TileUseCsv(CountTileUse(c.chosen, c.cols * c.rows, 5), kPaths, c.cols, c.rows, false);
    EXPECT_NE(csv.find(std::string(c.maximumLine) + "\r\n"), std::string::npos) << c.name << "\n" << csv;
  }
}

TEST(MosaicReportsTest, AFileIsLockedWhileAnotherProgramWritesOrLocksIt) {
  TempDir dir;
  const auto file = dir / "TileDetails.csv";
  EXPECT_FALSE(FileLocked(file)) << "a missing file";
  WriteFileBytes(file, "old");
  EXPECT_FALSE(FileLocked(file)) << "a file nobody holds";
  {
    FileHeldElsewhere reader(file, O_RDONLY);
    EXPECT_FALSE(FileLocked(file)) << "a program that only reads it";
  }
  {
    FileHeldElsewhere writer(file, O_WRONLY | O_APPEND);
    EXPECT_TRUE(FileLocked(file)) << "a program that has it open for writing";
  }
  {
    FileHeldElsewhere locker(file, O_RDONLY, true);
    EXPECT_TRUE(FileLocked(file)) << "a program holding a lock on it";
  }
  EXPECT_FALSE(FileLocked(file)) << "released again";
  std::filesystem::create_directory(dir / "folder");
  EXPECT_TRUE(FileLocked(dir / "folder")) << "a folder cannot be replaced by a report";
}

// The catalogue's places: tile k at column (k - 1) % 12, row (k - 1) / 12.
int PlaceX(int k) { return ((k - 1) % 12) * 284 + 84; }
int PlaceY(int k) { return ((k - 1) / 12) * 380 + 188; }
bool IsDark(Pixel32 p) { return p.r < 100 && p.g < 100 && p.b < 100; }
bool AnyDark(const Bitmap32& picture, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (IsDark(picture.At(x, y))) return true;
  return false;
}

class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Result<TextPainter> opened = TextPainter::Open();
    ASSERT_TRUE(opened.ok()) << opened.error().Describe();
    text.emplace(std::move(*opened));
  }
  std::optional<TextPainter> text;
};

TEST_F(CatalogueTest, ShowsTheFirst72TilesWithCrossesAndBars) {
  // 100 tiles; tile 1 used 4 times, tile 2 twice, the rest unused. Tile 3 cannot be read.
  std::vector<int> use(101, 0);
  use[1] = 4;
  use[2] = 2;
  std::vector<std::string> paths(101);
  for (int k = 1; k <= 100; ++k) paths[k] = Format("/lib/tile%d.jpg", k);
  std::vector<int> loaded;
  auto load = [&](int k, Bitmap32& picture) {
    loaded.push_back(k);
    if (k == 3) return false;
    picture = Bitmap32(300, 300, Pixel32{0, 200, 0, 255});  // green
    return true;
  };
  const Bitmap32 sheet = DrawTileCatalogue(*text, "Holiday.lst", use, paths, load);
  ASSERT_EQ(sheet.Width(), 3508);
  ASSERT_EQ(sheet.Height(), 2480);
  ASSERT_EQ(loaded.size(), 72u);
  EXPECT_EQ(loaded.back(), 72);

  // A used tile shows its picture and a silver bar of use / maxUse × 200 pixels.
  EXPECT_EQ(sheet.At(PlaceX(1) + 5, PlaceY(1) + 112), (Pixel32{0, 200, 0, 255}));
  const Pixel32 silver{192, 192, 192, 255};
  EXPECT_EQ(sheet.At(PlaceX(1) + 195, PlaceY(1) + 312), silver);  // the bar of 4 ends at x + 200
  EXPECT_NE(sheet.At(PlaceX(1) + 205, PlaceY(1) + 312), silver);
  EXPECT_EQ(sheet.At(PlaceX(2) + 95, PlaceY(2) + 312), silver);    // the bar of 2 ends at x + 100
  EXPECT_NE(sheet.At(PlaceX(2) + 105, PlaceY(2) + 312), silver);
  // An unused tile is crossed out in red, corner to corner.
  const Pixel32 red{0, 0, 255, 255};
  for (int k : {4, 72}) {
    EXPECT_EQ(sheet.At(PlaceX(k) + 112, PlaceY(k) + 112), red) << k;
    EXPECT_EQ(sheet.At(PlaceX(k) + 20, PlaceY(k) + 20), red) << k;
    EXPECT_EQ(sheet.At(PlaceX(k) + 204, PlaceY(k) + 20), red) << k;
  }
  // Unused tile 3 could not be read: it is crossed out on an empty place.
  EXPECT_EQ(sheet.At(PlaceX(3) + 112, PlaceY(3) + 112), red);
  EXPECT_NE(sheet.At(PlaceX(3) + 5, PlaceY(3) + 112), (Pixel32{0, 200, 0, 255}));
  // The title, and a caption under every tile.
  EXPECT_TRUE(AnyDark(sheet, 100, 60, 600, 110));
  EXPECT_TRUE(AnyDark(sheet, PlaceX(72), PlaceY(72) + 232, PlaceX(72) + 200, PlaceY(72) + 252));
}

TEST_F(CatalogueTest, LongFileNamesGoOnTwoLines) {
  struct Case {
    std::string name;
    bool secondLine;
  };
  const Case cases[] = {
      {"short.jpg", false},
      {"exactly-19-char.jpg", false},  // split, with an empty second line
      {"twenty-three-chars1.jpg", true},
  };
  for (const Case& c : cases) {
    std::vector<int> use = {0, 1};
    const std::vector<std::string> paths = {"", "/lib/" + c.name};
    auto none = [](int, Bitmap32&) { return false; };
    const Bitmap32 sheet = DrawTileCatalogue(*text, "L.lst", use, paths, none);
    const int x = PlaceX(1), y = PlaceY(1);
    EXPECT_TRUE(AnyDark(sheet, x, y + 232, x + 250, y + 252)) << c.name;
    EXPECT_EQ(AnyDark(sheet, x + 32, y + 258, x + 280, y + 276), c.secondLine) << c.name;
  }
}

class LayoutPlanTest : public CatalogueTest {};

TEST_F(LayoutPlanTest, NumbersCellsOnPaleTileColoursWithScales) {
  // A 6 × 4 grid of 10-pixel cells; tile 1 red, tile 2 blue. Cell n in column (n - 1) / 4, row
  // (n - 1) % 4 has tile 1 in the first column, tile 2 in the second, none elsewhere.
  TileLibrary library;
  library.SizeArrays(2);
  library.blocks[1].red.fill(200);
  library.blocks[2].blue.fill(200);
  CellLayout layout;
  layout.LayOutGrid(6, 4, 10, 10);
  for (LayoutCell& cell : layout.cells) {
    cell.x = cell.column * 10;
    cell.y = cell.row * 10;
  }
  std::vector<int> chosen(25, 0), order(25, 0);
  for (int i = 1; i <= 24; ++i) {
    order[i] = i;
    chosen[i] = i <= 4 ? 1 : i <= 8 ? 2 : 0;
  }
  LayoutPlanInput input{6, 4, 60, 40, 20, chosen, order, &layout, &library};
  int calls = 0;
  const Bitmap32 plan = DrawLayoutPlan(*text, input, [&](int) { ++calls; });
  ASSERT_EQ(plan.Width(), 11 * 24);
  ASSERT_EQ(plan.Height(), 9 * 24);
  EXPECT_EQ(calls, 0);  // the gauge moves only for plans of more than 200 cells

  // Column 1, row 1 (cell 1): px = py = 78; its square (72..95) is bordered white and filled
  // with a pale red; column 3 has no tile: white.
  auto pale = [](Hsl c) { return HslToPixel({c.h, c.s * 0.6f, c.l + (1 - c.l) * 0.8f}); };
  EXPECT_EQ(plan.At(72, 80), (Pixel32{255, 255, 255, 255}));
  EXPECT_EQ(plan.At(74, 93), pale(RgbToHsl(200, 0, 0)));
  EXPECT_EQ(plan.At(24 + 74, 93), pale(RgbToHsl(0, 0, 200)));
  EXPECT_EQ(plan.At(48 + 74, 93), (Pixel32{255, 255, 255, 255}));
  EXPECT_TRUE(AnyDark(plan, 78, 78, 90, 92));  // the tile number

  const Pixel32 grey{128, 128, 128, 255};
  // The top scale starts at 3u with a long tick (2.1u .. 2.4u) and its number 0 above it.
  EXPECT_EQ(plan.At(72, 50), grey);
  EXPECT_EQ(plan.At(72, 57), grey);
  // One millimetre-division: u × cols × 10 / (cols × 21 + 1) = 11.34 pixels; short ticks end at 2.2u.
  EXPECT_EQ(plan.At(83, 52), grey);
  EXPECT_NE(plan.At(83, 55), grey);
  // Left scale: a long tick from 2u to 2.3u at y = 3u.
  EXPECT_EQ(plan.At(48, 72), grey);
  EXPECT_EQ(plan.At(54, 72), grey);
  // Guide lines every 4 cells: x = 6u and y = 6u.
  EXPECT_EQ(plan.At(144, 150), grey);
  EXPECT_EQ(plan.At(200, 144), grey);
  // The blue numbers: column 1 below the plan, row 1 at its right.
  auto anyBlue = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (plan.At(x, y).b > 200 && plan.At(x, y).r < 100) return true;
    return false;
  };
  EXPECT_TRUE(anyBlue(78, 7 * 24 + 6, 90, 7 * 24 + 20));
  EXPECT_TRUE(anyBlue(9 * 24 + 6, 78, 9 * 24 + 20, 92));
}

TEST_F(LayoutPlanTest, LongTileNumbersFitTheirCellsWithoutTouching) {
  // A 12 × 8 grid whose neighbours carry 3-, 4- and 5-digit tile numbers, the widest digits among
  // them; every number must lie inside its own cell's square, clear of every other number.
  struct Case { int tiles; std::vector<int> numbers; };
  const Case cases[] = {{1500, {143, 1232, 1485, 100, 935}},
                        {9999, {8888, 9999, 4444, 1000, 7070}},
                        {65535, {65535, 48888, 10000, 99, 20202}}};
  for (const Case& c : cases) {
    TileLibrary library;
    library.SizeArrays(c.tiles);
    const int cols = 12, rows = 8;
    CellLayout layout;
    layout.LayOutGrid(cols, rows, 20, 20);
    for (LayoutCell& cell : layout.cells) {
      cell.x = cell.column * 20;
      cell.y = cell.row * 20;
    }
    std::vector<int> chosen(cols * rows + 1, 0), order(cols * rows + 1, 0);
    for (int i = 1; i <= cols * rows; ++i) {
      order[i] = i;
      chosen[i] = c.numbers[static_cast<size_t>(i) % c.numbers.size()];
    }
    LayoutPlanInput input{cols, rows, cols * 20, rows * 20, 20, chosen, order, &layout, &library};
    std::vector<PlanNumberBox> boxes;
    const Bitmap32 plan = DrawLayoutPlan(*text, input, [](int) {}, &boxes);
    ASSERT_EQ(boxes.size(), static_cast<size_t>(cols * rows)) << c.tiles;
    const int u = plan.Width() / (cols + 5);
    EXPECT_EQ(plan.Height(), (rows + 5) * u);
    for (const PlanNumberBox& box : boxes) {
      // The cell's square: u wide from 3u plus its column's place.
      const LayoutCell& cell = layout.cells[static_cast<size_t>(box.cell)];
      const int left = (cell.column + 3) * u, top = (cell.row + 3) * u;
      EXPECT_GT(box.width, 0);
      EXPECT_GE(box.left, left) << c.tiles << " cell " << box.cell;
      EXPECT_GE(box.top, top) << c.tiles << " cell " << box.cell;
      EXPECT_LE(box.left + box.width, left + u) << c.tiles << " cell " << box.cell;
      EXPECT_LE(box.top + box.height, top + u) << c.tiles << " cell " << box.cell;
      // The number was written in it.
      EXPECT_TRUE(AnyDark(plan, box.left, box.top, box.left + box.width, box.top + box.height)) << box.cell;
    }
    for (size_t a = 0; a < boxes.size(); ++a) {
      for (size_t b = a + 1; b < boxes.size(); ++b) {
        const PlanNumberBox& p = boxes[a];
        const PlanNumberBox& q = boxes[b];
        const bool apart = p.left + p.width <= q.left || q.left + q.width <= p.left || p.top + p.height <= q.top ||
                           q.top + q.height <= p.top;
        EXPECT_TRUE(apart) << c.tiles << ": cells " << p.cell << " and " << q.cell;
      }
    }
    // Readable type: never below the floor, and the plan's own size when the numbers are short.
    EXPECT_GE(PlanNumberSize(*text, u, 65535), kPlanNumberMinimumSize);
  }
  EXPECT_EQ(PlanNumberSize(*text, 24, 12), 8);
  EXPECT_LT(PlanNumberSize(*text, 24, 8888), 8);
  EXPECT_EQ(PlanUnit(*text, 8888), 24);
}

TEST_F(LayoutPlanTest, LargePlansMoveTheGaugeFiftyTimes) {
  TileLibrary library;
  library.SizeArrays(1);
  CellLayout layout;
  layout.LayOutGrid(20, 15, 4, 4);
  std::vector<int> chosen(301, 0), order(301, 0);
  for (int i = 1; i <= 300; ++i) order[i] = i;
  LayoutPlanInput input{20, 15, 80, 60, 20, chosen, order, &layout, &library};
  std::vector<int> positions;
  const Bitmap32 plan = DrawLayoutPlan(*text, input, [&](int i) { positions.push_back(i); });
  ASSERT_EQ(positions.size(), 50u);
  EXPECT_EQ(positions.front(), 6);
  EXPECT_EQ(positions.back(), 300);
  // No cell has a tile: the plan area holds no coloured square, only white and the grey guides.
  for (int y = 72; y < 18 * 24; ++y)
    for (int x = 72; x < 23 * 24; ++x) {
      const Pixel32 p = plan.At(x, y);
      ASSERT_TRUE(p == (Pixel32{255, 255, 255, 255}) || p == (Pixel32{128, 128, 128, 255})) << x << "," << y;
    }
}

}  // namespace
}  // namespace tessarik
