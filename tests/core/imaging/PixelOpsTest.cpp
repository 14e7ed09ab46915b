/*
 * Checks the Bitmap32 pixel operations against reference values that the tests compute on their
 * own. The operations covered are: making pixels opaque, turning alpha or intensity into grey,
 * blending a picture over another at an offset and row range, blending a layer by its own alpha
 * times an opacity, shrinking or enlarging a region by averaging, and colouring a picture from a
 * grid of cell colours. Inputs come from Pattern, so neighbouring pixels and channels differ and a
 * swapped or shifted channel shows. Expected blends use Mix, a rounded weighted mean.
 */
#include "imaging/PixelOps.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "imaging/Functions32.h"

namespace tessarik {
namespace {

// Pixels that differ in every channel from their neighbours, alpha varying too.
Bitmap32 Pattern(int w, int h) {
  Bitmap32 p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.At(x, y) = Pixel32{uint8_t(17 * x + 3 * y), uint8_t(40 + 29 * y), uint8_t(200 - 13 * x), uint8_t(31 * (x + y))};
  return p;
}

// Weights over by a out of 255, and the +127 rounds the quotient to the nearest value. For example
// a = 100, over = 200, under = 0 gives 20127 / 255 = 78. With a = 255 the result is over, and with
// a = 0 it is under.
uint8_t Mix(int over, int under, int a) { return static_cast<uint8_t>((a * over + (255 - a) * under + 127) / 255); }

TEST(PixelOpsTest, OpaqueAndGreyPicturesKeepWhatTheyPromise) {
  const Bitmap32 source = Pattern(5, 3);
  Bitmap32 opaque = source;
  MakeOpaque(opaque);
  const Bitmap32 alpha = AlphaAsGrey(source);
  Bitmap32 grey = source;
  MakeIntensityGrey(grey);
  ASSERT_EQ(alpha.Width(), 5);
  ASSERT_EQ(alpha.Height(), 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      const Pixel32 s = source.At(x, y);
      // Only alpha changes, to 255; the three colours stay in their order.
      EXPECT_EQ(opaque.At(x, y), (Pixel32{s.b, s.g, s.r, 255}));
      // The source alpha goes into all three colours, and the grey picture itself is opaque.
      EXPECT_EQ(alpha.At(x, y), (Pixel32{s.a, s.a, s.a, 255}));
      // The grey value is Intensity narrowed to a byte, repeated in each colour.
      const auto v = static_cast<uint8_t>(Intensity(s));
      EXPECT_EQ(grey.At(x, y), (Pixel32{v, v, v, 255}));
    }
  }
  // An empty picture gives an empty picture, not a 0-sized error.
  EXPECT_TRUE(AlphaAsGrey(Bitmap32()).Empty());
}

// The placed blend: inside the overlap each colour is mixed and alpha kept; outside nothing moves.
TEST(PixelOpsTest, BlendOverMixesOnlyTheOverlapAndKeepsAlpha) {
  struct Case {
    int dx, dy, a, rowBegin, rowEnd;
  };
  // The cases are, in order: full overlap at the origin; a shift right and down, so the overlay
  // hangs off the edges; a negative shift, clipping its top-left; alpha 0, where colours stay;
  // overlay rows 1 to 3 only; and dx = 6, which places the overlay wholly past the 6-wide picture,
  // so nothing changes.
  const Case cases[] = {{0, 0, 100, 0, 4}, {2, 1, 255, 0, 4}, {-2, -1, 60, 0, 4}, {1, 0, 0, 0, 4},
                        {0, 1, 200, 1, 3}, {6, 0, 128, 0, 4}};
  const Bitmap32 over = Pattern(4, 4);
  for (const Case& c : cases) {
    const Bitmap32 before = Pattern(6, 5);
    Bitmap32 under = before;
    BlendOverRows(under, over, c.a, c.dx, c.dy, c.rowBegin, c.rowEnd);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 6; ++x) {
        // Maps each destination pixel back into the overlay. With dx = 2, dy = 1, pixel (5, 4)
        // reads overlay (3, 3).
        const int ox = x - c.dx, oy = y - c.dy;
        // The row range limits overlay rows, not destination rows.
        const bool covered = ox >= 0 && ox < 4 && oy >= c.rowBegin && oy < c.rowEnd;
        const Pixel32 u = before.At(x, y);
        Pixel32 want = u;
        if (covered) {
          const Pixel32 o = over.At(ox, oy);
          // The colours blend, but the alpha of the picture underneath is kept.
          want = Pixel32{Mix(o.b, u.b, c.a), Mix(o.g, u.g, c.a), Mix(o.r, u.r, c.a), u.a};
        }
        EXPECT_EQ(under.At(x, y), want) << "dx " << c.dx << " dy " << c.dy << " a " << c.a << " at " << x << "," << y;
      }
    }
  }
  // The whole-picture form is the same blend over every row.
  Bitmap32 rows = Pattern(6, 5), whole = rows;
  // Rows 0 to the overlay's height cover every overlay row, which is what the whole-picture form
  // must match.
  BlendOverRows(rows, over, 90, 1, 1, 0, over.Height());
  BlendOver(whole, over, 90, 1, 1);
  EXPECT_EQ(whole, rows);
}

TEST(PixelOpsTest, BlendLayerUsesEachPixelsAlphaScaledByOpacity) {
  const Bitmap32 layer = Pattern(3, 2);
  for (const int opacity : {0, 128, 255}) {
    const Bitmap32 before = Pattern(4, 4);
    Bitmap32 under = before;
    BlendLayer(under, layer, opacity);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        const Pixel32 u = before.At(x, y);
        Pixel32 want = u;
        // The layer lies at the origin, so only its 3 × 2 area may change.
        if (x < 3 && y < 2) {
          const Pixel32 l = layer.At(x, y);
          // Effective alpha is the layer alpha scaled by opacity and truncated; alpha 186 at
          // opacity 128 gives 23808 / 255 = 93.
          const int a = l.a * opacity / 255;
          want = Pixel32{Mix(l.b, u.b, a), Mix(l.g, u.g, a), Mix(l.r, u.r, a), u.a};
        }
        EXPECT_EQ(under.At(x, y), want) << "opacity " << opacity << " at " << x << "," << y;
      }
    }
  }
}

TEST(PixelOpsTest, ScaledRegionAveragesTheCoveredPixels) {
  Bitmap32 picture(4, 2);
  picture.At(0, 0) = Pixel32{10, 0, 0, 255};
  picture.At(1, 0) = Pixel32{20, 0, 0, 255};
  picture.At(0, 1) = Pixel32{30, 0, 0, 255};
  picture.At(1, 1) = Pixel32{41, 0, 0, 255};
  // The four right-hand pixels are equal, so their average must return that pixel exactly, alpha 1
  // included.
  picture.At(2, 0) = picture.At(3, 0) = picture.At(2, 1) = picture.At(3, 1) = Pixel32{0, 100, 0, 1};
  // A 4 × 2 region shrunk to 2 × 1 makes each output pixel the mean of a 2 × 2 block.
  const Bitmap32 half = ScaledRegion(picture, 0, 0, 4, 2, 2, 1);
  ASSERT_EQ(half.Width(), 2);
  ASSERT_EQ(half.Height(), 1);
  EXPECT_EQ(half.At(0, 0), (Pixel32{25, 0, 0, 255}));  // (10 + 20 + 30 + 41 + 2) / 4
  EXPECT_EQ(half.At(1, 0), (Pixel32{0, 100, 0, 1}));
  // A region reaching past the picture is clipped to it; enlarging repeats pixels.
  const Bitmap32 right = ScaledRegion(picture, 1, 0, 10, 1, 3, 2);
  ASSERT_EQ(right.Width(), 3);
  // Both output rows come from the single source row.
  EXPECT_EQ(right.At(0, 1), picture.At(1, 0));
  EXPECT_EQ(right.At(2, 0), picture.At(3, 0));
  // A region starting at x = 4 lies wholly outside the 4-wide picture, so the result is empty.
  EXPECT_TRUE(ScaledRegion(picture, 4, 0, 2, 2, 2, 2).Empty());
  // A zero output width also gives an empty result.
  EXPECT_TRUE(ScaledRegion(picture, 0, 0, 4, 2, 0, 2).Empty());
}

TEST(PixelOpsTest, ColorizeFromCellsTakesTheCellsHueAndKeepsLightness) {
  Bitmap32 cells(2, 1);
  cells.At(0, 0) = Pixel32{0, 0, 255, 255};  // red
  cells.At(1, 0) = Pixel32{255, 0, 0, 255};  // blue
  // Each of the two cells covers a 2 × 2 half of the picture, and every pixel starts fully
  // transparent.
  Bitmap32 picture(4, 2, Pixel32{128, 128, 128, 0});
  picture.At(3, 1) = Pixel32{0, 0, 0, 0};
  ColorizeFromCells(picture, cells);
  // Mid grey takes full saturation: red on the left half, blue on the right; black stays black.
  const Pixel32 left = picture.At(1, 0), right = picture.At(2, 1);
  EXPECT_EQ(left.r, 255);
  EXPECT_EQ(left.g, left.b);
  EXPECT_LE(left.g, 2);
  EXPECT_EQ(right.b, 255);
  EXPECT_LE(right.r, 2);
  // The coloured result is opaque even though the input alpha was 0.
  EXPECT_EQ(left.a, 255);
  EXPECT_EQ(picture.At(3, 1), (Pixel32{0, 0, 0, 255}));
  // No cells: the picture stays as it is.
  Bitmap32 untouched(2, 2, Pixel32{1, 2, 3, 4});
  // An empty cell grid is a no-op rather than a division by zero.
  ColorizeFromCells(untouched, Bitmap32());
  EXPECT_EQ(untouched.At(1, 1), (Pixel32{1, 2, 3, 4}));
}

}  // namespace
}  // namespace tessarik
