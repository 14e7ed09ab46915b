// Picture operations shared by the renderer, the patterns, the editors and the macro mosaics.
//
// Conventions:
//  - Pictures are `Bitmap32` (B, G, R, A; alpha 255 = opaque) or `Bitmap24` device pictures; colours
//    are `Color` (0x00BBGGRR), alpha 255 when turned into a pixel.
//  - Weighted mixes round to nearest (exact integer rounding: the divisor 255 is odd, so no ties);
//    "div" results truncate.
//  - Every in-place operation accepts pictures of any size; operations taking two pictures state
//    their size rule. Where an operation takes a destination and a source, they may be the same
//    picture.
//  - Nothing here allocates per pixel; resampling precomputes its weights per row and column.
#pragma once

#include <array>

#include "imaging/Bitmap32.h"

namespace tessarik {

// ---- Resampling --------------------------------------------------------------------------------

// Nearest:  destination pixel x samples source pixel floor((x + 0.5) * sw / dw) (centre mapping).
// Bilinear: tent of radius 1 source pixel whatever the scale (plain interpolation; fast, for the
//           source picture when it is loaded).
// Triangle: tent whose radius widens to the scale factor when shrinking (area averaging; for the
//           low-resolution copy).
// Mitchell: cubic B = C = 1/3, radius 2, widened by the scale factor when shrinking.
// Lanczos3: windowed sinc sinc(x) sinc(x / 3), radius 3, widened by the scale factor when
//           shrinking (the paintbrush's blend with the source).
// All four channels are resampled independently (alpha included, not premultiplied).
enum class Resampler { Nearest, Bilinear, Triangle, Mitchell, Lanczos3 };

// Mitchell for high-quality rendering, else nearest neighbour.
Resampler ResizeFilter(bool highQuality);

// Replaces `picture` by a w x h version (size and pixels, alpha included). w or h of 0 empties it.
void Resize(Bitmap32& picture, int w, int h, Resampler filter);
void Resize(Bitmap24& picture, int w, int h, Resampler filter);
Bitmap32 Resized(const Bitmap32& picture, int w, int h, Resampler filter);
// CopyRect(dst, dx, dy, Resized(src, w, h, filter)), without the resized picture in between when the
// filter is Nearest (the other filters still make it).
void ResizeInto(Bitmap32& dst, int dx, int dy, int w, int h, const Bitmap32& src, Resampler filter);
Bitmap24 Resized(const Bitmap24& picture, int w, int h, Resampler filter);

// Replaces the picture by its centred crop of aspect `aspect` (width / height):
//   aspect = 1: min(w, h) square; aspect < 1 and w > aspect*h, or aspect > 1 and w >= aspect*h:
//   Round(aspect*h) x h; otherwise w x Round(w / aspect). The source rectangle from
//   (Round((w-cw)/2), Round((h-ch)/2)) to (Round((w+cw)/2), Round((h+ch)/2)) is stretched with
//   `filter` when rounding makes it differ from cw x ch by a pixel.
void CropToAspect(Bitmap24& picture, float aspect, Resampler filter);

// ---- Geometry ----------------------------------------------------------------------------------

// Rotate in frame: the w x h source sits in a Round(1.6w) x Round(1.6h) frame of `fill` at
// (Round(0.3w), Round(0.3h)); the frame turns about its centre by Round(angleDegrees) whole degrees,
// positive = clockwise on screen, sampled bilinearly, uncovered corners `fill`; the central region
// (Round(0.15w), Round(0.15h)) - (Round(1.45w), Round(1.45h)) is resized back to w x h with `filter`.
//
//     +----------- 1.6w -----------+
//     |   +------ 1.3w -------+    |     the tile appears at 1/1.3 of its size,
//     |   |  +---- w -----+   |    |     its turned corners inside the cell
//     |   |  |   source   |   |    |
//     |   |  +------------+   |    |
//     |   +-------------------+    |
//     +----------------------------+
//
// `destination` may be `source`.
void RotateInFrame(Bitmap32& destination, const Bitmap32& source, Pixel32 fill, double angleDegrees,
                   Resampler filter);

enum class Turn { QuarterClockwise, Half };
// A quarter turn clockwise (w x h becomes h x w) or a half turn, exact.
Bitmap32 Turned(const Bitmap32& picture, Turn turn);
void TurnInPlace(Bitmap32& picture, Turn turn);

// ---- Colour ------------------------------------------------------------------------------------

// Every channel (alpha against 255) becomes (p*W + c*(255-W)) / 255, rounded. W = 255 keeps the
// picture, W = 0 makes it the flat colour.
void Colorize(Bitmap32& picture, int weight, Color color);

// m := Round((c*(255-W) + p*W) / 255) per colour channel; the pixel becomes HSL->RGB(hue and
// saturation of m, lightness of p), alpha 255.
void ColorizeKeepingLightness(Bitmap32& picture, int weight, Color color);

// Every channel of `picture` (alpha included) becomes (picture * overlay) div 256. Same sizes.
void MultiplyOverlay(Bitmap32& picture, const Bitmap32& overlay);

// A white opaque picture of the canvas's size receives `shadow` at (dx, dy), clipped; every canvas
// channel (alpha included) becomes (canvas * that) div 256. Away from the shadow 255 becomes 254.
void MultiplyShadow(Bitmap32& canvas, const Bitmap32& shadow, int dx, int dy);

// Composes `tile` onto `canvas` at (mx, my) through `mask` (placed at (mx, my) too): a black mask
// pixel shows the tile, white hides it, grey blends (alpha = intensity of the inverted mask). With
// `useMask` false the tile covers exactly the rectangle (mx, my) - (cw-mx, ch-my), right and bottom
// exclusive, where parts of it not covered by `tile` are white. Outside that area the canvas is
// unchanged. Colour channels blend source-over, rounded; alpha becomes a + canvasAlpha*(255-a)/255.
void MaskedComposite(Bitmap32& canvas, const Bitmap32& tile, const Bitmap32& mask, int mx, int my,
                     bool useMask);

// What MaskedComposite without a mask leaves in a canvas, written straight into `picture`: the
// width × height rectangle at (left, top) takes the tile's colours with alpha 255, white where the
// tile does not reach. The rectangle must lie inside the picture.
void PlaceOpaque(Bitmap32& picture, int left, int top, const Bitmap32& tile, int width, int height);

// The soft-shadow picture of a tileW x tileH tile: coverage is opaque everywhere (or 255 minus the
// mask's intensity with a mask, which is stretched to tileW x tileH if its size differs), a black
// shadow of it is blurred with a Gaussian of radius `radius` (sigma = radius / 2) on a picture grown
// by `radius` on every side, the shape is laid over its shadow, and the coverage is inverted into an
// opaque grey picture: white where nothing falls, dark under the shape and its soft edge.
// Result size: (tileW + 2*radius) x (tileH + 2*radius), the shape at (radius, radius).
void MakeShadowPicture(Bitmap32& shadow, int tileW, int tileH, int radius, const Bitmap32* mask);

// ---- Variant caches ----------------------------------------------------------------------------

enum class VariantKind { Mask = 1, Overlay = 2, Shadow = 3 };

struct VariantSettings {
  int startAngle = -30, endAngle = 30;  // degrees
  int smallestPercent = 50;              // size at the last scale step
  bool resize = false, rotate = false;
  Resampler filter = Resampler::Nearest;
};

constexpr int kVariantSteps = 25;
// [scale step 0..25][rotation step 0..25]; step 0 is full size and the start angle.
using VariantCache = std::array<std::array<Bitmap32, kVariantSteps + 1>, kVariantSteps + 1>;

// Entry [i][k] := the source rotated in frame by the k-th angle, then shrunk to the i-th scale and
// centred on a picture of the source's size cleared to the kind's fill (black and transparent for
// overlays, white and transparent for masks and shadows). Every entry is replaced.
void BuildVariantCache(const Bitmap32& source, VariantCache& cache, VariantKind kind,
                       const VariantSettings& settings);
// The scale (1 = 100 %) and the angle in degrees of a cache step, as BuildVariantCache uses them.
float VariantScale(const VariantSettings& settings, int scaleStep);
double VariantAngle(const VariantSettings& settings, int rotationStep);

// ---- Helpers -----------------------------------------------------------------------------------

// (61 R + 174 G + 21 B) >> 8, 0..255.
int Intensity(Pixel32 p);

// Standard HSL, each component 0..1 (hue 0..1 for 0..360 degrees).
struct Hsl {
  float h, s, l;
};
Hsl RgbToHsl(int r, int g, int b);
Pixel32 HslToPixel(const Hsl& hsl);  // alpha 255

Bitmap24 ToBitmap24(const Bitmap32& picture);  // alpha dropped
Bitmap32 ToBitmap32(const Bitmap24& picture);  // alpha 255

// Plain copy of `src` into `dst` at (dx, dy), all four channels, clipped to `dst`.
void CopyRect(Bitmap32& dst, int dx, int dy, const Bitmap32& src);
// The w x h part of `src` whose top-left is (x, y), clipped to `src` (parts outside are zero).
Bitmap32 CropRect(const Bitmap32& src, int x, int y, int w, int h);

// Every pixel's alpha := Intensity of the same pixel of `alphaPicture` (same size).
void SetAlphaFromIntensity(Bitmap32& picture, const Bitmap32& alphaPicture);

// Bilinear sample at (x, y) in pixel units, where integer coordinates are pixel positions
// (x = 2.0 is pixel 2; x = 2.5 is halfway between pixels 2 and 3), on a 1/256 pixel grid; clamps
// to the picture's edge. The picture must not be empty.
Pixel32 SampleSubpixel(const Bitmap32& picture, double x, double y);

}  // namespace tessarik
