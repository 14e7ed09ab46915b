/*
 * Per-pixel operations on 32-bit pictures. The whole-picture ones walk the flat array from Data()
 * over PixelCount() pixels. The placed ones (blends, region scaling, colouring) walk row by row
 * and clip every range to both pictures first. The blends mix only blue, green and red with
 * rounding to nearest and leave the lower picture's alpha as it was.
 */
#include "imaging/PixelOps.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "imaging/Functions32.h"

namespace tessarik {

void MakeOpaque(Bitmap32& picture) {
  Pixel32* p = picture.Data();
  for (int64_t i = 0, n = picture.PixelCount(); i < n; ++i) p[i].a = 255;
}

Bitmap32 AlphaAsGrey(const Bitmap32& picture) {
  Bitmap32 grey;
  grey.SetSize(picture.Width(), picture.Height());
  const Pixel32* in = picture.Data();
  Pixel32* out = grey.Data();
  for (int64_t i = 0, n = picture.PixelCount(); i < n; ++i) out[i] = Pixel32{in[i].a, in[i].a, in[i].a, 255};
  return grey;
}

void MakeIntensityGrey(Bitmap32& picture) {
  Pixel32* p = picture.Data();
  for (int64_t i = 0, n = picture.PixelCount(); i < n; ++i) {
    const auto v = static_cast<uint8_t>(Intensity(p[i]));
    p[i] = Pixel32{v, v, v, 255};
  }
}

void BlendOverRows(Bitmap32& under, const Bitmap32& over, int a, int dx, int dy, int rowBegin, int rowEnd) {
  if (a <= 0) return;
  const int keep = 255 - a;
  // Columns of `over` that land inside `under`: with dx = −3, an `over` 10 wide and an `under` 5
  // wide give xBegin = 3 and xEnd = min(10, 8) = 8, so `over` columns 3..7 fall on `under` columns
  // 0..4.
  const int xBegin = std::max(0, -dx), xEnd = std::min(over.Width(), under.Width() - dx);
  if (xEnd <= xBegin) return;
  // The requested rows are clipped the same way, to rows of `over` whose target row y + dy lies
  // inside `under`.
  rowBegin = std::max({rowBegin, 0, -dy});
  rowEnd = std::min({rowEnd, over.Height(), under.Height() - dy});
  for (int y = rowBegin; y < rowEnd; ++y) {
    // Offsetting by dx lets `to[x]` and `from[x]` share the same index x.
    Pixel32* to = under.Row(y + dy) + dx;
    const Pixel32* from = over.Row(y);
    for (int x = xBegin; x < xEnd; ++x) {
      to[x].b = static_cast<uint8_t>((a * from[x].b + keep * to[x].b + 127) / 255);
      to[x].g = static_cast<uint8_t>((a * from[x].g + keep * to[x].g + 127) / 255);
      to[x].r = static_cast<uint8_t>((a * from[x].r + keep * to[x].r + 127) / 255);
    }
  }
}

void BlendOver(Bitmap32& under, const Bitmap32& over, int a, int dx, int dy) {
  BlendOverRows(under, over, a, dx, dy, 0, over.Height());
}

void BlendLayer(Bitmap32& under, const Bitmap32& layer, int opacity) {
  const int h = std::min(under.Height(), layer.Height()), w = std::min(under.Width(), layer.Width());
  for (int y = 0; y < h; ++y) {
    Pixel32* to = under.Row(y);
    const Pixel32* from = layer.Row(y);
    for (int x = 0; x < w; ++x) {
      // The layer's alpha scaled by opacity with integer division: alpha 128 at opacity 128 gives
      // 64.
      const int a = from[x].a * opacity / 255;
      to[x].b = static_cast<uint8_t>((from[x].b * a + to[x].b * (255 - a) + 127) / 255);
      to[x].g = static_cast<uint8_t>((from[x].g * a + to[x].g * (255 - a) + 127) / 255);
      to[x].r = static_cast<uint8_t>((from[x].r * a + to[x].r * (255 - a) + 127) / 255);
    }
  }
}

Bitmap32 ScaledRegion(const Bitmap32& picture, int x0, int y0, int w, int h, int dw, int dh) {
  // Clamping the corner first makes the size clipping below yield zero or less for a region
  // starting past the picture, which is then empty.
  x0 = std::clamp(x0, 0, picture.Width());
  y0 = std::clamp(y0, 0, picture.Height());
  w = std::min(w, picture.Width() - x0);
  h = std::min(h, picture.Height() - y0);
  if (w <= 0 || h <= 0 || dw <= 0 || dh <= 0) return {};
  // Boundaries of the source spans, start[i] = i·size / target. Reducing 5 to 2 gives 0, 2, 5
  // (spans of 2 and 3). Enlarging 2 to 5 gives 0, 0, 0, 1, 1, 2, whose empty spans are widened to
  // one pixel below.
  auto spans = [](int size, int target) {
    std::vector<int> start(static_cast<size_t>(target) + 1);
    for (int i = 0; i <= target; ++i) start[i] = static_cast<int>(int64_t{i} * size / target);
    return start;
  };
  const std::vector<int> xs = spans(w, dw), ys = spans(h, dh);
  Bitmap32 out(dw, dh);
  // Four running sums (b, g, r, a) per target column, reset for each target row's band of source
  // rows.
  std::vector<uint32_t> sums(static_cast<size_t>(dw) * 4);
  for (int ty = 0; ty < dh; ++ty) {
    const int yBegin = ys[ty], yEnd = std::max(ys[ty + 1], yBegin + 1);
    std::fill(sums.begin(), sums.end(), 0);
    for (int y = yBegin; y < yEnd; ++y) {
      const Pixel32* row = picture.Row(y0 + y) + x0;
      for (int tx = 0; tx < dw; ++tx) {
        const int xBegin = xs[tx], xEnd = std::max(xs[tx + 1], xBegin + 1);
        uint32_t* s = &sums[static_cast<size_t>(tx) * 4];
        for (int x = xBegin; x < xEnd; ++x) {
          s[0] += row[x].b;
          s[1] += row[x].g;
          s[2] += row[x].r;
          s[3] += row[x].a;
        }
      }
    }
    Pixel32* dst = out.Row(ty);
    for (int tx = 0; tx < dw; ++tx) {
      // The pixel count uses the same one-pixel widening as the summing loop, so the divisor
      // matches what was added.
      const uint32_t n = static_cast<uint32_t>(std::max(xs[tx + 1], xs[tx] + 1) - xs[tx]) *
                         static_cast<uint32_t>(yEnd - yBegin);
      const uint32_t* s = &sums[static_cast<size_t>(tx) * 4];
      // Adding n / 2 before dividing rounds the mean to nearest rather than down.
      dst[tx] = Pixel32{static_cast<uint8_t>((s[0] + n / 2) / n), static_cast<uint8_t>((s[1] + n / 2) / n),
                        static_cast<uint8_t>((s[2] + n / 2) / n), static_cast<uint8_t>((s[3] + n / 2) / n)};
    }
  }
  return out;
}

void ColorizeFromCells(Bitmap32& picture, const Bitmap32& cells) {
  // Both pictures must have pixels, or there is no cell to pick and nothing to colour.
  if (picture.Empty() || cells.Empty()) return;
  const int w = picture.Width(), h = picture.Height();
  const int cols = cells.Width(), rows = cells.Height();

  // Each cell's hue and saturation once; the nearest-pixel stretch picks a cell per pixel.
  std::vector<Hsl> cellHsl(static_cast<size_t>(cols) * rows);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < cols; ++x) {
      const Pixel32 p = cells.At(x, y);
      cellHsl[static_cast<size_t>(y) * cols + x] = RgbToHsl(p.r, p.g, p.b);
    }
  }
  auto nearest = [](int i, int target, int size) {
    // Source index nearest the target pixel's centre, (2i + 1)·size / (2·target), capped at size −
    // 1. A picture 4 wide over 2 columns maps x = 0, 1 to column 0 and x = 2, 3 to column 1.
    return std::min(size - 1, static_cast<int>((2 * int64_t{i} + 1) * size / (2 * int64_t{target})));
  };
  std::vector<int> column(static_cast<size_t>(w));
  // Column choices are the same for every row, so they are worked out once.
  for (int x = 0; x < w; ++x) column[x] = nearest(x, w, cols);
  for (int y = 0; y < h; ++y) {
    const Hsl* cellRow = &cellHsl[static_cast<size_t>(nearest(y, h, rows)) * cols];
    Pixel32* row = picture.Row(y);
    for (int x = 0; x < w; ++x) {
      const Pixel32 p = row[x];
      // HSL lightness (max + min) / 2 of the pixel's own colour, scaled from 0..255 to 0..1 by
      // dividing by 510.
      const float lightness = (std::max({p.r, p.g, p.b}) + std::min({p.r, p.g, p.b})) / 510.0f;
      const Hsl& cell = cellRow[column[x]];
      row[x] = HslToPixel(Hsl{cell.h, cell.s, lightness});
    }
  }
}

}  // namespace tessarik
