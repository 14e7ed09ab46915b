// Brightness, contrast, saturation and the box blur.
#include "imaging/Adjust.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/Arith.h"

namespace tessarik {
namespace {

using Table = std::array<uint8_t, 256>;

inline uint8_t Clamp255(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

Table BrightnessContrastTable(int brightness, int contrast) {
  Table table;
  const int offset = Round(255.0 * brightness / 100.0);
  for (int v = 0; v < 256; ++v) {
    const int bright = std::clamp(v + offset, 0, 255);
    table[v] = Clamp255(Round((bright - 128) * (100.0 + contrast) / 100.0) + 128);
  }
  return table;
}

void ApplyTable(Bitmap32& picture, const Table& table) {
  Pixel32* p = picture.Data();
  for (int64_t i = 0, n = picture.PixelCount(); i < n; ++i) {
    p[i].b = table[p[i].b];
    p[i].g = table[p[i].g];
    p[i].r = table[p[i].r];
  }
}

// Each channel moves away from (or toward) the pixel's luma by factor / 256.
void Saturate(Bitmap32& picture, int factor) {
  Pixel32* p = picture.Data();
  for (int64_t i = 0, n = picture.PixelCount(); i < n; ++i) {
    const int b = p[i].b, g = p[i].g, r = p[i].r;
    const int luma = (77 * r + 150 * g + 29 * b) >> 8;
    // Arithmetic shift of a negative value rounds toward minus infinity: with +128 this is
    // rounding to nearest, halves up, for both signs.
    p[i].b = Clamp255(luma + (((b - luma) * factor + 128) >> 8));
    p[i].g = Clamp255(luma + (((g - luma) * factor + 128) >> 8));
    p[i].r = Clamp255(luma + (((r - luma) * factor + 128) >> 8));
  }
}

// Rounded division of a box sum by the odd box width n without a division per value:
// floor((2 × sum + n) / (2n)) by multiply-and-shift, exact for dividends below 2^19 and n below 2^17.
struct BoxDivider {
  explicit BoxDivider(int width)
      : n(static_cast<uint64_t>(width)), multiplier(((uint64_t{1} << kShift) + 2 * n - 1) / (2 * n)) {}
  uint8_t operator()(uint32_t sum) const {
    return static_cast<uint8_t>(((2 * uint64_t{sum} + n) * multiplier) >> kShift);
  }
  static constexpr int kShift = 37;
  uint64_t n;
  uint64_t multiplier;
};

constexpr int kMaxBlurRadius = 500;

// One box pass along a line of `count` pixels from `in` to `out` (different buffers); blue, green
// and red only, `out`'s alpha is not written.
void BoxLine(const Pixel32* in, Pixel32* out, int count, int radius, const BoxDivider& divide) {
  uint32_t sb = 0, sg = 0, sr = 0;
  for (int i = -radius; i <= radius; ++i) {
    const Pixel32& p = in[std::clamp(i, 0, count - 1)];
    sb += p.b;
    sg += p.g;
    sr += p.r;
  }
  for (int x = 0; x < count; ++x) {
    out[x].b = divide(sb);
    out[x].g = divide(sg);
    out[x].r = divide(sr);
    const Pixel32& enter = in[std::min(x + radius + 1, count - 1)];
    const Pixel32& leave = in[std::max(x - radius, 0)];
    sb += enter.b - leave.b;
    sg += enter.g - leave.g;
    sr += enter.r - leave.r;
  }
}

// One box pass down the whole picture, from `in` to `out` (same size, different pictures); the
// running sums of all columns advance together row by row, so memory is read in order.
void BoxDown(const Bitmap32& in, Bitmap32& out, int radius, const BoxDivider& divide, std::vector<uint32_t>& sums) {
  const int w = in.Width(), h = in.Height();
  sums.assign(static_cast<size_t>(w) * 3, 0);
  for (int i = -radius; i <= radius; ++i) {
    const Pixel32* row = in.Row(std::clamp(i, 0, h - 1));
    for (int x = 0; x < w; ++x) {
      sums[3 * x] += row[x].b;
      sums[3 * x + 1] += row[x].g;
      sums[3 * x + 2] += row[x].r;
    }
  }
  for (int y = 0; y < h; ++y) {
    const Pixel32* src = in.Row(y);
    Pixel32* dst = out.Row(y);
    const Pixel32* enter = in.Row(std::min(y + radius + 1, h - 1));
    const Pixel32* leave = in.Row(std::max(y - radius, 0));
    uint32_t* s = sums.data();
    for (int x = 0; x < w; ++x, s += 3) {
      dst[x] = Pixel32{divide(s[0]), divide(s[1]), divide(s[2]), src[x].a};
      s[0] += enter[x].b - leave[x].b;
      s[1] += enter[x].g - leave[x].g;
      s[2] += enter[x].r - leave[x].r;
    }
  }
}

}  // namespace

void AdjustBrightnessContrastSaturation(Bitmap32& picture, int brightness, int contrast, int saturation) {
  if (picture.Empty()) return;
  if (brightness != 0 || contrast != 0) ApplyTable(picture, BrightnessContrastTable(brightness, contrast));
  if (saturation != 0) Saturate(picture, Round((100.0 + saturation) * 256.0 / 100.0));
}

void Contrast(Bitmap32& picture, int percent) {
  if (picture.Empty() || percent == 0) return;
  ApplyTable(picture, BrightnessContrastTable(0, percent));
}

void Blur(Bitmap32& picture, int radius) {
  if (picture.Empty() || radius <= 0) return;
  radius = std::min(radius, kMaxBlurRadius);
  const BoxDivider divide(2 * radius + 1);
  const int w = picture.Width(), h = picture.Height();

  // Across: each row goes through its passes between two row buffers, staying in cache.
  std::vector<Pixel32> a(static_cast<size_t>(w)), b(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    Pixel32* row = picture.Row(y);
    std::copy(row, row + w, a.begin());
    BoxLine(a.data(), b.data(), w, radius, divide);
    BoxLine(b.data(), a.data(), w, radius, divide);
    BoxLine(a.data(), row, w, radius, divide);
  }

  // Down: whole-picture passes alternating between the picture and a second buffer.
  Bitmap32 other(w, h);
  std::vector<uint32_t> sums;
  BoxDown(picture, other, radius, divide, sums);
  BoxDown(other, picture, radius, divide, sums);
  BoxDown(picture, other, radius, divide, sums);
  picture = std::move(other);
}

}  // namespace tessarik
