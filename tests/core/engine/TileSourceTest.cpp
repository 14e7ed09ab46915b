#include "engine/TileSource.h"

#include <gtest/gtest.h>

#include <string>

#include "imaging/Functions32.h"
#include "imaging/PictureIO.h"
#include "support/TestSupport.h"

namespace tessarik::testing {
namespace {

TEST(TileSourceTest, KeepsWithinItsCapDroppingTheLeastRecentlyUsedFirst) {
  const TileShape shape{4, 4, 1.0f, Resampler::Nearest};
  TileSource probe;
  probe.KeepFile("a", shape, Bitmap32(4, 4));
  const size_t entry = probe.Bytes();  // one 4 × 4 picture with its bookkeeping
  ASSERT_GT(entry, 64u);

  TileSource source(2 * entry + entry / 2);  // room for two pictures
  const TilePicture a = source.KeepFile("a", shape, Bitmap32(4, 4, Pixel32{1, 1, 1, 255}));
  source.KeepFile("b", shape, Bitmap32(4, 4, Pixel32{2, 2, 2, 255}));
  ASSERT_TRUE(source.FindFile("a", shape));  // a is now the most recently used
  source.KeepFile("c", shape, Bitmap32(4, 4, Pixel32{3, 3, 3, 255}));
  EXPECT_TRUE(source.FindFile("a", shape));
  EXPECT_FALSE(source.FindFile("b", shape));
  EXPECT_TRUE(source.FindFile("c", shape));
  EXPECT_LE(source.Bytes(), source.Cap());
  EXPECT_EQ(source.Count(), 2u);

  // Another shape is another entry; a picture larger than the cap is handed back but not kept.
  EXPECT_FALSE(source.FindFile("a", TileShape{4, 4, 1.0f, Resampler::Bilinear}));
  const TilePicture big = source.KeepFile("big", shape, Bitmap32(64, 64));
  EXPECT_EQ(big->Width(), 64);
  EXPECT_FALSE(source.FindFile("big", shape));
  EXPECT_EQ(source.Count(), 2u);

  // A smaller cap drops the least recently used (a, found before c was last found); a picture
  // handed out stays valid after it has been dropped.
  source.SetCap(entry + entry / 2);
  EXPECT_EQ(source.Count(), 1u);
  EXPECT_FALSE(source.FindFile("a", shape));
  EXPECT_TRUE(a->At(0, 0) == (Pixel32{1, 1, 1, 255}));
  source.Clear();
  EXPECT_EQ(source.Count(), 0u);
  EXPECT_EQ(source.Bytes(), 0u);
}

TEST(TileSourceTest, AFileIsDecodedOncePerShapeAndAnUnreadableOneEveryTime) {
  TempDir dir;
  const std::string good = (dir / "good.jpg").string();
  ASSERT_TRUE(WriteJpeg(good, Gradient(96, 64, 1), 90, 96).ok());
  const std::string bad = (dir / "bad.jpg").string();
  WriteFileBytes(bad, "not a picture");

  TileSource source;
  const TileShape small{16, 16, 1.0f, Resampler::Bilinear};
  const TileShape wide{24, 16, 1.5f, Resampler::Bilinear};
  std::string error;
  const TilePicture first = source.File(good, small, &error);
  ASSERT_TRUE(first);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(source.File(good, small, &error), first);
  EXPECT_EQ(source.Decodes(), 1);
  const TilePicture other = source.File(good, wide, &error);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->Width(), 24);
  EXPECT_EQ(source.Decodes(), 2);
  EXPECT_TRUE(error.empty());

  EXPECT_FALSE(source.File(bad, small, &error));
  EXPECT_NE(error.find(bad), std::string::npos) << error;
  EXPECT_FALSE(source.File((dir / "missing.jpg").string(), small, &error));
  EXPECT_EQ(source.Count(), 2u);  // failures are not kept
}

// The preparation as every place wrote it before there was one: decode at the DCT scale covering
// the cell, crop to the cell's aspect, resize to the cell; the sheet square of tile t at column
// (t - 1) div rows, row (t - 1) mod rows.
Bitmap32 PreparedTheOldWay(Bitmap24 device, int w, int h, float aspect, Resampler filter) {
  CropToAspect(device, aspect, filter);
  Resize(device, w, h, filter);
  return ToBitmap32(device);
}

TEST(TileSourceTest, LibraryAndSheetTilesAreThePicturesOfTheOldPreparation) {
  TempDir dir;
  const std::string file = (dir / "photo.jpg").string();
  ASSERT_TRUE(WriteJpeg(file, Gradient(200, 150, 9), 92, 96).ok());
  const Bitmap32 sheet = Gradient(5 * 12, 3 * 12 + 7, 4);  // 5 × 3 squares of 12, a strip left over
  struct Case {
    int w, h;
    float aspect;
    Resampler filter;
  };
  const Case cases[] = {{48, 48, 1.0f, Resampler::Nearest},  {30, 20, 1.5f, Resampler::Mitchell},
                        {20, 30, 0.6667f, Resampler::Lanczos3}, {7, 5, 1.4f, Resampler::Bilinear},
                        {100, 75, 4.0f / 3, Resampler::Triangle}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " filter " + std::to_string(int(c.filter)));
    const TileShape shape{c.w, c.h, c.aspect, c.filter};
    Result<DecodedPicture> read = ReadPicture(file, ReadOptions{c.w, c.h});
    ASSERT_TRUE(read);
    const PreparedTile prepared = PrepareTileFile(file, shape, nullptr);
    ASSERT_TRUE(prepared.ok);
    EXPECT_TRUE(prepared.picture == PreparedTheOldWay(ToBitmap24(read->picture), c.w, c.h, c.aspect, c.filter));

    TileSource source;
    for (int t : {1, 3, 4, 8, 15}) {
      const Bitmap32 square = CropRect(sheet, (t - 1) / 3 * 12, (t - 1) % 3 * 12, 12, 12);
      EXPECT_TRUE(SheetCell(sheet, 12, t) == square) << "tile " << t;
      EXPECT_TRUE(*source.Sheet(sheet, 12, t, shape) == PreparedTheOldWay(ToBitmap24(square), c.w, c.h, c.aspect, c.filter))
          << "tile " << t;
    }
  }
}

}  // namespace
}  // namespace tessarik::testing
