// Multiplying overlays and shadows, compositing a tile through its mask, and the soft-shadow
// picture.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "imaging/Functions32.h"

namespace tessarik {
namespace {

// Adding 127 before dividing rounds to nearest for non-negative n. For example, 255 × 128 + 127 =
// 32767 gives 128.
inline uint8_t Div255Rounded(int n) { return static_cast<uint8_t>((n + 127) / 255); }

// Intensity of the mask pixel after inverting it: dark mask pixels give high coverage.
inline int InvertedIntensity(Pixel32 m) { return (61 * (255 - m.r) + 174 * (255 - m.g) + 21 * (255 - m.b)) >> 8; }

// Separable Gaussian blur of a single channel, samples outside the picture counting as 0.
void GaussianBlur(std::vector<float>& values, int w, int h, int radius) {
  // A radius of zero or below leaves the values as they are, with no kernel built.
  if (radius <= 0) return;
  // With sigma = radius / 2, the kernel reaches two sigmas on each side.
  const double sigma = radius / 2.0;
  std::vector<float> kernel(2 * radius + 1);
  double sum = 0.0;
  for (int i = -radius; i <= radius; ++i) {
    const double v = std::exp(-(i * i) / (2.0 * sigma * sigma));
    kernel[i + radius] = static_cast<float>(v);
    sum += v;
  }
  // The weights are normalised to sum to 1. Near the edges the skipped outside samples lower the
  // sum actually used, so values fade toward the border.
  for (float& k : kernel) k = static_cast<float>(k / sum);

  std::vector<float> tmp(values.size(), 0.0f);
  for (int y = 0; y < h; ++y) {
    const float* s = &values[static_cast<size_t>(y) * w];
    float* d = &tmp[static_cast<size_t>(y) * w];
    for (int x = 0; x < w; ++x) {
      // k0 and k1 trim the kernel to the row, which is how outside samples count as 0.
      const int k0 = std::max(-radius, -x);
      const int k1 = std::min(radius, w - 1 - x);
      float acc = 0.0f;
      for (int k = k0; k <= k1; ++k) acc += kernel[k + radius] * s[x + k];
      d[x] = acc;
    }
  }
  // The vertical pass reads only tmp, so writing each finished row back into values cannot disturb
  // later rows.
  std::vector<float> column(w);
  for (int y = 0; y < h; ++y) {
    std::fill(column.begin(), column.end(), 0.0f);
    const int k0 = std::max(-radius, -y);
    const int k1 = std::min(radius, h - 1 - y);
    for (int k = k0; k <= k1; ++k) {
      const float weight = kernel[k + radius];
      const float* s = &tmp[static_cast<size_t>(y + k) * w];
      for (int x = 0; x < w; ++x) column[x] += weight * s[x];
    }
    std::copy(column.begin(), column.end(), values.begin() + static_cast<ptrdiff_t>(y) * w);
  }
}

}  // namespace

void MultiplyOverlay(Bitmap32& picture, const Bitmap32& overlay) {
  assert(picture.Width() == overlay.Width() && picture.Height() == overlay.Height());
  auto* p = reinterpret_cast<uint8_t*>(picture.Data());
  const auto* o = reinterpret_cast<const uint8_t*>(overlay.Data());
  // Works byte by byte, alpha included. Since 255 × 255 >> 8 = 254, white over white becomes 254.
  for (size_t i = 0, n = picture.ByteSize(); i < n; ++i) p[i] = static_cast<uint8_t>((p[i] * o[i]) >> 8);
}

void MultiplyShadow(Bitmap32& canvas, const Bitmap32& shadow, int dx, int dy) {
  const int cw = canvas.Width();
  const int ch = canvas.Height();
  // Where the shadow does not reach, the factor is white: 255.
  const int x0 = std::clamp(dx, 0, cw);
  const int x1 = std::clamp(dx + shadow.Width(), x0, cw);
  const int y0 = std::clamp(dy, 0, ch);
  const int y1 = std::clamp(dy + shadow.Height(), y0, ch);
  for (int y = 0; y < ch; ++y) {
    auto* row = reinterpret_cast<uint8_t*>(canvas.Row(y));
    const bool shadowRow = y >= y0 && y < y1;
    // Rows the shadow misses get sx0 = sx1 = cw, so the first loop handles the whole row and the
    // other two do nothing.
    const int sx0 = shadowRow ? x0 : cw;
    const int sx1 = shadowRow ? x1 : cw;
    // Multiplying by 255 and shifting by 8 turns 255 into 254 and 100 into 99, while 0 stays 0.
    for (int i = 0; i < sx0 * 4; ++i) row[i] = static_cast<uint8_t>((row[i] * 255) >> 8);
    if (shadowRow) {
      // Offsets y - dy and x0 - dx find the shadow pixel under canvas column x0.
      const auto* s = reinterpret_cast<const uint8_t*>(shadow.Row(y - dy) + (x0 - dx));
      for (int i = sx0 * 4, j = 0; i < sx1 * 4; ++i, ++j) row[i] = static_cast<uint8_t>((row[i] * s[j]) >> 8);
    }
    for (int i = sx1 * 4; i < cw * 4; ++i) row[i] = static_cast<uint8_t>((row[i] * 255) >> 8);
  }
}

void PlaceOpaque(Bitmap32& picture, int left, int top, const Bitmap32& tile, int width, int height) {
  assert(left >= 0 && top >= 0 && left + width <= picture.Width() && top + height <= picture.Height());
  const Pixel32 white{255, 255, 255, 255};
  // Columns past the tile's width, and rows past its height, are filled with white.
  const int covered = std::min(width, tile.Width());
  for (int y = 0; y < height; ++y) {
    Pixel32* d = picture.Row(top + y) + left;
    if (y >= tile.Height()) {
      std::fill(d, d + width, white);
      continue;
    }
    const Pixel32* t = tile.Row(y);
    for (int x = 0; x < covered; ++x) d[x] = Pixel32{t[x].b, t[x].g, t[x].r, 255};
    std::fill(d + covered, d + width, white);
  }
}

void MaskedComposite(Bitmap32& canvas, const Bitmap32& tile, const Bitmap32& mask, int mx, int my,
                     bool useMask) {
  // When the canvas is also the tile or an active mask, the function recurses once with a copy in
  // its place, so reads never see pixels already written.
  if (&tile == &canvas || (useMask && &mask == &canvas)) {
    // The canvas is written while the tile and mask are read at an offset: read from a snapshot.
    const Bitmap32 snapshot = canvas;
    MaskedComposite(canvas, &tile == &canvas ? snapshot : tile, &mask == &canvas ? snapshot : mask, mx, my, useMask);
    return;
  }
  const int cw = canvas.Width();
  const int ch = canvas.Height();
  // Only where the inverted mask is not black does the tile show: the mask's rectangle, or the
  // inner rectangle without masks. Everywhere else coverage is 0 and the canvas stays.
  int x0 = mx, y0 = my, x1, y1;
  if (useMask) {
    x1 = mx + mask.Width();
    y1 = my + mask.Height();
  } else {
    // Without a mask the area is inset by mx and my on both sides. For example, cw = 100 and mx =
    // 10 give columns 10..89.
    x1 = cw - mx;
    y1 = ch - my;
  }
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, cw);
  y1 = std::min(y1, ch);
  const Pixel32 white{255, 255, 255, 255};
  for (int y = y0; y < y1; ++y) {
    Pixel32* c = canvas.Row(y);
    const int ty = y - my;
    const bool tileRow = ty >= 0 && ty < tile.Height();
    const Pixel32* t = tileRow ? tile.Row(ty) : nullptr;
    // With a mask, y runs only over the mask's rows, so y - my is a valid mask row.
    const Pixel32* m = useMask ? mask.Row(y - my) : nullptr;
    for (int x = x0; x < x1; ++x) {
      const int a = useMask ? InvertedIntensity(m[x - mx]) : 255;
      // Zero coverage leaves the canvas pixel untouched.
      if (a == 0) continue;
      const int tx = x - mx;
      // Parts of the area the tile does not reach blend in white.
      const Pixel32 s = (tileRow && tx >= 0 && tx < tile.Width()) ? t[tx] : white;
      Pixel32& d = c[x];
      if (a == 255) {
        // Full coverage copies the tile colour and sets alpha to 255.
        d = Pixel32{s.b, s.g, s.r, 255};
        continue;
      }
      const int rest = 255 - a;
      // For example, a = 128, s = 255 and d = 0 give (32640 + 127) / 255 = 128.
      d.b = Div255Rounded(s.b * a + d.b * rest);
      d.g = Div255Rounded(s.g * a + d.g * rest);
      d.r = Div255Rounded(s.r * a + d.r * rest);
      // Alpha is mixed like a colour channel whose source value is 255.
      d.a = Div255Rounded(255 * a + d.a * rest);
    }
  }
}

void MakeShadowPicture(Bitmap32& shadow, int tileW, int tileH, int radius, const Bitmap32* mask) {
  // A negative radius is treated as 0, so the picture is the tile size with no blur.
  radius = std::max(radius, 0);
  const int w = tileW + 2 * radius;
  const int h = tileH + 2 * radius;
  // The shape starts at zero coverage, leaving a border of width radius around the tile.
  std::vector<float> shape(static_cast<size_t>(w) * h, 0.0f);

  Bitmap32 sizedMask;
  if (mask != nullptr && !mask->Empty()) {
    // A mask of another size is stretched with the Triangle filter. A mask of the right size is
    // used as it is.
    sizedMask = (mask->Width() == tileW && mask->Height() == tileH)
                    ? *mask
                    : Resized(*mask, tileW, tileH, Resampler::Triangle);
  }
  for (int y = 0; y < tileH; ++y) {
    float* row = &shape[static_cast<size_t>(y + radius) * w + radius];
    if (sizedMask.Empty()) {
      // With no mask, every tile pixel is fully covered.
      std::fill(row, row + tileW, 255.0f);
    } else {
      const Pixel32* m = sizedMask.Row(y);
      for (int x = 0; x < tileW; ++x) row[x] = static_cast<float>(InvertedIntensity(m[x]));
    }
  }

  // The blur works on a copy, because the sharp shape is needed again to lay over its shadow.
  std::vector<float> soft = shape;
  GaussianBlur(soft, w, h, radius);

  shadow.SetSize(w, h);
  Pixel32* out = shadow.Data();
  for (size_t i = 0; i < shape.size(); ++i) {
    // The black shape lies over its black shadow: coverages combine as source-over alpha.
    const float s = shape[i] / 255.0f;
    // This is the source-over alpha of the shape over the blur. Shape 255 gives 255 whatever the
    // blur; shape 0, as in the border, gives the blur alone.
    const float total = shape[i] + soft[i] * (1.0f - s);
    const int coverage = std::clamp(static_cast<int>(std::lround(total)), 0, 255);
    // Inverting coverage makes uncovered pixels white and fully covered ones black.
    const auto grey = static_cast<uint8_t>(255 - coverage);
    out[i] = Pixel32{grey, grey, grey, 255};
  }
}

}  // namespace tessarik
