// Rotating a picture inside its frame, and exact quarter and half turns.
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/Arith.h"
#include "imaging/Functions32.h"

namespace tessarik {
namespace {

// cos and sin of a whole number of degrees, exact at multiples of 90.
void CosSin(int degrees, double& c, double& s) {
  const int d = ((degrees % 360) + 360) % 360;
  switch (d) {
    case 0: c = 1; s = 0; return;
    case 90: c = 0; s = 1; return;
    case 180: c = -1; s = 0; return;
    case 270: c = 0; s = -1; return;
    default: break;
  }
  const double radians = d * std::numbers::pi / 180.0;
  c = std::cos(radians);
  s = std::sin(radians);
}

inline uint8_t Lerp2D(int p00, int p10, int p01, int p11, int fx, int fy) {
  // fx, fy in 1/256: exact bilinear mix with rounding.
  const int top = p00 * (256 - fx) + p10 * fx;
  const int bottom = p01 * (256 - fx) + p11 * fx;
  return static_cast<uint8_t>((top * (256 - fy) + bottom * fy + 32768) >> 16);
}

// The w x h part of `frame` turned by `degrees` (clockwise on screen) about the frame's centre,
// starting at (left, top) of the turned frame. Samples falling outside the frame take `fill`.
Bitmap32 TurnedRegion(const Bitmap32& frame, int degrees, Pixel32 fill, int left, int top, int w,
                      int h) {
  Bitmap32 out(w, h, fill);
  const int fw = frame.Width();
  const int fh = frame.Height();
  double c = 1, s = 0;
  CosSin(degrees, c, s);
  const double cx = fw / 2.0;
  const double cy = fh / 2.0;
  // A destination pixel centre (X, Y) comes from the frame point turned back by the angle:
  //   u = cx + c (X - cx) + s (Y - cy),  v = cy - s (X - cx) + c (Y - cy),
  // in coordinates where pixel i covers [i, i + 1); its centre is sampled at i + 0.5.
  auto pixelAt = [&](int x, int y) -> const Pixel32& {
    return (x >= 0 && y >= 0 && x < fw && y < fh) ? frame.At(x, y) : fill;
  };
  for (int y = 0; y < h; ++y) {
    Pixel32* row = out.Row(y);
    const double dy = top + y + 0.5 - cy;
    for (int x = 0; x < w; ++x) {
      const double dx = left + x + 0.5 - cx;
      // Positions on a 1/256 grid; the floor keeps negative positions correct.
      const double u = (cx + c * dx + s * dy - 0.5) * 256.0;
      const double v = (cy - s * dx + c * dy - 0.5) * 256.0;
      const int64_t ui = static_cast<int64_t>(std::floor(u + 0.5));
      const int64_t vi = static_cast<int64_t>(std::floor(v + 0.5));
      const int64_t ix64 = ui >> 8;
      const int64_t iy64 = vi >> 8;
      if (ix64 < -1 || iy64 < -1 || ix64 >= fw || iy64 >= fh) continue;  // all fill
      const int ix = static_cast<int>(ix64);
      const int iy = static_cast<int>(iy64);
      const int fx = static_cast<int>(ui & 255);
      const int fy = static_cast<int>(vi & 255);
      const Pixel32& p00 = pixelAt(ix, iy);
      const Pixel32& p10 = pixelAt(ix + 1, iy);
      const Pixel32& p01 = pixelAt(ix, iy + 1);
      const Pixel32& p11 = pixelAt(ix + 1, iy + 1);
      Pixel32& d = row[x];
      d.b = Lerp2D(p00.b, p10.b, p01.b, p11.b, fx, fy);
      d.g = Lerp2D(p00.g, p10.g, p01.g, p11.g, fx, fy);
      d.r = Lerp2D(p00.r, p10.r, p01.r, p11.r, fx, fy);
      d.a = Lerp2D(p00.a, p10.a, p01.a, p11.a, fx, fy);
    }
  }
  return out;
}

}  // namespace

void RotateInFrame(Bitmap32& destination, const Bitmap32& source, Pixel32 fill, double angleDegrees,
                   Resampler filter) {
  const int w = source.Width();
  const int h = source.Height();
  if (w == 0 || h == 0) {
    destination = Bitmap32(w, h);
    return;
  }
  Bitmap32 frame(Round(1.6 * w), Round(1.6 * h), fill);
  CopyRect(frame, Round(0.3 * w), Round(0.3 * h), source);

  const int left = Round(0.15 * w);
  const int top = Round(0.15 * h);
  const int regionW = Round(1.45 * w) - left;
  const int regionH = Round(1.45 * h) - top;
  const int degrees = Round(angleDegrees);

  Bitmap32 region;
  if (degrees % 360 == 0) {
    region = CropRect(frame, left, top, regionW, regionH);
  } else {
    region = TurnedRegion(frame, degrees, fill, left, top, regionW, regionH);
  }
  // `destination` may be `source`: it is written only now that `source` is no longer read.
  Resize(region, w, h, filter);
  destination = std::move(region);
}

Bitmap32 Turned(const Bitmap32& picture, Turn turn) {
  const int w = picture.Width();
  const int h = picture.Height();
  if (turn == Turn::Half) {
    Bitmap32 out(w, h);
    for (int y = 0; y < h; ++y) {
      const Pixel32* s = picture.Row(y);
      Pixel32* d = out.Row(h - 1 - y);
      for (int x = 0; x < w; ++x) d[w - 1 - x] = s[x];
    }
    return out;
  }
  // Clockwise: the top row becomes the right column.
  Bitmap32 out(h, w);
  for (int y = 0; y < h; ++y) {
    const Pixel32* s = picture.Row(y);
    for (int x = 0; x < w; ++x) out.At(h - 1 - y, x) = s[x];
  }
  return out;
}

void TurnInPlace(Bitmap32& picture, Turn turn) { picture = Turned(picture, turn); }

}  // namespace tessarik
