#include "imaging/Artwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "imaging/Functions32.h"
#include "imaging/SourcePicture.h"
#include "persistence/StarterAssets.h"

namespace tessarik {
namespace {

struct ArtworkCase {
  const char* name;
  int width, height;
};
constexpr std::array<ArtworkCase, 4> kArtwork{{{"Emergency", 800, 600},
                                               {"aMask", 256, 256},
                                               {"tMask", 512, 512},
                                               {"Chessboard", 512, 512}}};

Bitmap32 Load(const char* name) {
  Result<Bitmap32> picture = LoadArtworkPicture(name);
  EXPECT_TRUE(picture.ok()) << name;
  return picture.ok() ? *picture : Bitmap32();
}

bool IsGrey(Pixel32 p) { return p.r == p.g && p.g == p.b; }

TEST(ArtworkTest, EveryNameLoadsAnOpaquePictureOfItsSize) {
  std::vector<std::string> expectedNames;
  for (const ArtworkCase& c : kArtwork) {
    expectedNames.push_back(c.name);
    const Bitmap32 picture = Load(c.name);
    EXPECT_EQ(picture.Width(), c.width) << c.name;
    EXPECT_EQ(picture.Height(), c.height) << c.name;
    const bool opaque = std::all_of(picture.Data(), picture.Data() + picture.PixelCount(),
                                    [](Pixel32 p) { return p.a == 255; });
    EXPECT_TRUE(opaque) << c.name;
  }
  EXPECT_EQ(ArtworkNames(), expectedNames);
}

TEST(ArtworkTest, AnUnknownNameIsAnErrorThatNamesIt) {
  // Names are exact: another case, a file name or a stray blank select nothing.
  for (const std::string name : {"emergency", "AMASK", "a_Circle.jpg", "Chessboard ", "Artwork.dll", ""}) {
    const Result<Bitmap32> picture = LoadArtworkPicture(name);
    ASSERT_FALSE(picture.ok()) << name;
    EXPECT_NE(picture.error().Describe().find("\"" + name + "\""), std::string::npos) << picture.error().Describe();
    EXPECT_FALSE(DrawArtworkPicture(name).ok()) << name;
  }
}

// The kept copy must be exactly what drawing gives (no clock, no random generator, no memory left
// uninitialised), and a caller changing its copy must not change the next one.
TEST(ArtworkTest, DrawingIsDeterministicAndLoadsAreIndependentCopies) {
  for (const ArtworkCase& c : kArtwork) {
    Bitmap32 first = Load(c.name);
    const Result<Bitmap32> fresh = DrawArtworkPicture(c.name);
    ASSERT_TRUE(fresh.ok()) << c.name;
    EXPECT_TRUE(*fresh == first) << c.name;

    first.Fill(Pixel32{1, 2, 3, 4});
    EXPECT_TRUE(Load(c.name) == *fresh) << c.name;
  }
  EXPECT_TRUE(MakeDefaultSourcePicture() == Load("Emergency"));
}

TEST(ArtworkTest, TheMaskIsABlackDiscFadingSoftlyToWhiteCorners) {
  const Bitmap32 mask = Load("aMask");
  ASSERT_EQ(mask.Width(), 256);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const Pixel32 p = mask.At(x, y);
      ASSERT_TRUE(IsGrey(p)) << x << "," << y;
      // Round and centred: the same under mirroring either way and across the diagonal.
      ASSERT_EQ(p, mask.At(255 - x, y)) << x << "," << y;
      ASSERT_EQ(p, mask.At(x, 255 - y)) << x << "," << y;
      ASSERT_EQ(p, mask.At(y, x)) << x << "," << y;
    }
  }
  for (const auto& [x, y, grey] : std::array<std::array<int, 3>, 7>{{{127, 127, 0},
                                                                     {128, 160, 0},
                                                                     {128, 200, 0},
                                                                     {0, 0, 255},
                                                                     {255, 0, 255},
                                                                     {0, 255, 255},
                                                                     {255, 255, 255}}}) {
    EXPECT_EQ(mask.At(x, y).r, grey) << x << "," << y;
  }
  // From the centre outwards the grey never darkens, and the edge passes through many greys over
  // several pixels instead of a step.
  std::set<int> edgeGreys;
  int firstGrey = -1, lastGrey = -1;
  for (int x = 128; x < 256; ++x) {
    const int grey = mask.At(x, 128).r;
    EXPECT_GE(grey, mask.At(x - 1, 128).r) << x;
    if (grey > 0 && grey < 255) {
      edgeGreys.insert(grey);
      if (firstGrey < 0) firstGrey = x;
      lastGrey = x;
    }
  }
  EXPECT_GE(edgeGreys.size(), 15u);
  EXPECT_GE(lastGrey - firstGrey, 15);
  EXPECT_EQ(mask.At(255, 128).r, 255);  // the disc stays inside the picture
}

TEST(ArtworkTest, TheChessboardAlternatesGreySquaresOf32Pixels) {
  const Bitmap32 board = Load("Chessboard");
  constexpr Pixel32 kLight{204, 204, 204, 255}, kDark{153, 153, 153, 255};
  // {x, y, light?}: corners and both sides of square borders.
  const std::array<std::array<int, 3>, 10> points{{{0, 0, 1},
                                                   {31, 31, 1},
                                                   {32, 0, 0},
                                                   {0, 32, 0},
                                                   {32, 32, 1},
                                                   {63, 31, 0},
                                                   {64, 0, 1},
                                                   {511, 0, 0},
                                                   {0, 511, 0},
                                                   {511, 511, 1}}};
  for (const auto& [x, y, light] : points) EXPECT_EQ(board.At(x, y), light ? kLight : kDark) << x << "," << y;
  // Every square is uniform and differs from its right and lower neighbours.
  for (int sy = 0; sy < 16; ++sy) {
    for (int sx = 0; sx < 16; ++sx) {
      const Pixel32 square = board.At(sx * 32, sy * 32);
      for (int y = sy * 32; y < sy * 32 + 32; ++y)
        for (int x = sx * 32; x < sx * 32 + 32; ++x) ASSERT_EQ(board.At(x, y), square) << x << "," << y;
      if (sx < 15) {
        EXPECT_NE(board.At(sx * 32 + 32, sy * 32), square);
      }
      if (sy < 15) {
        EXPECT_NE(board.At(sx * 32, sy * 32 + 32), square);
      }
    }
  }
}

TEST(ArtworkTest, TheTextureIsALightGrainThatTilesWithoutASeam) {
  const Bitmap32 texture = Load("tMask");
  constexpr int kSize = 512;
  ASSERT_EQ(texture.Width(), kSize);
  double sum = 0, squares = 0;
  int darkest = 255;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const int v = Intensity(texture.At(x, y));
      sum += v;
      squares += double(v) * v;
      darkest = std::min(darkest, v);
    }
  }
  const double mean = sum / (kSize * kSize);
  const double deviation = std::sqrt(squares / (kSize * kSize) - mean * mean);
  EXPECT_GE(mean, 225.0);  // multiplying it onto a mosaic keeps most of the light
  EXPECT_GE(darkest, 170);
  EXPECT_GE(deviation, 5.0);  // but it has a visible grain

  // Averages over blocks of 16 × 16 pixels (a whole repeat of the weave) leave the slow variations
  // of the cloth. Seen as copies laid side by side, the join between the last and the first column
  // (or row) of blocks must change no more than the joins inside the picture do.
  constexpr int kBlock = 16, kBlocks = kSize / kBlock;
  std::vector<double> block(kBlocks * kBlocks);
  for (int by = 0; by < kBlocks; ++by)
    for (int bx = 0; bx < kBlocks; ++bx) {
      double s = 0;
      for (int y = by * kBlock; y < (by + 1) * kBlock; ++y)
        for (int x = bx * kBlock; x < (bx + 1) * kBlock; ++x) s += Intensity(texture.At(x, y));
      block[by * kBlocks + bx] = s / (kBlock * kBlock);
    }
  const auto columnJoin = [&](int bx) {  // between block columns bx - 1 and bx, wrapping
    double d = 0;
    for (int by = 0; by < kBlocks; ++by)
      d += std::abs(block[by * kBlocks + bx] - block[by * kBlocks + (bx + kBlocks - 1) % kBlocks]);
    return d / kBlocks;
  };
  const auto rowJoin = [&](int by) {
    double d = 0;
    for (int bx = 0; bx < kBlocks; ++bx)
      d += std::abs(block[by * kBlocks + bx] - block[((by + kBlocks - 1) % kBlocks) * kBlocks + bx]);
    return d / kBlocks;
  };
  double insideColumns = 0, insideRows = 0;
  for (int b = 1; b < kBlocks; ++b) {
    insideColumns = std::max(insideColumns, columnJoin(b));
    insideRows = std::max(insideRows, rowJoin(b));
  }
  EXPECT_LE(columnJoin(0), insideColumns);
  EXPECT_LE(rowJoin(0), insideRows);
}

// A demo source must give a good mosaic: many different colours in the cells, and smooth shapes
// rather than noise.
TEST(ArtworkTest, TheEmergencyPictureIsColourfulAndSmooth) {
  const Bitmap32 scene = Load("Emergency");
  const Bitmap32 cells = Resized(scene, 48, 36, Resampler::Triangle);
  std::array<int, 12> hueSectors{};
  for (int y = 0; y < cells.Height(); ++y) {
    for (int x = 0; x < cells.Width(); ++x) {
      const Pixel32 p = cells.At(x, y);
      const Hsl hsl = RgbToHsl(p.r, p.g, p.b);
      if (hsl.s > 0.35f && hsl.l > 0.15f && hsl.l < 0.85f) ++hueSectors[std::min(11, int(hsl.h * 12))];
    }
  }
  const auto wellUsed = std::count_if(hueSectors.begin(), hueSectors.end(), [](int n) { return n >= 10; });
  EXPECT_GE(wellUsed, 8) << "hue sectors of 30 degrees holding at least 10 saturated cells";

  double difference = 0;
  for (int y = 0; y < scene.Height(); ++y) {
    for (int x = 1; x < scene.Width(); ++x) {
      const Pixel32 a = scene.At(x - 1, y), b = scene.At(x, y);
      difference += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
  }
  EXPECT_LT(difference / (scene.Height() * (scene.Width() - 1)), 12.0) << "mean difference of neighbours";
}

// FNV-1a over the size and every byte of the pixels.
uint64_t PictureHash(const Bitmap32& picture) {
  uint64_t h = 14695981039346656037ull;
  const auto add = [&](uint8_t byte) { h = (h ^ byte) * 1099511628211ull; };
  for (int v : {picture.Width(), picture.Height()})
    for (int shift = 0; shift < 32; shift += 8) add(static_cast<uint8_t>(v >> shift));
  const auto* bytes = reinterpret_cast<const uint8_t*>(picture.Data());
  for (int64_t i = 0, n = picture.PixelCount() * 4; i < n; ++i) add(bytes[i]);
  return h;
}

// The built-in pictures and the starter masks and textures are drawn, not stored: a change to the
// drawing code (its noise among it) must not change a single pixel, or installations and projects
// would see other pictures. A reference changes only with a deliberate change of a picture.
TEST(ArtworkTest, DrawnPicturesStayByteIdentical) {
  struct Case { std::string name; uint64_t hash; };
  const Case cases[] = {
      // The canvas and the circle are drawn from the built-in texture and mask.
      {"Emergency", 0xed34f15038f1d294ull}, {"aMask", 0xd2a3f30409c3afd5ull}, {"tMask", 0x3607c47866bdb9b8ull}, {"Chessboard", 0xbdac9a6f5a829165ull},
      {"a_Circle.jpg", 0xd2a3f30409c3afd5ull}, {"a_Rounded square.jpg", 0x4191747e3f88bf25ull}, {"a_Hexagon.jpg", 0x5c8ebef72c93c4c5ull},
      {"a_Heart.jpg", 0x93392f93a6ca6775ull}, {"o32_Frame.png", 0xbe4e66a4ef2c0726ull}, {"o32_Bevel.png", 0xf8133af1c4e1feb7ull},
      {"t_Canvas.jpg", 0x3607c47866bdb9b8ull}, {"t_Paper.jpg", 0x8acbfdbe552820a4ull}, {"t_Brushed metal.jpg", 0x29725cec56b8db3bull},
  };
  for (const Case& c : cases) {
    const bool artwork = c.name.find('.') == std::string::npos;
    const Result<Bitmap32> picture = artwork ? DrawArtworkPicture(c.name) : DrawStarterPicture(c.name);
    ASSERT_TRUE(picture.ok()) << c.name;
    EXPECT_EQ(PictureHash(*picture), c.hash) << c.name << std::hex << " 0x" << PictureHash(*picture);
  }
}

}  // namespace
}  // namespace tessarik
