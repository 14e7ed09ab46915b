/*
 * Checks the pixel adjustments against exact results: brightness, contrast and saturation on
 * single pixels with worked values, Contrast against the combined call, and Blur against a plain
 * reference box blur. Noise draws one 32-bit number per pixel, so alpha varies and the blur test
 * can see that alpha is kept. Fixed seeds make every failure repeat.
 */
#include "imaging/Adjust.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace tessarik {
namespace {

Bitmap32 Noise(int w, int h, uint32_t seed) {
  std::mt19937 random(seed);
  Bitmap32 picture(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // One draw fills all four bytes: the lowest byte is blue and the highest is alpha.
      const uint32_t v = random();
      picture.At(x, y) = Pixel32{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                                 static_cast<uint8_t>(v >> 24)};
    }
  }
  return picture;
}

Bitmap32 OnePixel(Pixel32 p) { return Bitmap32(1, 1, p); }

TEST(AdjustTest, ZeroParametersLeaveThePictureBitIdentical) {
  const Bitmap32 original = Noise(13, 7, 1);
  Bitmap32 picture = original;
  AdjustBrightnessContrastSaturation(picture, 0, 0, 0);
  EXPECT_EQ(picture, original);
  Contrast(picture, 0);
  EXPECT_EQ(picture, original);
  Blur(picture, 0);
  EXPECT_EQ(picture, original);
  Bitmap32 empty;
  AdjustBrightnessContrastSaturation(empty, 20, 20, 20);
  Blur(empty, 3);
  EXPECT_TRUE(empty.Empty());
}

// Single pixels (B, G, R, A) through each adjustment; alpha never changes.
TEST(AdjustTest, PixelsFollowTheDocumentedFormulas) {
  struct Case {
    const char* name;
    Pixel32 in;
    int brightness, contrast, saturation;
    Pixel32 expected;
  };
  // Brightness adds its percent of 255, rounded away from zero: 10 adds 26, so 250 clamps at 255,
  // and -50 takes 128, leaving 122. Brightness 4 adds 10, lifting 118 to 128, where contrast has
  // nothing to stretch; the other order would end at 108 + 10 = 118. Saturation works from the
  // luma 0.299 R + 0.587 G + 0.114 B: for (60, 100, 120) it is 101.42, and doubling the distances
  // gives 19, 99 and 139 after rounding.
  const Case cases[] = {
      {"brightness adds its share of 255", {10, 100, 250, 77}, 10, 0, 0, {36, 126, 255, 77}},
      {"negative brightness clamps at 0", {10, 100, 250, 77}, -50, 0, 0, {0, 0, 122, 77}},
      {"contrast doubles the distance from 128", {100, 128, 200, 9}, 0, 100, 0, {72, 128, 255, 9}},
      {"contrast -80 keeps a fifth of it", {0, 128, 255, 9}, 0, -80, 0, {102, 128, 153, 9}},
      {"brightness before contrast", {118, 118, 118, 1}, 4, 100, 0, {128, 128, 128, 1}},
      {"saturation -100 makes grey", {0, 0, 255, 200}, 0, 0, -100, {76, 76, 76, 200}},
      {"grey stays grey at any saturation", {90, 90, 90, 255}, 0, 0, 200, {90, 90, 90, 255}},
      {"saturation 100 doubles the distance from the luma", {60, 100, 120, 255}, 0, 0, 100, {19, 99, 139, 255}},
      {"saturation clamps", {0, 0, 255, 255}, 0, 0, 200, {0, 0, 255, 255}},
  };
  for (const Case& c : cases) {
    Bitmap32 picture = OnePixel(c.in);
    AdjustBrightnessContrastSaturation(picture, c.brightness, c.contrast, c.saturation);
    const Pixel32 got = picture.At(0, 0);
    EXPECT_EQ(got, c.expected) << c.name << ": got " << int(got.b) << "," << int(got.g) << "," << int(got.r) << ","
                               << int(got.a);
  }
}

TEST(AdjustTest, ContrastAloneMatchesTheCombinedOperation) {
  const Bitmap32 original = Noise(17, 5, 2);
  for (int percent : {-50, -13, 25, 50}) {
    Bitmap32 alone = original, combined = original;
    Contrast(alone, percent);
    AdjustBrightnessContrastSaturation(combined, 0, percent, 0);
    EXPECT_EQ(alone, combined) << percent;
  }
}

// A straightforward box blur: clamped edges, rounded to nearest after every pass, three passes
// across and then three down.
Bitmap32 ReferenceBlur(const Bitmap32& in, int r) {
  Bitmap32 out = in;
  const int w = in.Width(), h = in.Height(), n = 2 * r + 1;
  // Only blue, green and red are indexed, so the alpha copied into out is never written.
  auto channel = [](Pixel32& p, int c) -> uint8_t& { return c == 0 ? p.b : c == 1 ? p.g : p.r; };
  for (int pass = 0; pass < 6; ++pass) {
    const bool across = pass < 3;
    // Each pass reads a snapshot of the previous pass, so values written earlier in the same pass
    // never feed their neighbours.
    const Bitmap32 src = out;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        for (int c = 0; c < 3; ++c) {
          int sum = 0;
          for (int k = -r; k <= r; ++k) {
            const int sx = across ? std::clamp(x + k, 0, w - 1) : x;
            const int sy = across ? y : std::clamp(y + k, 0, h - 1);
            sum += channel(const_cast<Pixel32&>(src.At(sx, sy)), c);
          }
          // Adding n before dividing by 2n rounds half up: with r = 2 and n = 5, a sum of 12 gives
          // 29 / 10 = 2, and 13 gives 31 / 10 = 3.
          channel(out.At(x, y), c) = static_cast<uint8_t>((2 * sum + n) / (2 * n));
        }
      }
    }
  }
  return out;
}

TEST(AdjustTest, BlurIsABoxFilterWithClampedEdgesThatKeepsAlpha) {
  struct Case { int w, h, radius; };
  // Radii beyond the picture's size make every pass read the clamped edge many times.
  const Case cases[] = {{9, 7, 1}, {16, 11, 2}, {5, 3, 4}, {1, 6, 2}, {30, 2, 7}};
  for (const Case& c : cases) {
    const Bitmap32 original = Noise(c.w, c.h, static_cast<uint32_t>(c.w * 100 + c.radius));
    Bitmap32 picture = original;
    Blur(picture, c.radius);
    EXPECT_EQ(picture, ReferenceBlur(original, c.radius)) << c.w << "x" << c.h << " r" << c.radius;
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) ASSERT_EQ(picture.At(x, y).a, original.At(x, y).a);
    }
  }
}

TEST(AdjustTest, BlurKeepsAFlatPictureAndSpreadsAnEdge) {
  Bitmap32 flat(40, 30, Pixel32{13, 200, 255, 128});
  const Bitmap32 before = flat;
  // Every window averages identical values, and (2 n v + n) / (2 n) is v again, so even radius 500
  // changes nothing.
  Blur(flat, 500);
  EXPECT_EQ(flat, before);

  // Left half black, right half white: the step becomes a ramp, symmetric about the edge.
  Bitmap32 step(20, 1, Pixel32{0, 0, 0, 255});
  for (int x = 10; x < 20; ++x) step.At(x, 0) = Pixel32{255, 255, 255, 255};
  // On one row the passes down change nothing; each pass across spreads the edge two pixels, so
  // three reach x = 4 to 15 and leave the ends alone.
  Blur(step, 2);
  EXPECT_EQ(step.At(0, 0).g, 0);
  EXPECT_EQ(step.At(19, 0).g, 255);
  for (int x = 4; x < 15; ++x) EXPECT_LE(step.At(x, 0).g, step.At(x + 1, 0).g) << x;
  // Rounding half up is not symmetric, so mirrored pairs may miss 255 by 1.
  for (int x = 0; x < 10; ++x) EXPECT_NEAR(step.At(x, 0).g + step.At(19 - x, 0).g, 255, 1) << x;
  EXPECT_GT(step.At(8, 0).g, 0);
  EXPECT_LT(step.At(11, 0).g, 255);
}

}  // namespace
}  // namespace tessarik
