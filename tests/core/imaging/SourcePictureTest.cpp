#include "imaging/SourcePicture.h"

#include <gtest/gtest.h>

#include "core/Arith.h"
#include "imaging/PictureIO.h"
#include "support/ProgramFixture.h"

namespace tessarik {
namespace {

using SourcePictureTest = testing::ProgramFixture;

TEST(PrepareSourcePictureTest, BringsThePictureTo800WideAndFlattensTransparencyOntoWhite) {
  Bitmap32 decoded(40, 30, Pixel32{0, 0, 200, 255});
  for (int y = 0; y < 30; ++y) decoded.At(0, y) = Pixel32{0, 0, 0, 0};       // clear column
  for (int y = 0; y < 30; ++y) decoded.At(39, y) = Pixel32{0, 0, 200, 128};  // half-covered column

  const PreparedSource prepared = PrepareSourcePicture(decoded, true);
  ASSERT_EQ(prepared.picture.Width(), 800);
  ASSERT_EQ(prepared.picture.Height(), 600);
  EXPECT_TRUE(prepared.hasTransparency);
  EXPECT_EQ(prepared.picture.At(0, 300), (Pixel32{255, 255, 255, 0}));  // white, still transparent
  EXPECT_EQ(prepared.alphaMask.At(0, 300), (Pixel32{0, 0, 0, 255}));
  EXPECT_EQ(prepared.picture.At(400, 300), (Pixel32{0, 0, 200, 255}));
  const Pixel32 edge = prepared.picture.At(799, 300);
  EXPECT_EQ(edge.a, 128);  // the intensity of a grey mask is its grey: (61 + 174 + 21) × v >> 8
  EXPECT_NEAR(edge.r, 227, 1);
  EXPECT_NEAR(edge.b, 127, 1);

  const PreparedSource opaque = PrepareSourcePicture(decoded, false);
  EXPECT_FALSE(opaque.hasTransparency);
  EXPECT_EQ(opaque.alphaMask.At(0, 0), (Pixel32{255, 255, 255, 255}));
  EXPECT_EQ(opaque.picture.At(400, 300).a, 255);
}

TEST_F(SourcePictureTest, OpeningAFileMakesItTheWholeWorkingSource) {
  const auto file = home / "wide.png";
  ASSERT_TRUE(WritePng(file, Bitmap32(1600, 400, Pixel32{10, 20, 30, 255})).ok());
  P().job.mosaicComplete = true;
  ASSERT_TRUE(OpenSource(P(), file).ok());
  EXPECT_EQ(P().source.path, file);
  EXPECT_EQ(P().job.workingSource.Width(), 800);
  EXPECT_EQ(P().job.workingSource.Height(), 200);
  EXPECT_EQ(G().srcH, 200);
  EXPECT_EQ(G().rows, Round(24 * 200 / 800.0 * 1.5));
  EXPECT_EQ(P().caption, "Tessarik Pro - wide.png");
  EXPECT_FALSE(P().job.mosaicComplete);
}

TEST_F(SourcePictureTest, AFileThatCannotBeReadChangesNothing) {
  testing::WriteFileBytes(home / "broken.jpg", std::string("\xFF\xD8\xFF\xE0 truncated", 15));
  const Bitmap32 before = P().source.picture;
  const std::string caption = P().caption;
  P().job.mosaicComplete = true;
  for (const char* name : {"broken.jpg", "missing.png"}) {
    Status opened = OpenSource(P(), home / name);
    ASSERT_FALSE(opened.ok()) << name;
    EXPECT_NE(opened.error().Describe().find(name), std::string::npos) << opened.error().Describe();
    EXPECT_EQ(P().source.picture, before);
    EXPECT_TRUE(P().job.mosaicComplete);
    EXPECT_EQ(P().caption, caption);
  }
}

}  // namespace
}  // namespace tessarik
