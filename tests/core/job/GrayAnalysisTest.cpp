// The black-and-white analysis in the program: when it runs, what the window shows, and a whole
// mosaic of the method "Black and white optimized" whose grey levels follow the photo's.
#include "job/GrayAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "core/Format.h"
#include "engine/Matching.h"
#include "imaging/Artwork.h"
#include "imaging/PictureIO.h"
#include "job/BuildPipeline.h"
#include "job/SourceHandlers.h"
#include "library/LibraryMgt.h"
#include "support/ProgramFixture.h"

namespace tessarik::testing {
namespace {

class GrayAnalysisTest : public ProgramFixture {
 protected:
  // The built-in sunset landscape in grey as the source (the method is made for black-and-white
  // pictures: it places cells by their red level and counts them by their green one), and a
  // library of 160 flat, slightly tinted tiles in the levels of points spread over it, so that the
  // library's levels spread as the photo's do.
  void UseGreyPhotoAndItsLevels() {
    Result<Bitmap32> photo = LoadArtworkPicture("Emergency");
    ASSERT_TRUE(photo.ok());
    for (int y = 0; y < photo->Height(); ++y) {
      for (int x = 0; x < photo->Width(); ++x) {
        Pixel32& p = photo->At(x, y);
        const auto grey = static_cast<uint8_t>((77 * p.r + 150 * p.g + 29 * p.b) / 256);
        p = Pixel32{grey, grey, grey, 255};
      }
    }
    ASSERT_TRUE(WritePng(home / "sunset.png", *photo).ok());
    const auto folder = home / "tiles";
    std::filesystem::create_directories(folder);
    for (int i = 0; i < 160; ++i) {
      const int level = photo->At((i * 53) % photo->Width(), (i * 211) % photo->Height()).g;
      const Pixel32 tinted{static_cast<uint8_t>(std::max(level - 20, 0)), static_cast<uint8_t>(level),
                           static_cast<uint8_t>(std::min(level + 20, 255)), 255};
      ASSERT_TRUE(WriteBmp(folder / Format("tile-%03d.bmp", i), Bitmap32(32, 24, tinted), 300).ok());
    }
    Result<LibraryInfo> created = CreateLibraryFromFolder(P(), folder, "Sunset");
    ASSERT_TRUE(created.ok()) << created.error().Describe();
    ASSERT_TRUE(OpenSource(P(), home / "sunset.png").ok());
    Change("AmountBar", 30);
    Change("CellsizeBar", 24);
  }

  struct CellErrors {
    double grey = 0;         // mean |green of the cell's source − mean green of its tile|
    double colour = 0;       // the same over red, green and blue
    double correlation = 0;  // of the cells' source and tile greens
    int tilesUsed = 0;
  };
  // How far every cell of the finished mosaic is from the low-resolution copy of its source.
  CellErrors MeasureCells() {
    const GridQuantities& g = G();
    const Bitmap32& result = P().status.resultView;
    const int o = 2 * g.margin + g.jitter;
    CellErrors errors;
    int cells = 0;
    double sumS = 0, sumT = 0, sumSS = 0, sumTT = 0, sumST = 0;
    for (int j = 1; j <= g.cols * g.rows; ++j) {
      const LayoutCell& cell = P().layout.cells[j];
      double r = 0, gr = 0, b = 0;
      for (int y = 0; y < g.cellH; ++y) {
        for (int x = 0; x < g.cellW; ++x) {
          const Pixel32 p = result.At(cell.x + o + x, cell.y + o + y);
          r += p.r;
          gr += p.g;
          b += p.b;
        }
      }
      const double n = static_cast<double>(g.cellW) * g.cellH;
      const Pixel32 s = P().job.lowRes.At(cell.column, cell.row);
      errors.grey += std::abs(gr / n - s.g);
      errors.colour += (std::abs(r / n - s.r) + std::abs(gr / n - s.g) + std::abs(b / n - s.b)) / 3;
      sumS += s.g;
      sumT += gr / n;
      sumSS += static_cast<double>(s.g) * s.g;
      sumTT += gr / n * gr / n;
      sumST += s.g * gr / n;
      ++cells;
    }
    errors.grey /= cells;
    errors.colour /= cells;
    const double covariance = sumST / cells - sumS / cells * sumT / cells;
    errors.correlation = covariance / std::sqrt((sumSS / cells - sumS / cells * sumS / cells) *
                                                (sumTT / cells - sumT / cells * sumT / cells));
    const std::vector<int>& chosen = P().plan.chosenTile;
    errors.tilesUsed = static_cast<int>(std::set<int>(chosen.begin() + 1, chosen.begin() + 1 + cells).size());
    return errors;
  }

  CellErrors Run(int method) {
    Change("MethodBox", method);
    P().random.Seed(7);
    CreateMosaic(P(), nullptr);
    EXPECT_TRUE(P().job.mosaicComplete);
    return MeasureCells();
  }
};

TEST_F(GrayAnalysisTest, TheMenuItemDoesNothingWithAnotherMethod) {
  MakeFlatLibrary(32, 24);
  Change("MethodBox", kMethodRandomTiles);
  const std::string caption = C().editing.GrayQLbl.caption;
  ASSERT_TRUE(Dispatch(P(), "Showblackandwhiteanalysis1", Event::Click));
  EXPECT_TRUE(host.panelWindowEvents.empty());
  EXPECT_FALSE(P().job.gray.Valid());
  EXPECT_EQ(C().editing.GrayQLbl.caption, caption);
}

TEST_F(GrayAnalysisTest, TheMenuItemAnalysesAndOpensTheWindowOnce) {
  MakeFlatLibrary(32, 24);
  Change("MethodBox", kMethodBlackAndWhite);
  ASSERT_TRUE(Dispatch(P(), "Showblackandwhiteanalysis1", Event::Click));
  EXPECT_EQ(host.panelWindowEvents, (std::vector<std::string>{"+BlackPanel"}));
  const GrayAnalysis& gray = P().job.gray;
  ASSERT_TRUE(gray.Valid());
  EXPECT_EQ(gray.cols, G().cols);
  EXPECT_EQ(gray.rows, G().rows);
  EXPECT_EQ(gray.tileCount, 27);
  EXPECT_EQ(C().editing.GrayQLbl.caption, Format("T69: %d", gray.quality) + "%");
  const BlackWhiteViews& views = P().window.blackWhite;
  EXPECT_EQ(views.histogram.Width(), views.histogramWidth);
  EXPECT_EQ(views.grayScale.Width(), views.histogramWidth);
  EXPECT_FALSE(views.reconstruction.Empty());
  EXPECT_LE(views.reconstruction.Width(), 193);
  EXPECT_LE(views.reconstruction.Height(), 169);

  // Refresh and the check boxes run it again in the open window; the true ratio redraws the bars.
  const Bitmap32 before = views.histogram;
  Click("RBTrueRatio", true);
  EXPECT_EQ(host.panelWindowEvents.size(), 1u);
  EXPECT_NE(views.histogram, before);
  ASSERT_TRUE(Dispatch(P(), "RefreshBtn", Event::Click));
  EXPECT_EQ(host.panelWindowEvents.size(), 1u);
}

TEST_F(GrayAnalysisTest, StartAnalysesWithoutOpeningTheWindow) {
  MakeFlatLibrary(32, 24);
  Change("AmountBar", 12);
  Change("MethodBox", kMethodBlackAndWhite);
  CreateMosaic(P(), nullptr);
  EXPECT_TRUE(P().job.mosaicComplete);
  EXPECT_TRUE(host.panelWindowEvents.empty());
  EXPECT_TRUE(P().job.gray.Valid());
  EXPECT_EQ(P().job.gray.cols, G().cols);
}

TEST_F(GrayAnalysisTest, BlackAndWhiteMosaicFollowsThePhotosGreyLevels) {
  UseGreyPhotoAndItsLevels();
  const CellErrors random = Run(kMethodRandomTiles);
  const CellErrors blackWhite = Run(kMethodBlackAndWhite);
  ASSERT_TRUE(P().job.gray.Valid());
  EXPECT_GE(P().job.gray.quality, 90) << "the library spreads over the levels as the photo does";
  std::printf("grey error per cell: method 0 %.2f, method 5 %.2f; correlation %.4f, %.4f; tiles used %d, %d of 160\n",
              random.grey, blackWhite.grey, random.correlation, blackWhite.correlation, random.tilesUsed,
              blackWhite.tilesUsed);
  // The method gives each cell the tile level the library offers at the cell's place in the order
  // of levels (not the nearest level), so the greys follow the photo's closely, a few levels further
  // from each cell than the nearest colour of "Random tiles" (4.5 against 6.9 when written).
  EXPECT_GT(blackWhite.correlation, 0.95);
  EXPECT_LT(blackWhite.grey, 10.0);
  EXPECT_LT(blackWhite.grey, 2 * random.grey);
  EXPECT_GE(blackWhite.tilesUsed, 150);

  // Auto colorize pulls every tile towards its cell's colour by how far its level is off.
  Click("AutoBlend", true);
  const CellErrors colorized = Run(kMethodBlackAndWhite);
  EXPECT_LT(colorized.colour, blackWhite.colour);
}

}  // namespace
}  // namespace tessarik::testing
