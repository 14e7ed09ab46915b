#include "imaging/Functions32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace tessarik {
namespace {

// A picture whose pixels name their own position: blue = x, green = y (pictures under 256 px).
Bitmap32 CoordinatePicture(int w, int h) {
  Bitmap32 p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.At(x, y) = Pixel32{uint8_t(x), uint8_t(y), uint8_t(x ^ y), 255};
  return p;
}

// Low byte and high bits of the coordinates, for pictures up to 4096 px.
Bitmap24 CoordinatePicture24(int w, int h) {
  Bitmap24 p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.At(x, y) = Pixel24{uint8_t(x & 255), uint8_t(y & 255), uint8_t((x >> 8) | ((y >> 8) << 4))};
  return p;
}
int XOf(Pixel24 p) { return p.b | ((p.r & 15) << 8); }
int YOf(Pixel24 p) { return p.g | ((p.r >> 4) << 8); }

std::string Describe(Pixel32 p) {
  return "(b" + std::to_string(p.b) + " g" + std::to_string(p.g) + " r" + std::to_string(p.r) + " a" +
         std::to_string(p.a) + ")";
}

// ---- Crop to aspect ---------------------------------------------------------------------------

TEST(Bitmap32Move, HandsThePixelsOverAndLeavesTheSourceEmpty) {
  Bitmap32 from(5, 3, Pixel32{1, 2, 3, 4});
  const Pixel32* pixels = from.Data();
  Bitmap32 to = std::move(from);
  EXPECT_EQ(to.Data(), pixels);  // no copy
  EXPECT_EQ(to.Width(), 5);
  EXPECT_TRUE(from.Empty());
  EXPECT_EQ(from.Width(), 0);
  EXPECT_EQ(from.Height(), 0);
  EXPECT_EQ(from.PixelCount(), 0);

  Bitmap32 other(2, 2);
  other = std::move(to);
  EXPECT_EQ(other.Data(), pixels);
  EXPECT_EQ(other.At(4, 2), (Pixel32{1, 2, 3, 4}));
  EXPECT_EQ(to.PixelCount(), 0);
  EXPECT_TRUE(to.Empty());
}

// Large pictures' memory is kept when freed and handed to the next large picture, cut from a
// larger kept block or grown from a smaller one. Whatever the order of sizes, no two live pictures
// may share a byte: each keeps the fill it was made with, and a block freed and taken again is the
// one just kept.
TEST(Bitmap32LargeBlocks, RecycledBlocksNeverOverlapLivePictures) {
  constexpr int kWidth = 1024;  // 4 KB a row: heights of 256 rows and more are large blocks
  const int heights[] = {600, 256, 1700, 900, 256, 3000, 1200, 700, 2500, 400, 1024, 5000, 300};
  std::vector<Bitmap32> live;
  uint8_t next = 1;
  for (int round = 0; round < 4; ++round) {
    for (size_t i = 0; i < std::size(heights); ++i) {
      const int h = heights[(i * 5 + static_cast<size_t>(round) * 3) % std::size(heights)];
      live.emplace_back(kWidth, h, Pixel32{next, uint8_t(next + 1), uint8_t(next + 2), next});
      ++next;
      // Free every third picture made so far, from the middle, so kept blocks come in all sizes.
      if (i % 3 == 2) live.erase(live.begin() + static_cast<std::ptrdiff_t>(live.size() / 2));
    }
    for (const Bitmap32& picture : live) {
      const Pixel32 first = picture.At(0, 0);
      const Pixel32* p = picture.Data();
      const int64_t wrong = std::count_if(p, p + picture.PixelCount(), [&](const Pixel32& q) { return !(q == first); });
      ASSERT_EQ(wrong, 0) << "a picture of " << picture.Height() << " rows lost its fill";
    }
  }
  live.clear();
  Bitmap32 kept(kWidth, 512);
  const Pixel32* address = kept.Data();
  kept = Bitmap32();
  Bitmap32 again(kWidth, 512, Pixel32{9, 9, 9, 9});
  EXPECT_EQ(again.Data(), address);
  EXPECT_EQ(again.At(kWidth - 1, 511), (Pixel32{9, 9, 9, 9}));
}

TEST(Functions32CropToAspect, CentredCropsFollowTheAspectRules) {
  struct Case {
    int w, h;
    float aspect;
    int cw, ch, left, top;
  };
  const Case cases[] = {
      {300, 300, 1.5f, 300, 200, 0, 50},   // wide cell, square picture: full width
      {300, 300, 1.0f, 300, 300, 0, 0},    // square: unchanged
      {400, 300, 1.0f, 300, 300, 50, 0},   // square cell from a landscape picture
      {300, 400, 1.0f, 300, 300, 0, 50},   // square cell from a portrait picture
      {300, 300, 0.5f, 150, 300, 75, 0},   // tall cell: w > a*h, crop the width
      {100, 300, 0.5f, 100, 200, 0, 50},   // tall cell, narrow picture: w <= a*h, crop the height
      {300, 200, 1.5f, 300, 200, 0, 0},    // w = a*h exactly: the width branch, nothing to crop
      {299, 201, 1.5f, 299, 199, 0, 1},    // w < a*h: crop the height to Round(299/1.5) = 199
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " aspect " + std::to_string(c.aspect));
    Bitmap24 p = CoordinatePicture24(c.w, c.h);
    CropToAspect(p, c.aspect, Resampler::Nearest);
    ASSERT_EQ(p.Width(), c.cw);
    ASSERT_EQ(p.Height(), c.ch);
    EXPECT_EQ(XOf(p.At(0, 0)), c.left);
    EXPECT_EQ(YOf(p.At(0, 0)), c.top);
    EXPECT_EQ(XOf(p.At(c.cw - 1, c.ch - 1)), c.left + c.cw - 1);
    EXPECT_EQ(YOf(p.At(c.cw - 1, c.ch - 1)), c.top + c.ch - 1);
  }
}

TEST(Functions32CropToAspect, RoundedRectangleOnePixelShortIsStretched) {
  // 300 x 134 at 1.5: crop 201 x 134, but the rectangle Round(49.5)=50 .. Round(250.5)=250 is
  // only 200 wide, so it is stretched to 201.
  Bitmap24 p = CoordinatePicture24(300, 134);
  CropToAspect(p, 1.5f, Resampler::Nearest);
  ASSERT_EQ(p.Width(), 201);
  ASSERT_EQ(p.Height(), 134);
  EXPECT_EQ(XOf(p.At(0, 0)), 50);
  EXPECT_EQ(XOf(p.At(200, 0)), 249);
}

// ---- Colorize ---------------------------------------------------------------------------------

TEST(Functions32Colorize, WeightedMixOfEveryChannelIncludingAlpha) {
  struct Case {
    const char* name;
    int weight;
    Pixel32 in;
    Color color;
    Pixel32 expected;
  };
  const Case cases[] = {
      {"W=128 towards black halves the colours and stays opaque", 128, {50, 100, 200, 255}, kBlack, {25, 50, 100, 255}},
      {"W=255 leaves the pixel, alpha included", 255, {1, 2, 3, 77}, MakeColor(9, 9, 9), {1, 2, 3, 77}},
      {"W=0 gives the flat colour, opaque", 0, {10, 20, 30, 0}, MakeColor(250, 128, 5), {5, 128, 250, 255}},
      {"W=100 rounds to nearest", 100, {10, 20, 30, 40}, MakeColor(250, 128, 5), {7, 86, 164, 171}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap32 p(2, 1, c.in);
    Colorize(p, c.weight, c.color);
    EXPECT_EQ(p.At(0, 0), c.expected) << Describe(p.At(0, 0));
    EXPECT_EQ(p.At(1, 0), c.expected);
  }
}

TEST(Functions32Colorize, KeepingLightnessTakesHueAndSaturationOfTheMix) {
  struct Case {
    const char* name;
    int weight;
    Pixel32 in;
    Color color;
    Pixel32 expected;
  };
  const Case cases[] = {
      // m = pure red; lightness of mid grey 128/255: q = 1, p = 2l - 1 = 1/255.
      {"W=0 grey takes the colour's hue", 0, {128, 128, 128, 255}, MakeColor(255, 0, 0), {1, 1, 255, 255}},
      {"W=0 black stays black", 0, {0, 0, 0, 255}, MakeColor(255, 0, 0), {0, 0, 0, 255}},
      {"W=0 white stays white", 0, {255, 255, 255, 255}, MakeColor(0, 0, 255), {255, 255, 255, 255}},
      {"W=255 keeps the pixel and makes it opaque", 255, {30, 160, 90, 10}, MakeColor(255, 0, 0), {30, 160, 90, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap32 p(1, 1, c.in);
    ColorizeKeepingLightness(p, c.weight, c.color);
    const Pixel32 got = p.At(0, 0);
    EXPECT_NEAR(got.b, c.expected.b, 1) << Describe(got);
    EXPECT_NEAR(got.g, c.expected.g, 1) << Describe(got);
    EXPECT_NEAR(got.r, c.expected.r, 1) << Describe(got);
    EXPECT_EQ(got.a, 255);
  }
}

TEST(Functions32Hsl, KnownValuesAndRoundTrip) {
  struct Case {
    int r, g, b;
    float h, s, l;
  };
  const Case cases[] = {
      {255, 0, 0, 0.0f, 1.0f, 0.5f},       {0, 255, 0, 1.0f / 3, 1.0f, 0.5f}, {0, 0, 255, 2.0f / 3, 1.0f, 0.5f},
      {128, 128, 128, 0.0f, 0.0f, 128 / 255.0f}, {255, 255, 255, 0.0f, 0.0f, 1.0f},
      {255, 0, 255, 5.0f / 6, 1.0f, 0.5f},  // magenta: hue wraps below 1
      {191, 64, 64, 0.0f, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    const Hsl hsl = RgbToHsl(c.r, c.g, c.b);
    EXPECT_NEAR(hsl.h, c.h, 2e-3) << c.r << "," << c.g << "," << c.b;
    EXPECT_NEAR(hsl.s, c.s, 2e-3) << c.r << "," << c.g << "," << c.b;
    EXPECT_NEAR(hsl.l, c.l, 2e-3) << c.r << "," << c.g << "," << c.b;
  }
  int mismatches = 0;
  for (int r = 0; r < 256; r += 15) {
    for (int g = 0; g < 256; g += 15) {
      for (int b = 0; b < 256; b += 15) {
        const Pixel32 back = HslToPixel(RgbToHsl(r, g, b));
        if (back != Pixel32{uint8_t(b), uint8_t(g), uint8_t(r), 255}) ++mismatches;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Functions32Intensity, WeightsOfTheThreeChannels) {
  EXPECT_EQ(Intensity(Pixel32{255, 255, 255, 0}), 255);
  EXPECT_EQ(Intensity(Pixel32{0, 0, 0, 255}), 0);
  EXPECT_EQ(Intensity(Pixel32{0, 255, 0, 0}), (174 * 255) >> 8);
  EXPECT_EQ(Intensity(Pixel32{0, 0, 255, 0}), (61 * 255) >> 8);
  EXPECT_EQ(Intensity(Pixel32{255, 0, 0, 0}), (21 * 255) >> 8);
}

// ---- Multiply ---------------------------------------------------------------------------------

TEST(Functions32Multiply, OverlayMultipliesEveryChannelAndDividesBy256) {
  struct Case {
    const char* name;
    Pixel32 overlay;
    Pixel32 expected;  // for the picture pixel {0, 128, 200, 255}
  };
  const Case cases[] = {
      {"white keeps colours but alpha 255 becomes 254", {255, 255, 255, 255}, {0, 127, 199, 254}},
      {"black makes everything zero", {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"mid grey halves", {128, 128, 128, 128}, {0, 64, 100, 127}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap32 p(3, 2, Pixel32{0, 128, 200, 255});
    MultiplyOverlay(p, Bitmap32(3, 2, c.overlay));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(p.At(x, y), c.expected) << Describe(p.At(x, y));
  }
}

TEST(Functions32Multiply, ShadowIsClippedAndWhiteElsewhere) {
  const Pixel32 canvasPixel{40, 128, 255, 255};
  const Pixel32 outside{39, 127, 254, 254};  // times 255 div 256
  const Pixel32 inside{20, 64, 127, 127};    // times 128 div 256
  struct Case {
    int dx, dy;
  };
  for (const Case& c : {Case{-1, 3}, Case{4, -1}, Case{1, 1}, Case{6, 0}, Case{-3, 0}}) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    Bitmap32 canvas(6, 5, canvasPixel);
    MultiplyShadow(canvas, Bitmap32(2, 3, Pixel32{128, 128, 128, 128}), c.dx, c.dy);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 6; ++x) {
        const bool shaded = x >= c.dx && x < c.dx + 2 && y >= c.dy && y < c.dy + 3;
        EXPECT_EQ(canvas.At(x, y), shaded ? inside : outside) << x << "," << y;
      }
    }
  }
}

// ---- Masked composite -------------------------------------------------------------------------

// Placing a tile straight into a picture gives what the composite without masks gives its canvas.
TEST(Functions32MaskedComposite, WithoutMasksTheTileCoversExactlyTheInnerRectangle) {
  const Pixel32 back{10, 20, 30, 200};
  struct Case {
    int tileW, tileH, mx, my;
  };
  // Tiles that fill the rectangle, are smaller than it (white shows), or overhang it.
  for (const Case& c : {Case{6, 4, 2, 2}, Case{4, 3, 2, 2}, Case{9, 9, 1, 3}, Case{10, 8, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.tileW) + "x" + std::to_string(c.tileH) + " at " + std::to_string(c.mx));
    Bitmap32 canvas(10, 8, back);
    Bitmap32 tile = CoordinatePicture(c.tileW, c.tileH);
    tile.At(0, 0).a = 77;  // a tile's own alpha does not carry over
    Bitmap32 placed = canvas;
    PlaceOpaque(placed, c.mx, c.my, tile, 10 - 2 * c.mx, 8 - 2 * c.my);
    MaskedComposite(canvas, tile, Bitmap32(), c.mx, c.my, false);
    EXPECT_EQ(placed, canvas);
    tile.At(0, 0).a = 255;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 10; ++x) {
        const bool inRect = x >= c.mx && x < 10 - c.mx && y >= c.my && y < 8 - c.my;
        const bool onTile = x - c.mx < c.tileW && y - c.my < c.tileH;
        Pixel32 expected = back;
        if (inRect) expected = onTile ? tile.At(x - c.mx, y - c.my) : Pixel32{255, 255, 255, 255};
        EXPECT_EQ(canvas.At(x, y), expected) << x << "," << y << " " << Describe(canvas.At(x, y));
      }
    }
  }
}

TEST(Functions32MaskedComposite, BlackMaskShowsWhiteHidesGreyBlends) {
  const Pixel32 back{10, 20, 30, 200};
  const Pixel32 tilePixel{200, 100, 0, 255};
  Bitmap32 mask(3, 1);
  mask.At(0, 0) = Pixel32{0, 0, 0, 255};        // shows the tile
  mask.At(1, 0) = Pixel32{255, 255, 255, 255};  // hides it
  mask.At(2, 0) = Pixel32{128, 128, 128, 0};    // coverage 127 (the mask's own alpha is ignored)
  Bitmap32 canvas(5, 3, back);
  MaskedComposite(canvas, Bitmap32(3, 1, tilePixel), mask, 1, 1, true);
  EXPECT_EQ(canvas.At(1, 1), (Pixel32{200, 100, 0, 255}));
  EXPECT_EQ(canvas.At(2, 1), back);
  // Round((s*127 + c*128) / 255); alpha Round((255*127 + 200*128) / 255).
  EXPECT_EQ(canvas.At(3, 1), (Pixel32{105, 60, 15, 227})) << Describe(canvas.At(3, 1));
  // Outside the mask nothing changes, even where the margins are.
  for (int x = 0; x < 5; ++x) {
    EXPECT_EQ(canvas.At(x, 0), back);
    EXPECT_EQ(canvas.At(x, 2), back);
  }
  EXPECT_EQ(canvas.At(0, 1), back);
  EXPECT_EQ(canvas.At(4, 1), back);

  // The canvas composed onto itself through its own pixels as the mask behaves like a copy.
  Bitmap32 self = CoordinatePicture(6, 5);
  Bitmap32 expected = self;
  const Bitmap32 copy = self;
  MaskedComposite(expected, copy, copy, 1, 2, true);
  MaskedComposite(self, self, self, 1, 2, true);
  EXPECT_EQ(self, expected);
}

// ---- Shadow picture ---------------------------------------------------------------------------

TEST(Functions32ShadowPicture, GrownByTheRadiusDarkUnderTheShapeFadingOutwards) {
  Bitmap32 shadow;
  MakeShadowPicture(shadow, 10, 8, 4, nullptr);
  ASSERT_EQ(shadow.Width(), 18);
  ASSERT_EQ(shadow.Height(), 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 18; ++x) {
      const Pixel32 p = shadow.At(x, y);
      ASSERT_EQ(p.a, 255);
      ASSERT_TRUE(p.r == p.g && p.g == p.b);
      const bool underShape = x >= 4 && x < 14 && y >= 4 && y < 12;
      if (underShape) {
        EXPECT_EQ(p.r, 0) << x << "," << y;
      }
    }
  }
  EXPECT_GE(shadow.At(0, 0).r, 250);
  // Along the middle row the shadow darkens towards the shape.
  for (int x = 1; x <= 4; ++x) EXPECT_LT(shadow.At(x, 8).r, shadow.At(x - 1, 8).r) << x;
  EXPECT_LT(shadow.At(3, 8).r, 200);

  // Radius 0: exactly the inverted coverage.
  MakeShadowPicture(shadow, 3, 2, 0, nullptr);
  EXPECT_EQ(shadow, Bitmap32(3, 2, Pixel32{0, 0, 0, 255}));
}

TEST(Functions32ShadowPicture, MaskDecidesTheShape) {
  // Left half of the mask white (hidden), right half black (covers).
  Bitmap32 mask(8, 8, Pixel32{0, 0, 0, 255});
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 4; ++x) mask.At(x, y) = Pixel32{255, 255, 255, 255};
  Bitmap32 shadow;
  MakeShadowPicture(shadow, 8, 8, 3, &mask);
  ASSERT_EQ(shadow.Width(), 14);
  EXPECT_EQ(shadow.At(3 + 6, 7).r, 0);     // under the black half
  EXPECT_GE(shadow.At(3 + 0, 7).r, 250);   // far side of the white half: nearly no shadow
  EXPECT_GT(shadow.At(3 + 3, 7).r, 0);     // soft edge next to the shape
  EXPECT_LT(shadow.At(3 + 3, 7).r, 255);
}

// ---- Resampling -------------------------------------------------------------------------------

TEST(Functions32Resize, NearestSamplesPixelCentres) {
  struct Case {
    int from, to;
    std::vector<int> sources;
  };
  const Case cases[] = {
      {4, 2, {1, 3}},
      {2, 4, {0, 0, 1, 1}},
      {3, 2, {0, 2}},
      {5, 3, {0, 2, 4}},
      {3, 7, {0, 0, 1, 1, 1, 2, 2}},
  };
  for (const Case& c : cases) {
    const Bitmap32 resized = Resized(CoordinatePicture(c.from, c.from), c.to, c.to, Resampler::Nearest);
    for (int i = 0; i < c.to; ++i) {
      EXPECT_EQ(resized.At(i, 0).b, c.sources[i]) << c.from << "->" << c.to << " column " << i;
      EXPECT_EQ(resized.At(0, i).g, c.sources[i]) << c.from << "->" << c.to << " row " << i;
    }
  }
}

// Resizing straight into a place of a larger picture gives what resizing and copying gives, also
// where the place passes the picture's edges.
TEST(Functions32Resize, ResizeIntoEqualsResizeThenCopy) {
  Bitmap32 src(7, 5);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) {
      src.At(x, y) = Pixel32{static_cast<uint8_t>(30 * x), static_cast<uint8_t>(50 * y), static_cast<uint8_t>(x * y), 200};
    }
  }
  struct Case { int dx, dy, w, h; Resampler filter; };
  const Case cases[] = {{2, 3, 15, 11, Resampler::Nearest}, {-4, -2, 15, 11, Resampler::Nearest},
                        {10, 8, 9, 9, Resampler::Nearest},  {3, 1, 4, 3, Resampler::Nearest},
                        {1, 2, 15, 11, Resampler::Mitchell}, {-3, 5, 10, 6, Resampler::Bilinear}};
  for (const Case& c : cases) {
    Bitmap32 expected(16, 12, Pixel32{1, 2, 3, 255});
    Bitmap32 actual = expected;
    CopyRect(expected, c.dx, c.dy, Resized(src, c.w, c.h, c.filter));
    ResizeInto(actual, c.dx, c.dy, c.w, c.h, src, c.filter);
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 16; ++x) ASSERT_EQ(actual.At(x, y), expected.At(x, y)) << c.dx << "," << c.dy << " at " << x << "," << y;
    }
  }
}

TEST(Functions32Resize, EveryFilterKeepsAFlatPictureFlat) {
  const Pixel32 flat{17, 99, 230, 140};
  struct Size {
    int w, h;
  };
  for (Resampler filter :
       {Resampler::Nearest, Resampler::Bilinear, Resampler::Triangle, Resampler::Mitchell, Resampler::Lanczos3}) {
    for (Size to : {Size{3, 5}, Size{40, 7}, Size{97, 61}, Size{1, 1}, Size{12, 10}}) {
      const Bitmap32 resized = Resized(Bitmap32(12, 10, flat), to.w, to.h, filter);
      ASSERT_EQ(resized.Width(), to.w);
      ASSERT_EQ(resized.Height(), to.h);
      EXPECT_EQ(resized, Bitmap32(to.w, to.h, flat)) << int(filter) << " to " << to.w << "x" << to.h;
    }
  }
}

TEST(Functions32Resize, AreaFiltersAverageWhenShrinking) {
  // A one-pixel checkerboard averages to mid grey when the filter widens with the scale; a
  // filter that did not widen would alias into stripes.
  Bitmap32 checker(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const uint8_t v = ((x + y) & 1) ? 255 : 0;
      checker.At(x, y) = Pixel32{v, v, v, 255};
    }
  for (Resampler filter : {Resampler::Triangle, Resampler::Mitchell, Resampler::Lanczos3}) {
    for (int size : {32, 16, 7}) {
      const Bitmap32 small = Resized(checker, size, size, filter);
      for (int y = 1; y < size - 1; ++y)
        for (int x = 1; x < size - 1; ++x)
          ASSERT_NEAR(small.At(x, y).g, 128, 3) << int(filter) << " " << size << " at " << x << "," << y;
    }
  }
}

TEST(Functions32Resize, EnlargingAStepStaysOrderedAndInRange) {
  // Two columns 0 | 255 enlarged: interpolating filters rise monotonically from dark to light,
  // with the two outer quarters at the end values.
  Bitmap32 step(2, 1);
  step.At(0, 0) = Pixel32{0, 0, 0, 255};
  step.At(1, 0) = Pixel32{255, 255, 255, 255};
  for (Resampler filter : {Resampler::Bilinear, Resampler::Triangle}) {
    const Bitmap32 wide = Resized(step, 8, 1, filter);
    EXPECT_EQ(wide.At(0, 0).r, 0);
    EXPECT_EQ(wide.At(7, 0).r, 255);
    for (int x = 1; x < 8; ++x) EXPECT_GE(wide.At(x, 0).r, wide.At(x - 1, 0).r) << int(filter) << " " << x;
    EXPECT_GT(wide.At(3, 0).r, 0);
    EXPECT_LT(wide.At(3, 0).r, wide.At(4, 0).r);
    EXPECT_LT(wide.At(4, 0).r, 255);
  }
}

// Lanczos-3 against the formula worked out in double precision: every output pixel is the
// normalised sum of sinc(d) sinc(d / 3) over the source pixels within 3 (widened by the scale when
// shrinking), clamped to 0..255; rows and columns alike.
TEST(Functions32Resize, LanczosThreeFollowsItsWindowedSinc) {
  const int values[] = {0, 255, 30, 30, 200, 90, 255, 0, 0, 128, 64, 250, 10};
  const int n = static_cast<int>(std::size(values));
  auto sinc = [](double x) { return x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x); };
  auto expected = [&](int to, int i) {
    const double scale = static_cast<double>(to) / n;
    const double widen = scale < 1 ? 1 / scale : 1;
    const double centre = (i + 0.5) / scale;
    double sum = 0, weights = 0;
    for (int j = 0; j < n; ++j) {
      const double d = (j + 0.5 - centre) / widen;
      if (std::fabs(d) >= 3) continue;
      const double w = sinc(d) * sinc(d / 3);
      sum += w * values[j];
      weights += w;
    }
    return std::clamp(sum / weights, 0.0, 255.0);
  };
  Bitmap32 row(n, 1), column(1, n);
  for (int j = 0; j < n; ++j) {
    const uint8_t v = static_cast<uint8_t>(values[j]);
    row.At(j, 0) = column.At(0, j) = Pixel32{v, v, v, 255};
  }
  for (const int to : {40, 29, 13 * 2, 7, 5}) {
    const Bitmap32 wide = Resized(row, to, 1, Resampler::Lanczos3);
    const Bitmap32 tall = Resized(column, 1, to, Resampler::Lanczos3);
    for (int i = 0; i < to; ++i) {
      EXPECT_NEAR(wide.At(i, 0).g, expected(to, i), 1.0) << to << " at " << i;
      EXPECT_NEAR(tall.At(0, i).g, expected(to, i), 1.0) << to << " at " << i;
    }
  }
  // A step enlarged rings below its dark side, further than with Mitchell's small lobes.
  Bitmap32 step(6, 1);
  for (int x = 0; x < 6; ++x) step.At(x, 0) = x < 3 ? Pixel32{60, 60, 60, 255} : Pixel32{190, 190, 190, 255};
  auto darkest = [](const Bitmap32& p) {
    int least = 255;
    for (int x = 0; x < p.Width(); ++x) least = std::min<int>(least, p.At(x, 0).g);
    return least;
  };
  EXPECT_LT(darkest(Resized(step, 24, 1, Resampler::Lanczos3)), darkest(Resized(step, 24, 1, Resampler::Mitchell)));
  EXPECT_LT(darkest(Resized(step, 24, 1, Resampler::Lanczos3)), 60);
}

TEST(Functions32Resize, DevicePictureResizesLikeTheFullPicture) {
  const Bitmap32 full = CoordinatePicture(23, 17);
  for (Resampler filter : {Resampler::Nearest, Resampler::Mitchell}) {
    Bitmap24 device = ToBitmap24(full);
    Resize(device, 9, 31, filter);
    EXPECT_EQ(ToBitmap32(device), Resized(full, 9, 31, filter)) << int(filter);
  }
  Bitmap32 p = full;
  Resize(p, 0, 5, Resampler::Mitchell);
  EXPECT_TRUE(p.Empty());
}

// ---- Rotate in frame --------------------------------------------------------------------------

TEST(Functions32RotateInFrame, ZeroDegreesStillShrinksByOnePointThree) {
  const Pixel32 red{0, 0, 255, 255}, blue{255, 0, 0, 255};
  Bitmap32 out;
  RotateInFrame(out, Bitmap32(40, 40, red), blue, 0.0, Resampler::Nearest);
  ASSERT_EQ(out.Width(), 40);
  ASSERT_EQ(out.Height(), 40);
  int redSpan = 0;
  for (int x = 0; x < 40; ++x) redSpan += out.At(x, 20) == red;
  EXPECT_NEAR(redSpan, 40 / 1.3, 1.0);
  EXPECT_EQ(out.At(0, 0), blue);
  EXPECT_EQ(out.At(39, 39), blue);
  EXPECT_EQ(out.At(20, 20), red);
}

TEST(Functions32RotateInFrame, PositiveAnglesTurnClockwise) {
  // The top-left quarter is green; after the turn it must be found in the expected quarter.
  const Pixel32 red{0, 0, 255, 255}, green{0, 255, 0, 255}, fill{255, 255, 255, 0};
  Bitmap32 source(40, 40, red);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) source.At(x, y) = green;
  struct Case {
    double angle;
    int qx, qy;  // where the green quarter ends up (0 = left/top, 1 = right/bottom)
  };
  for (const Case& c : {Case{0, 0, 0}, Case{90, 1, 0}, Case{180, 1, 1}, Case{270, 0, 1}, Case{-90, 0, 1},
                        Case{450, 1, 0}, Case{89.6, 1, 0}}) {
    SCOPED_TRACE(c.angle);
    Bitmap32 out;
    RotateInFrame(out, source, fill, c.angle, Resampler::Nearest);
    for (int qy = 0; qy < 2; ++qy)
      for (int qx = 0; qx < 2; ++qx) {
        const Pixel32 p = out.At(12 + 16 * qx, 12 + 16 * qy);
        EXPECT_EQ(p, (qx == c.qx && qy == c.qy) ? green : red) << qx << "," << qy << " " << Describe(p);
      }
  }
}

TEST(Functions32RotateInFrame, UncoveredCornersTakeTheFillAndAliasingIsSafe) {
  const Pixel32 red{0, 0, 255, 255}, fill{255, 255, 255, 0};
  Bitmap32 source(40, 30, red);
  Bitmap32 out;
  RotateInFrame(out, source, fill, 45.0, Resampler::Mitchell);
  ASSERT_EQ(out.Width(), 40);
  ASSERT_EQ(out.Height(), 30);
  EXPECT_EQ(out.At(0, 0), fill);
  EXPECT_EQ(out.At(39, 29), fill);
  EXPECT_EQ(out.At(20, 15), red);
  // Whole degrees: 44.6 is turned like 45.
  Bitmap32 rounded;
  RotateInFrame(rounded, source, fill, 44.6, Resampler::Mitchell);
  EXPECT_EQ(rounded, out);
  // Destination and source the same picture.
  RotateInFrame(source, source, fill, 45.0, Resampler::Mitchell);
  EXPECT_EQ(source, out);
}

TEST(Functions32Turn, QuarterAndHalfTurnsAreExact) {
  const Bitmap32 p = CoordinatePicture(3, 2);
  const Bitmap32 quarter = Turned(p, Turn::QuarterClockwise);
  ASSERT_EQ(quarter.Width(), 2);
  ASSERT_EQ(quarter.Height(), 3);
  EXPECT_EQ(quarter.At(1, 0), p.At(0, 0));  // top-left goes to top-right
  EXPECT_EQ(quarter.At(0, 0), p.At(0, 1));  // bottom-left goes to top-left
  EXPECT_EQ(quarter.At(0, 2), p.At(2, 1));
  EXPECT_EQ(Turned(p, Turn::Half).At(0, 0), p.At(2, 1));
  EXPECT_EQ(Turned(quarter, Turn::QuarterClockwise), Turned(p, Turn::Half));
  Bitmap32 q = p;
  for (int i = 0; i < 4; ++i) TurnInPlace(q, Turn::QuarterClockwise);
  EXPECT_EQ(q, p);
}

// ---- Variant caches ---------------------------------------------------------------------------

TEST(Functions32VariantCache, StepsScalesAndAngles) {
  VariantSettings s;
  s.startAngle = -30;
  s.endAngle = 30;
  s.smallestPercent = 50;
  s.resize = s.rotate = true;
  EXPECT_FLOAT_EQ(VariantScale(s, 0), 1.0f);
  EXPECT_FLOAT_EQ(VariantScale(s, 25), 0.5f);
  EXPECT_FLOAT_EQ(VariantScale(s, 1), 0.98f);
  EXPECT_DOUBLE_EQ(VariantAngle(s, 0), -30.0);
  EXPECT_DOUBLE_EQ(VariantAngle(s, 1), -27.6);
  EXPECT_DOUBLE_EQ(VariantAngle(s, 25), 30.0);
  s.smallestPercent = 100;
  for (int i = 0; i <= kVariantSteps; ++i) EXPECT_FLOAT_EQ(VariantScale(s, i), 1.0f) << i;
  s.resize = s.rotate = false;
  s.smallestPercent = 50;
  EXPECT_FLOAT_EQ(VariantScale(s, 25), 1.0f);
  EXPECT_DOUBLE_EQ(VariantAngle(s, 25), 0.0);
}

TEST(Functions32VariantCache, EntriesAreShrunkRotatedAndCentredOnTheKindsFill) {
  const Pixel32 red{0, 0, 255, 255};
  const Bitmap32 source(40, 40, red);
  auto cache = std::make_unique<VariantCache>();
  VariantSettings s;
  s.resize = true;
  s.rotate = true;
  s.smallestPercent = 50;
  s.filter = Resampler::Nearest;

  BuildVariantCache(source, *cache, VariantKind::Mask, s);
  const Pixel32 maskFill{255, 255, 255, 0};
  for (int i = 0; i <= kVariantSteps; ++i)
    for (int k = 0; k <= kVariantSteps; ++k) ASSERT_EQ((*cache)[i][k].Width(), 40) << i << "," << k;
  // Step 0 at 0 degrees would be the plain shrink-in-frame; the last scale step is half size,
  // centred: a 20 x 20 copy at (10, 10) whose own content is shrunk by 1.3.
  Bitmap32 expected0;
  RotateInFrame(expected0, source, maskFill, -30, Resampler::Nearest);
  EXPECT_EQ((*cache)[0][0], expected0);
  const Bitmap32& smallest = (*cache)[25][12];
  EXPECT_EQ(smallest.At(9, 20), maskFill);
  EXPECT_EQ(smallest.At(30, 20), maskFill);
  EXPECT_EQ(smallest.At(20, 20), red);

  BuildVariantCache(source, *cache, VariantKind::Overlay, s);
  EXPECT_EQ((*cache)[25][12].At(9, 20), (Pixel32{0, 0, 0, 0}));

  // Smallest size 100 %: every scale step equals step 0.
  s.smallestPercent = 100;
  BuildVariantCache(source, *cache, VariantKind::Shadow, s);
  for (int i = 1; i <= kVariantSteps; ++i) EXPECT_EQ((*cache)[i][7], (*cache)[0][7]) << i;
}

// ---- Helpers ----------------------------------------------------------------------------------

TEST(Functions32Helpers, CopyRectClipsAndHandlesSelfCopy) {
  const Bitmap32 src = CoordinatePicture(3, 3);
  Bitmap32 dst(4, 4, Pixel32{9, 9, 9, 9});
  CopyRect(dst, -1, 2, src);
  EXPECT_EQ(dst.At(0, 2), src.At(1, 0));
  EXPECT_EQ(dst.At(1, 3), src.At(2, 1));
  EXPECT_EQ(dst.At(2, 2), (Pixel32{9, 9, 9, 9}));
  EXPECT_EQ(dst.At(0, 1), (Pixel32{9, 9, 9, 9}));

  Bitmap32 self = CoordinatePicture(4, 4);
  CopyRect(self, 1, 1, self);
  EXPECT_EQ(self.At(1, 1), CoordinatePicture(4, 4).At(0, 0));
  EXPECT_EQ(self.At(3, 3), CoordinatePicture(4, 4).At(2, 2));
  EXPECT_EQ(self.At(0, 3), CoordinatePicture(4, 4).At(0, 3));
}

TEST(Functions32Helpers, SubpixelSamplingAndAlphaFromIntensity) {
  Bitmap32 p(2, 1);
  p.At(0, 0) = Pixel32{0, 0, 0, 0};
  p.At(1, 0) = Pixel32{255, 255, 255, 255};
  EXPECT_EQ(SampleSubpixel(p, 0.0, 0.0).a, 0);
  EXPECT_EQ(SampleSubpixel(p, 0.5, 0.0).a, 128);
  EXPECT_EQ(SampleSubpixel(p, 0.25, 0.0).a, 64);
  EXPECT_EQ(SampleSubpixel(p, 5.0, 3.0).a, 255);  // clamped to the edge

  Bitmap32 alpha(2, 1);
  alpha.At(0, 0) = Pixel32{0, 255, 0, 0};
  alpha.At(1, 0) = Pixel32{255, 255, 255, 0};
  SetAlphaFromIntensity(p, alpha);
  EXPECT_EQ(p.At(0, 0).a, 173);
  EXPECT_EQ(p.At(1, 0).a, 255);

  const Bitmap32 rgba = CoordinatePicture(5, 3);
  const Bitmap32 back = ToBitmap32(ToBitmap24(rgba));
  EXPECT_EQ(back, rgba);  // the coordinate picture is opaque
}

}  // namespace
}  // namespace tessarik
