// Resizing and centre-cropping.
//
// The filtered resamplers are separable: one pass along rows and one along columns, each with
// weights precomputed once per output column (or row) in 14-bit fixed point that sum exactly to
// one. The pass that shrinks most runs first, so the second pass works on the smaller
// intermediate picture. Between the passes values are clamped to 0..255 (Mitchell and Lanczos overshoot).
// A dimension whose size does not change is copied, not filtered.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/Arith.h"
#include "imaging/Functions32.h"

namespace tessarik {
namespace {

constexpr int kWeightBits = 14;
constexpr int32_t kWeightOne = 1 << kWeightBits;

double MitchellKernel(double x) {
  constexpr double B = 1.0 / 3.0;
  constexpr double C = 1.0 / 3.0;
  x = std::fabs(x);
  if (x < 1.0) {
    return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6;
  }
  if (x < 2.0) {
    return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x +
            (8 * B + 24 * C)) /
           6;
  }
  return 0.0;
}

double Sinc(double x) {
  if (x == 0.0) return 1.0;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

double Lanczos3Kernel(double x) {
  x = std::fabs(x);
  return x < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0;
}

double TentKernel(double x) {
  x = std::fabs(x);
  return x < 1.0 ? 1.0 - x : 0.0;
}

// For every output index along one axis: the first source index and `taps` fixed-point weights
// (trailing weights of short windows are zero).
struct Contributions {
  std::vector<int> first;
  std::vector<int32_t> weights;  // [output][taps]
  std::vector<int16_t> weights16;  // the same, for 16-bit multiply-adds
  int taps = 0;
};

Contributions ComputeContributions(int srcSize, int dstSize, Resampler filter) {
  const double scale = static_cast<double>(dstSize) / srcSize;
  double support = 1.0;
  bool widen = true;
  double (*kernel)(double) = TentKernel;
  switch (filter) {
    case Resampler::Mitchell:
      kernel = MitchellKernel;
      support = 2.0;
      break;
    case Resampler::Lanczos3:
      kernel = Lanczos3Kernel;
      support = 3.0;
      break;
    case Resampler::Triangle:
      break;
    case Resampler::Bilinear:
      widen = false;
      break;
    case Resampler::Nearest:
      assert(false && "nearest neighbour has no weights");
      break;
  }
  const double filterScale = (widen && scale < 1.0) ? 1.0 / scale : 1.0;
  const double radius = support * filterScale;

  Contributions result;
  result.taps = static_cast<int>(std::ceil(radius)) * 2 + 1;
  result.first.resize(dstSize);
  result.weights.assign(static_cast<size_t>(dstSize) * result.taps, 0);
  std::vector<double> window(result.taps);

  for (int i = 0; i < dstSize; ++i) {
    // Pixel centres sit at index + 0.5 on both axes.
    const double centre = (i + 0.5) / scale;
    int left = static_cast<int>(std::floor(centre - radius));
    int right = static_cast<int>(std::ceil(centre + radius));
    left = std::max(left, 0);
    right = std::min(right, srcSize);
    if (right - left > result.taps) right = left + result.taps;

    double sum = 0.0;
    int count = 0;
    for (int j = left; j < right; ++j) {
      const double w = kernel((j + 0.5 - centre) / filterScale);
      window[count++] = w;
      sum += w;
    }
    // Drop zero weights at both ends so the loops touch only pixels that count.
    int lo = 0;
    int hi = count;
    while (lo < hi && window[lo] == 0.0) ++lo;
    while (hi > lo && window[hi - 1] == 0.0) --hi;
    if (lo == hi || sum == 0.0) {
      // Cannot happen with these kernels; fall back to the nearest pixel.
      const int nearest = std::clamp(static_cast<int>(centre), 0, srcSize - 1);
      result.first[i] = nearest;
      result.weights[static_cast<size_t>(i) * result.taps] = kWeightOne;
      continue;
    }
    result.first[i] = left + lo;
    int32_t* weights = &result.weights[static_cast<size_t>(i) * result.taps];
    int32_t total = 0;
    int largest = 0;
    for (int k = lo; k < hi; ++k) {
      const int32_t w = static_cast<int32_t>(std::lround(window[k] / sum * kWeightOne));
      weights[k - lo] = w;
      total += w;
      if (std::abs(w) > std::abs(weights[largest])) largest = k - lo;
    }
    weights[largest] += kWeightOne - total;  // the weights sum to exactly one
  }
  // Every weight lies within +-kWeightOne (the kernels' negative lobes are small), so 16 bits hold it.
  result.weights16.assign(result.weights.begin(), result.weights.end());
  return result;
}

inline uint8_t ClampToByte(int32_t fixedPoint) {
  const int32_t v = (fixedPoint + (kWeightOne >> 1)) >> kWeightBits;
  return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Filters every row of `src` (srcW x rows, N channels) into `dst` (dstW x rows).
template <int N>
void HorizontalPassScalar(const uint8_t* src, int srcW, int rows, uint8_t* dst, int dstW,
                    const Contributions& c) {
  for (int y = 0; y < rows; ++y) {
    const uint8_t* srcRow = src + static_cast<size_t>(y) * srcW * N;
    uint8_t* dstRow = dst + static_cast<size_t>(y) * dstW * N;
    for (int x = 0; x < dstW; ++x) {
      const int32_t* weights = &c.weights[static_cast<size_t>(x) * c.taps];
      const uint8_t* s = srcRow + static_cast<size_t>(c.first[x]) * N;
      const int taps = std::min(c.taps, srcW - c.first[x]);
      int32_t acc[N] = {};
      for (int k = 0; k < taps; ++k) {
        const int32_t w = weights[k];
        for (int ch = 0; ch < N; ++ch) acc[ch] += w * s[k * N + ch];
      }
      for (int ch = 0; ch < N; ++ch) dstRow[x * N + ch] = ClampToByte(acc[ch]);
    }
  }
}

#if defined(__SSE2__)
// Four channels with SSE2: two source pixels per step, each channel's pair of samples multiplied
// by the pair of weights and summed in one madd.
void HorizontalPass4(const uint8_t* src, int srcW, int rows, uint8_t* dst, int dstW, const Contributions& c) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi32(kWeightOne >> 1);
  for (int y = 0; y < rows; ++y) {
    const uint8_t* srcRow = src + static_cast<size_t>(y) * srcW * 4;
    uint8_t* dstRow = dst + static_cast<size_t>(y) * dstW * 4;
    for (int x = 0; x < dstW; ++x) {
      const int16_t* weights = &c.weights16[static_cast<size_t>(x) * c.taps];
      const uint8_t* s = srcRow + static_cast<size_t>(c.first[x]) * 4;
      const int taps = std::min(c.taps, srcW - c.first[x]);
      __m128i acc = zero;
      int k = 0;
      for (; k + 1 < taps; k += 2) {
        __m128i px = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + k * 4)), zero);
        px = _mm_unpacklo_epi16(px, _mm_srli_si128(px, 8));  // b0 b1 g0 g1 r0 r1 a0 a1
        const __m128i w = _mm_set1_epi32(static_cast<int32_t>(static_cast<uint16_t>(weights[k]) |
                                                              (static_cast<uint32_t>(static_cast<uint16_t>(weights[k + 1])) << 16)));
        acc = _mm_add_epi32(acc, _mm_madd_epi16(px, w));
      }
      if (k < taps) {
        int32_t one;
        std::memcpy(&one, s + k * 4, 4);
        __m128i px = _mm_unpacklo_epi8(_mm_cvtsi32_si128(one), zero);
        px = _mm_unpacklo_epi16(px, zero);
        acc = _mm_add_epi32(acc, _mm_madd_epi16(px, _mm_set1_epi32(static_cast<uint16_t>(weights[k]))));
      }
      acc = _mm_srai_epi32(_mm_add_epi32(acc, half), kWeightBits);
      __m128i packed = _mm_packs_epi32(acc, acc);
      packed = _mm_packus_epi16(packed, packed);
      const int32_t out = _mm_cvtsi128_si32(packed);
      std::memcpy(dstRow + x * 4, &out, 4);
    }
  }
}
#endif

template <int N>
void HorizontalPass(const uint8_t* src, int srcW, int rows, uint8_t* dst, int dstW, const Contributions& c) {
#if defined(__SSE2__)
  if constexpr (N == 4) {
    HorizontalPass4(src, srcW, rows, dst, dstW, c);
    return;
  }
#endif
  HorizontalPassScalar<N>(src, srcW, rows, dst, dstW, c);
}

// Filters every column of `src` (width x srcH, `rowBytes` per row) into `dst` (width x dstH),
// accumulating whole source rows so memory is read in order.
void VerticalPass(const uint8_t* src, int rowBytes, int srcH, uint8_t* dst, int dstH,
                  const Contributions& c) {
  std::vector<int32_t> acc(rowBytes);
  for (int y = 0; y < dstH; ++y) {
    std::fill(acc.begin(), acc.end(), 0);
    const int32_t* weights = &c.weights[static_cast<size_t>(y) * c.taps];
    const int taps = std::min(c.taps, srcH - c.first[y]);
    for (int k = 0; k < taps; ++k) {
      const int32_t w = weights[k];
      if (w == 0) continue;
      const uint8_t* s = src + static_cast<size_t>(c.first[y] + k) * rowBytes;
      int32_t* a = acc.data();
      for (int i = 0; i < rowBytes; ++i) a[i] += w * s[i];
    }
    uint8_t* d = dst + static_cast<size_t>(y) * rowBytes;
    for (int i = 0; i < rowBytes; ++i) d[i] = ClampToByte(acc[i]);
  }
}

template <typename P>
void ResizeNearest(const Image<P>& src, Image<P>& dst) {
  const int sw = src.Width(), sh = src.Height(), dw = dst.Width(), dh = dst.Height();
  std::vector<int> xs(dw);
  for (int x = 0; x < dw; ++x) xs[x] = static_cast<int>((int64_t{2} * x + 1) * sw / (int64_t{2} * dw));
  for (int y = 0; y < dh; ++y) {
    const int sy = static_cast<int>((int64_t{2} * y + 1) * sh / (int64_t{2} * dh));
    const P* s = src.Row(sy);
    P* d = dst.Row(y);
    for (int x = 0; x < dw; ++x) d[x] = s[xs[x]];
  }
}

// The picture between the two passes: picture memory, so that a large one is recycled like any
// picture rather than faulted in afresh for every resize.
using PassBuffer = std::vector<uint8_t, PictureAllocator<uint8_t>>;

template <typename P>
void ResizeFiltered(const Image<P>& src, Image<P>& dst, Resampler filter) {
  constexpr int N = static_cast<int>(sizeof(P));
  const int sw = src.Width(), sh = src.Height(), dw = dst.Width(), dh = dst.Height();
  const auto* srcBytes = reinterpret_cast<const uint8_t*>(src.Data());
  auto* dstBytes = reinterpret_cast<uint8_t*>(dst.Data());

  if (sw == dw && sh == dh) {
    std::memcpy(dstBytes, srcBytes, src.ByteSize());
    return;
  }
  if (sh == dh) {
    HorizontalPass<N>(srcBytes, sw, sh, dstBytes, dw, ComputeContributions(sw, dw, filter));
    return;
  }
  if (sw == dw) {
    VerticalPass(srcBytes, sw * N, sh, dstBytes, dh, ComputeContributions(sh, dh, filter));
    return;
  }
  const Contributions cx = ComputeContributions(sw, dw, filter);
  const Contributions cy = ComputeContributions(sh, dh, filter);
  // Multiply-adds of each order: rows first filters sh rows then dw columns; columns first
  // filters dh rows of full width then dh short rows.
  const double rowsFirst = double(sh) * dw * cx.taps + double(dh) * dw * cy.taps;
  const double columnsFirst = double(dh) * sw * cy.taps + double(dh) * dw * cx.taps;
  if (rowsFirst <= columnsFirst) {
    PassBuffer tmp(static_cast<size_t>(dw) * sh * N);
    HorizontalPass<N>(srcBytes, sw, sh, tmp.data(), dw, cx);
    VerticalPass(tmp.data(), dw * N, sh, dstBytes, dh, cy);
  } else {
    PassBuffer tmp(static_cast<size_t>(sw) * dh * N);
    VerticalPass(srcBytes, sw * N, sh, tmp.data(), dh, cy);
    HorizontalPass<N>(tmp.data(), sw, dh, dstBytes, dw, cx);
  }
}

template <typename P>
Image<P> ResizedImage(const Image<P>& picture, int w, int h, Resampler filter) {
  assert(w >= 0 && h >= 0);
  Image<P> result(w, h);
  if (result.Empty() || picture.Empty()) return result;
  if (filter == Resampler::Nearest) {
    ResizeNearest(picture, result);
  } else {
    ResizeFiltered(picture, result, filter);
  }
  return result;
}

}  // namespace

Resampler ResizeFilter(bool highQuality) { return highQuality ? Resampler::Mitchell : Resampler::Nearest; }

Bitmap32 Resized(const Bitmap32& picture, int w, int h, Resampler filter) {
  return ResizedImage(picture, w, h, filter);
}
Bitmap24 Resized(const Bitmap24& picture, int w, int h, Resampler filter) {
  return ResizedImage(picture, w, h, filter);
}

void ResizeInto(Bitmap32& dst, int dx, int dy, int w, int h, const Bitmap32& src, Resampler filter) {
  if (w <= 0 || h <= 0 || src.Empty()) return;
  if (filter != Resampler::Nearest || &dst == &src) {
    CopyRect(dst, dx, dy, Resized(src, w, h, filter));
    return;
  }
  // Nearest: each destination pixel is one source pixel, so only the visible part is worked out.
  const int x0 = std::max(dx, 0), x1 = std::min(dx + w, dst.Width());
  const int y0 = std::max(dy, 0), y1 = std::min(dy + h, dst.Height());
  if (x0 >= x1 || y0 >= y1) return;
  const int sw = src.Width(), sh = src.Height();
  std::vector<int> xs(static_cast<size_t>(x1 - x0));
  for (int x = x0; x < x1; ++x) xs[x - x0] = static_cast<int>((int64_t{2} * (x - dx) + 1) * sw / (int64_t{2} * w));
  for (int y = y0; y < y1; ++y) {
    const int sy = static_cast<int>((int64_t{2} * (y - dy) + 1) * sh / (int64_t{2} * h));
    const Pixel32* s = src.Row(sy);
    Pixel32* d = dst.Row(y) + x0;
    for (size_t i = 0; i < xs.size(); ++i) d[i] = s[xs[i]];
  }
}

void Resize(Bitmap32& picture, int w, int h, Resampler filter) {
  if (picture.Width() == w && picture.Height() == h) return;
  picture = ResizedImage(picture, w, h, filter);
}
void Resize(Bitmap24& picture, int w, int h, Resampler filter) {
  if (picture.Width() == w && picture.Height() == h) return;
  picture = ResizedImage(picture, w, h, filter);
}

void CropToAspect(Bitmap24& picture, float aspect, Resampler filter) {
  const int w = picture.Width();
  const int h = picture.Height();
  if (w == 0 || h == 0 || !(aspect > 0.0f)) return;
  const double a = aspect;
  int cw = w;
  int ch = h;
  if (aspect == 1.0f) {
    cw = ch = std::min(w, h);
  } else if ((aspect < 1.0f && w > a * h) || (aspect > 1.0f && w >= a * h)) {
    cw = Round(a * h);
  } else {
    ch = Round(w / a);
  }
  // A crop of a sliver picture may round to nothing; keep one pixel.
  cw = std::clamp(cw, 1, w);
  ch = std::clamp(ch, 1, h);
  if (cw == w && ch == h) return;

  const int left = Round((w - cw) / 2.0);
  const int top = Round((h - ch) / 2.0);
  const int right = Round((w + cw) / 2.0);
  const int bottom = Round((h + ch) / 2.0);
  const int rw = std::max(right - left, 1);
  const int rh = std::max(bottom - top, 1);

  Bitmap24 crop(rw, rh);
  for (int y = 0; y < rh; ++y) {
    std::memcpy(crop.Row(y), picture.Row(top + y) + left, static_cast<size_t>(rw) * sizeof(Pixel24));
  }
  if (rw != cw || rh != ch) Resize(crop, cw, ch, filter);
  picture = std::move(crop);
}

}  // namespace tessarik
