// A whole mosaic from a library of flat colours: the picture must show, in every cell, one of the
// cell's best candidates, and nothing outside the cells may change.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/Arith.h"
#include "core/Format.h"
#include "engine/Matching.h"
#include "engine/Similarity.h"
#include "imaging/PictureIO.h"
#include "job/BuildPipeline.h"
#include "job/LibraryLoad.h"
#include "library/LibraryMgt.h"
#include "support/ProgramFixture.h"
#include "job/SourceHandlers.h"

namespace tessarik {
namespace {

class MosaicEndToEndTest : public testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    // 27 flat tiles: every mix of three levels of red, green and blue.
    const auto folder = home / "tiles";
    std::filesystem::create_directories(folder);
    for (int r : {20, 130, 240}) {
      for (int g : {20, 130, 240}) {
        for (int b : {20, 130, 240}) {
          const Color color = MakeColor(r, g, b);
          const auto file = folder / Format("tile-%03d-%03d-%03d.bmp", r, g, b);
          ASSERT_TRUE(WriteBmp(file, Bitmap32(64, 48, ColorToPixel(color)), 300).ok());
          tileColors[PixelToColor(ColorToPixel(color))] = file.filename().string();
        }
      }
    }
    Result<LibraryInfo> created = CreateLibraryFromFolder(P(), folder, "Flat");
    ASSERT_TRUE(created.ok()) << created.error().Describe();
    ASSERT_EQ(P().library.TileCount, 27);

    // A source of smooth colour bands, 400 × 300.
    Bitmap32 source(400, 300);
    for (int y = 0; y < 300; ++y) {
      for (int x = 0; x < 400; ++x) {
        source.At(x, y) = Pixel32{static_cast<uint8_t>(y * 255 / 299), static_cast<uint8_t>(128),
                                  static_cast<uint8_t>(x * 255 / 399), 255};
      }
    }
    ASSERT_TRUE(WritePng(home / "source.png", source).ok());
    ASSERT_TRUE(OpenSource(P(), home / "source.png").ok());
  }

  // The tile (by file name) whose flat colour a pixel shows, "" when none.
  std::string TileShownBy(Pixel32 p) {
    const auto found = tileColors.find(PixelToColor(p));
    return found == tileColors.end() ? std::string() : found->second;
  }

  std::map<Color, std::string> tileColors;
};

TEST_F(MosaicEndToEndTest, EveryCellShowsOneOfItsBestCandidates) {
  struct Case { const char* name; int method; };
  const Case cases[] = {{"random tiles", 0}, {"optimized variety", 1}, {"psychedelic", 4}};
  for (const Case& c : cases) {
    Change("AmountBar", 12);
    Change("CellsizeBar", 24);
    Change("MethodBox", c.method);
    P().random.Seed(11);
    CreateMosaic(P(), nullptr);
    ASSERT_TRUE(P().job.mosaicComplete) << c.name;

    const GridQuantities& g = G();
    const Bitmap32& picture = P().status.resultView;
    ASSERT_EQ(picture.Width(), g.resultW);
    ASSERT_EQ(picture.Height(), g.resultH);
    const int o = 2 * g.margin + g.jitter;
    // "Random tiles" picks among the best V; the other methods may move a cell to any of its 2V.
    const int ranks = c.method == 0 ? C().quality.DistBar.position : 2 * C().quality.DistBar.position;
    for (int j = 1; j <= g.cols * g.rows; ++j) {
      const LayoutCell& cell = P().layout.cells[j];
      if (cell.x + g.cellW > g.mosW || cell.y + g.cellH > g.mosH) continue;
      const std::string shown = TileShownBy(picture.At(cell.x + o + g.cellW / 2, cell.y + o + g.cellH / 2));
      ASSERT_FALSE(shown.empty()) << c.name << ": cell " << j << " shows no tile";
      bool candidate = false;
      for (int k = 1; k <= ranks; ++k) {
        const int tile = P().plan.candidates.Tile(k, j);
        candidate = candidate || std::filesystem::path(P().library.TilePaths[tile]).filename() == shown;
      }
      EXPECT_TRUE(candidate) << c.name << ": cell " << j << " shows " << shown;
    }
    // Outside the mosaic area the result keeps the background colour.
    for (int x = 0; x < g.resultW; x += 7) {
      EXPECT_EQ(picture.At(x, o - 1), ColorToPixel(kWhite)) << c.name;
      EXPECT_EQ(picture.At(x, o + g.mosH), ColorToPixel(kWhite)) << c.name;
    }
    for (int y = 0; y < g.resultH; y += 7) {
      EXPECT_EQ(picture.At(o - 1, y), ColorToPixel(kWhite)) << c.name;
      EXPECT_EQ(picture.At(o + g.mosW, y), ColorToPixel(kWhite)) << c.name;
    }
  }
}

TEST_F(MosaicEndToEndTest, TheMosaicResemblesItsSource) {
  Change("AmountBar", 12);
  Change("CellsizeBar", 24);
  P().random.Seed(11);  // the random picks among the best candidates, the same every time
  CreateMosaic(P(), nullptr);
  const Similarity matched = MosaicSimilarity(P().settings.grid, P().status.resultView, P().job.workingSource);

  // The same mosaic with every cell's tile at its worst candidate must be further from the source.
  Bitmap32 scrambled = P().status.resultView;
  const GridQuantities& g = G();
  const int o = 2 * g.margin + g.jitter;
  const int worst = 2 * C().quality.DistBar.position;
  for (int j = 1; j <= g.cols * g.rows; ++j) {
    const LayoutCell& cell = P().layout.cells[j];
    const int tile = P().plan.candidates.Tile(worst, j);
    if (tile == 0) continue;
    const Pixel32 color = ColorToPixel(MakeColor(P().library.TileRed(tile, 2, 2), P().library.TileGreen(tile, 2, 2),
                                                 P().library.TileBlue(tile, 2, 2)));
    for (int y = 0; y < g.cellH; ++y) {
      for (int x = 0; x < g.cellW; ++x) scrambled.At(cell.x + o + x, cell.y + o + y) = color;
    }
  }
  P().status.resultView = scrambled;
  const Similarity worse = MosaicSimilarity(P().settings.grid, P().status.resultView, P().job.workingSource);
  EXPECT_LT(matched.meanAbsoluteDifference, worse.meanAbsoluteDifference);
  EXPECT_GT(matched.psnr, worse.psnr);
  // 27 flat colours three levels apart cannot come closer than about a quarter of that spacing.
  EXPECT_LT(matched.meanAbsoluteDifference, 45);
}

// The passes that reseed the generator derive their seeds from a given seed: the same seed repeats
// the mosaic byte for byte, another seed gives another one. (On a flat source every cell has the
// same candidates, so which cells "Psychedelic colors" moves is the generator's choice alone.)
TEST_F(MosaicEndToEndTest, ASeedRepeatsEveryMethodThatReseeds) {
  for (const int method : {kMethodForceAllTiles, kMethodPsychedelic}) {
    if (method == kMethodPsychedelic) {
      ASSERT_TRUE(WritePng(home / "flat.png", Bitmap32(400, 300, Pixel32{90, 140, 200, 255})).ok());
      ASSERT_TRUE(OpenSource(P(), home / "flat.png").ok());
    }
    auto run = [&](uint64_t seed) {
      Change("AmountBar", 12);
      Change("CellsizeBar", 24);
      Change("MethodBox", method);
      P().seed = seed;
      P().random.Seed(seed);
      CreateMosaic(P(), nullptr);
      EXPECT_TRUE(P().job.mosaicComplete);
      return P().status.resultView;
    };
    auto samePixels = [](const Bitmap32& a, const Bitmap32& b) {
      return a.Width() == b.Width() && a.Height() == b.Height() &&
             std::equal(a.Data(), a.Data() + a.PixelCount(), b.Data());
    };
    const Bitmap32 first = run(5), again = run(5), other = run(6);
    ASSERT_FALSE(first.Empty());
    EXPECT_TRUE(samePixels(first, again)) << "method " << method;
    EXPECT_FALSE(samePixels(first, other)) << "method " << method;
  }
}

}  // namespace
}  // namespace tessarik
