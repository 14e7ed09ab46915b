// Colour helpers, conversions between picture types, rectangle copies and the two colorizers.
#include "imaging/Functions32.h"

#include <cmath>
#include <cstring>

#include "core/Arith.h"

namespace tessarik {
namespace {

// Round(n / 255) for 0 <= n <= 255 * 255; 255 is odd, so there are no ties to break.
inline uint8_t Div255Rounded(int n) { return static_cast<uint8_t>((n + 127) / 255); }

// Standard HSL helper. t is wrapped once into 0..1, and the channel rises from p to q over the
// first sixth, holds at q until 1/2, falls back by 2/3, then stays at p.
float HueToChannel(float p, float q, float t) {
  if (t < 0.0f) t += 1.0f;
  if (t > 1.0f) t -= 1.0f;
  if (t < 1.0f / 6.0f) return p + (q - p) * 6.0f * t;
  if (t < 0.5f) return q;
  if (t < 2.0f / 3.0f) return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
  return p;
}

// Clamping after rounding keeps values slightly outside 0..1 within a byte.
inline uint8_t UnitToByte(float v) { return static_cast<uint8_t>(std::clamp(Round(v * 255.0f), 0, 255)); }

}  // namespace

// The weights sum to 256, so white gives 255 × 256 >> 8 = 255.
int Intensity(Pixel32 p) { return (61 * p.r + 174 * p.g + 21 * p.b) >> 8; }

Hsl RgbToHsl(int r, int g, int b) {
  const int maxC = std::max({r, g, b});
  const int minC = std::min({r, g, b});
  Hsl hsl{0.0f, 0.0f, (maxC + minC) / 510.0f};
  // Equal channels mean grey, which keeps hue and saturation at 0.
  if (maxC == minC) return hsl;
  const float mx = maxC / 255.0f;
  const float mn = minC / 255.0f;
  const float d = mx - mn;
  // The saturation divisor depends on which half of the lightness range the colour lies in.
  hsl.s = hsl.l > 0.5f ? d / (2.0f - mx - mn) : d / (mx + mn);
  const float rf = r / 255.0f, gf = g / 255.0f, bf = b / 255.0f;
  float h;
  if (maxC == r) {
    // Adding 6 when g < b keeps the hue non-negative. Magenta (255, 0, 255) has red as its maximum
    // and gives (0 - 1) / 1 + 6 = 5, so hue 5/6.
    h = (gf - bf) / d + (g < b ? 6.0f : 0.0f);
  } else if (maxC == g) {
    h = (bf - rf) / d + 2.0f;
  } else {
    h = (rf - gf) / d + 4.0f;
  }
  hsl.h = h / 6.0f;
  return hsl;
}

Pixel32 HslToPixel(const Hsl& hsl) {
  // Zero saturation produces grey from lightness alone.
  if (hsl.s <= 0.0f) {
    const uint8_t v = UnitToByte(hsl.l);
    return Pixel32{v, v, v, 255};
  }
  const float q = hsl.l < 0.5f ? hsl.l * (1.0f + hsl.s) : hsl.l + hsl.s - hsl.l * hsl.s;
  const float p = 2.0f * hsl.l - q;
  // Pixel32 is listed blue, green, red, so blue takes h - 1/3 and red takes h + 1/3.
  return Pixel32{UnitToByte(HueToChannel(p, q, hsl.h - 1.0f / 3.0f)), UnitToByte(HueToChannel(p, q, hsl.h)),
                 UnitToByte(HueToChannel(p, q, hsl.h + 1.0f / 3.0f)), 255};
}

Bitmap24 ToBitmap24(const Bitmap32& picture) {
  Bitmap24 out(picture.Width(), picture.Height());
  const Pixel32* s = picture.Data();
  Pixel24* d = out.Data();
  for (int64_t i = 0, n = picture.PixelCount(); i < n; ++i) d[i] = Pixel24{s[i].b, s[i].g, s[i].r};
  return out;
}

Bitmap32 ToBitmap32(const Bitmap24& picture) {
  Bitmap32 out(picture.Width(), picture.Height());
  const Pixel24* s = picture.Data();
  Pixel32* d = out.Data();
  for (int64_t i = 0, n = picture.PixelCount(); i < n; ++i) d[i] = Pixel32{s[i].b, s[i].g, s[i].r, 255};
  return out;
}

void CopyRect(Bitmap32& dst, int dx, int dy, const Bitmap32& src) {
  const int x0 = std::max(dx, 0);
  const int y0 = std::max(dy, 0);
  const int x1 = std::min(dx + src.Width(), dst.Width());
  const int y1 = std::min(dy + src.Height(), dst.Height());
  // Rectangles that do not overlap return before any snapshot is made.
  if (x0 >= x1 || y0 >= y1) return;
  if (&dst == &src) {
    // Rows would overlap and smear: copy from a snapshot.
    const Bitmap32 snapshot = src;
    CopyRect(dst, dx, dy, snapshot);
    return;
  }
  for (int y = y0; y < y1; ++y) {
    // After clipping, each row is one memcpy. Column x0 of dst takes src column x0 - dx.
    std::memcpy(dst.Row(y) + x0, src.Row(y - dy) + (x0 - dx), static_cast<size_t>(x1 - x0) * sizeof(Pixel32));
  }
}

Bitmap32 CropRect(const Bitmap32& src, int x, int y, int w, int h) {
  Bitmap32 out(w, h);
  // Placing src at (-x, -y) puts src pixel (x, y) at the output's top-left.
  CopyRect(out, -x, -y, src);
  return out;
}

void SetAlphaFromIntensity(Bitmap32& picture, const Bitmap32& alphaPicture) {
  assert(picture.Width() == alphaPicture.Width() && picture.Height() == alphaPicture.Height());
  Pixel32* d = picture.Data();
  const Pixel32* a = alphaPicture.Data();
  // The alpha picture's colour is read as intensity, and its own alpha is ignored.
  for (int64_t i = 0, n = picture.PixelCount(); i < n; ++i) d[i].a = static_cast<uint8_t>(Intensity(a[i]));
}

Pixel32 SampleSubpixel(const Bitmap32& picture, double x, double y) {
  assert(!picture.Empty());
  const int maxX = picture.Width() - 1;
  const int maxY = picture.Height() - 1;
  // Coordinates become fixed point with 8 fraction bits. For example, x = 2.5 gives 640, so ix = 2
  // and fx = 128.
  const int64_t xi = static_cast<int64_t>(std::floor(std::clamp(x, 0.0, double(maxX)) * 256.0));
  const int64_t yi = static_cast<int64_t>(std::floor(std::clamp(y, 0.0, double(maxY)) * 256.0));
  const int ix = static_cast<int>(xi >> 8), iy = static_cast<int>(yi >> 8);
  const int fx = static_cast<int>(xi & 255), fy = static_cast<int>(yi & 255);
  // At the last row or column the neighbour is the pixel itself, which clamps at the edge.
  const int ix1 = std::min(ix + 1, maxX), iy1 = std::min(iy + 1, maxY);
  const Pixel32 p00 = picture.At(ix, iy), p10 = picture.At(ix1, iy);
  const Pixel32 p01 = picture.At(ix, iy1), p11 = picture.At(ix1, iy1);
  auto mix = [&](uint8_t Pixel32::*channel) {
    const int top = p00.*channel * (256 - fx) + p10.*channel * fx;
    const int bottom = p01.*channel * (256 - fx) + p11.*channel * fx;
    // top and bottom carry a factor of 256, so the sum carries 65536. Adding 32768 before the
    // shift rounds to nearest.
    return static_cast<uint8_t>((top * (256 - fy) + bottom * fy + 32768) >> 16);
  };
  return Pixel32{mix(&Pixel32::b), mix(&Pixel32::g), mix(&Pixel32::r), mix(&Pixel32::a)};
}

void Colorize(Bitmap32& picture, int weight, Color color) {
  const int w = std::clamp(weight, 0, 255);
  const int rest = 255 - w;
  const int cb = ColorBlue(color) * rest;
  const int cg = ColorGreen(color) * rest;
  const int cr = ColorRed(color) * rest;
  // Alpha is mixed against 255, so it moves toward opaque as the weight falls.
  const int ca = 255 * rest;
  Pixel32* p = picture.Data();
  for (int64_t i = 0, n = picture.PixelCount(); i < n; ++i) {
    // For example, with w = 128, p = 0 and colour 255, rest is 127, giving (32385 + 127) / 255 =
    // 127.
    p[i].b = Div255Rounded(p[i].b * w + cb);
    p[i].g = Div255Rounded(p[i].g * w + cg);
    p[i].r = Div255Rounded(p[i].r * w + cr);
    p[i].a = Div255Rounded(p[i].a * w + ca);
  }
}

void ColorizeKeepingLightness(Bitmap32& picture, int weight, Color color) {
  const int w = std::clamp(weight, 0, 255);
  const int rest = 255 - w;
  const int cb = ColorBlue(color) * rest;
  const int cg = ColorGreen(color) * rest;
  const int cr = ColorRed(color) * rest;
  Pixel32* p = picture.Data();
  for (int64_t i = 0, n = picture.PixelCount(); i < n; ++i) {
    // m is the weighted mix of the colour and the pixel, and only its hue and saturation are kept.
    const int mr = Div255Rounded(cr + p[i].r * w);
    const int mg = Div255Rounded(cg + p[i].g * w);
    const int mb = Div255Rounded(cb + p[i].b * w);
    Hsl hsl = RgbToHsl(mr, mg, mb);
    // Lightness comes from the original pixel. HslToPixel then sets alpha to 255.
    hsl.l = (std::max({p[i].r, p[i].g, p[i].b}) + std::min({p[i].r, p[i].g, p[i].b})) / 510.0f;
    p[i] = HslToPixel(hsl);
  }
}

}  // namespace tessarik
