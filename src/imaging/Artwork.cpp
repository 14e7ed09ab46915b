#include "imaging/Artwork.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/Arith.h"
#include "imaging/PictureIO.h"
#include "imaging/ValueNoise.h"

namespace tessarik {

namespace {

// ---- Drawing tools -----------------------------------------------------------------------------
//
// The pictures are drawn in floating point (channels 0..255) and rounded once at the end. Points
// are pixel centres (x + 0.5, y + 0.5). Edges are smoothed over about one pixel so that shapes stay
// clean when the picture is reduced to a few dozen cells.

constexpr float kPi = 3.14159265f;

struct Rgb {
  float r = 0, g = 0, b = 0;
};

Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb operator*(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

float Distance(float dx, float dy) { return std::sqrt(dx * dx + dy * dy); }
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Smoothstep(float edge0, float edge1, float v) {
  const float t = Clamp01((v - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}

struct Stop {
  float at;
  Rgb colour;
};

// The colour at t along stops sorted by `at`; flat beyond the ends.
template <size_t N>
Rgb Gradient(const std::array<Stop, N>& stops, float t) {
  if (t <= stops.front().at) return stops.front().colour;
  for (size_t i = 1; i < N; ++i) {
    if (t <= stops[i].at) {
      const float u = (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at);
      return Mix(stops[i - 1].colour, stops[i].colour, Smoothstep(0, 1, u));
    }
  }
  return stops.back().colour;
}

class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * height) {}
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  Rgb& At(int x, int y) { return pixels_[size_t(y) * width_ + x]; }
  const Rgb& At(int x, int y) const { return pixels_[size_t(y) * width_ + x]; }
  void Blend(int x, int y, Rgb colour, float alpha) {
    if (alpha <= 0 || !Inside(x, y)) return;
    Rgb& p = At(x, y);
    p = Mix(p, colour, std::min(alpha, 1.0f));
  }

  Bitmap32 ToBitmap() const {
    Bitmap32 picture(width_, height_);
    const auto channel = [](float v) { return static_cast<uint8_t>(std::clamp(Round(v), 0, 255)); };
    for (int y = 0; y < height_; ++y) {
      Pixel32* row = picture.Row(y);
      for (int x = 0; x < width_; ++x) {
        const Rgb& c = At(x, y);
        row[x] = Pixel32{channel(c.b), channel(c.g), channel(c.r), 255};
      }
    }
    return picture;
  }

 private:
  int width_, height_;
  std::vector<Rgb> pixels_;
};

// A shape: the colour at a point, or nothing outside the shape.
struct Sample {
  bool inside = false;
  Rgb colour;
};

// Paints `shape` (a callable (x, y) -> Sample) over the pixels of the box [x0, x1) × [y0, y1),
// blended by the share of the pixel it covers. A pixel is first sampled 2 × 2: all outside skips
// it, all inside with one colour takes that colour, anything else (an outline, a stripe) is sampled
// 4 × 4. Shapes are never thinner than half a pixel, so the first pass does not miss them.
template <typename Shape>
void Paint(Canvas& canvas, int x0, int y0, int x1, int y1, const Shape& shape, float opacity = 1.0f) {
  const auto sameColour = [](const Rgb& a, const Rgb& b) {
    return std::abs(a.r - b.r) < 1 && std::abs(a.g - b.g) < 1 && std::abs(a.b - b.b) < 1;
  };
  for (int y = std::max(0, y0); y < std::min(canvas.Height(), y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(canvas.Width(), x1); ++x) {
      std::array<Sample, 4> coarse;
      int coarseHits = 0;
      for (int k = 0; k < 4; ++k) {
        coarse[k] = shape(x + 0.25f + 0.5f * (k % 2), y + 0.25f + 0.5f * (k / 2));
        coarseHits += coarse[k].inside;
      }
      if (coarseHits == 0) continue;
      if (coarseHits == 4 && sameColour(coarse[0].colour, coarse[1].colour) &&
          sameColour(coarse[0].colour, coarse[2].colour) && sameColour(coarse[0].colour, coarse[3].colour)) {
        canvas.Blend(x, y, (coarse[0].colour + coarse[1].colour + coarse[2].colour + coarse[3].colour) * 0.25f, opacity);
        continue;
      }
      constexpr int kGrid = 4;
      Rgb sum;
      int hits = 0;
      for (int j = 0; j < kGrid; ++j) {
        for (int i = 0; i < kGrid; ++i) {
          const Sample s = shape(x + (i + 0.5f) / kGrid, y + (j + 0.5f) / kGrid);
          if (!s.inside) continue;
          sum = sum + s.colour;
          ++hits;
        }
      }
      if (hits > 0) canvas.Blend(x, y, sum * (1.0f / hits), opacity * hits / (kGrid * kGrid));
    }
  }
}

// ---- Noise -------------------------------------------------------------------------------------
//
// The artwork's own lattice hash with the smoother fade; the same everywhere (imaging/ValueNoise.h).

constexpr ValueNoise kNoise({0x8DA6B343u, 0xD8163841u, 0xCB1AB31Fu, 16, 0x7FEB352Du, 15, 0x846CA68Bu, 16},
                            NoiseFade::Quintic);

// Fractal noise along one axis, for ridges and outlines.
float Noise1(float x, uint32_t seed, int octaves) { return kNoise.Octaves(x, 0.5f, seed, octaves); }

// ---- "Emergency": a lake at sunset -------------------------------------------------------------
//
//   sky from indigo to gold, streaks of cloud, a hot-air balloon upper left and a small one far off,
//   the sun setting behind two ranges of hazy mountains, green hills on the far shore, a lake that
//   mirrors them with a glittering path of sunlight and a sailing boat, and a flowered meadow in
//   front with pines on the left and an autumn tree on the right.

constexpr int kSceneWidth = 800, kSceneHeight = 600;
constexpr int kWaterLine = 392;
constexpr float kSunX = 560, kSunY = 322, kSunRadius = 52;

Rgb SkyColour(float y) {
  static const std::array<Stop, 6> kSky{{{0.00f, {30, 26, 84}},
                                         {0.28f, {88, 44, 128}},
                                         {0.52f, {186, 66, 124}},
                                         {0.72f, {242, 110, 88}},
                                         {0.88f, {252, 166, 74}},
                                         {1.00f, {255, 212, 124}}}};
  return Gradient(kSky, y / kWaterLine);
}

float SunDistance(float x, float y) { return Distance(x - kSunX, y - kSunY); }

// exp(-d² / r²) for the distance d from the sun's centre, as the product of a column factor and
// a row factor (the Gaussian separates), so that the sky costs no exponential per pixel.
class SunFalloff {
 public:
  SunFalloff(float radius, int width, int height) : columns_(width), rows_(height) {
    for (int x = 0; x < width; ++x) columns_[x] = std::exp(-Square((x + 0.5f - kSunX) / radius));
    for (int y = 0; y < height; ++y) rows_[y] = std::exp(-Square((y + 0.5f - kSunY) / radius));
  }
  float At(int x, int y) const { return columns_[x] * rows_[y]; }

 private:
  static float Square(float v) { return v * v; }
  std::vector<float> columns_, rows_;
};

void PaintSky(Canvas& c) {
  const SunFalloff halo(260, kSceneWidth, kWaterLine), glow(95, kSceneWidth, kWaterLine), light(220, kSceneWidth, kWaterLine);
  std::vector<float> waves(kSceneWidth);
  for (int x = 0; x < kSceneWidth; ++x) waves[x] = 14 * (Noise1((x + 0.5f) / 210.0f, 11, 2) - 0.5f);
  // The clouds' shape changes slowly across (its finest detail is about 19 pixels wide), so each
  // row samples it every kStep pixels and interpolates.
  constexpr int kStep = 4;
  std::vector<float> shapes(kSceneWidth / kStep + 1);
  for (int y = 0; y < kWaterLine; ++y) {
    const float py = y + 0.5f;
    const Rgb base = SkyColour(py);
    for (size_t i = 0; i < shapes.size(); ++i) shapes[i] = kNoise.Octaves((i * kStep + 0.5f) / 150.0f, py / 22.0f, 23, 4);
    for (int x = 0; x < kSceneWidth; ++x) {
      // The sky warms around the sun: a wide halo and a tight bright glow.
      Rgb sky = Mix(base, Rgb{255, 196, 120}, 0.35f * halo.At(x, y));
      sky = Mix(sky, Rgb{255, 236, 180}, 0.75f * glow.At(x, y));

      // Streaks of cloud, thin and wide, lit from below and near the sun.
      float density = 0;
      for (const float band : {70.0f, 150.0f, 232.0f}) {
        const float dy = (py + waves[x] - band) / (band < 100 ? 26.0f : 20.0f);
        if (std::abs(dy) < 2.5f) density = std::max(density, std::exp(-dy * dy));
      }
      if (density > 0) {
        const float t = float(x % kStep) / kStep;
        const float shape = shapes[x / kStep] + (shapes[x / kStep + 1] - shapes[x / kStep]) * t;
        const float cloud = density * Smoothstep(0.42f, 0.68f, shape);
        const float lit = Clamp01(0.25f + py / kWaterLine * 0.6f + 0.9f * light.At(x, y));
        const Rgb shadow{102, 52, 118}, sunlit{255, 178, 150};
        sky = Mix(sky, Mix(shadow, sunlit, lit), 0.85f * cloud);
      }
      c.At(x, y) = sky;
    }
  }
  // The sun's disc, white at the centre and gold at the rim.
  Paint(c, int(kSunX - kSunRadius - 2), int(kSunY - kSunRadius - 2), int(kSunX + kSunRadius + 3),
        int(kSunY + kSunRadius + 3), [](float x, float y) {
          const float d = SunDistance(x, y) / kSunRadius;
          return Sample{d <= 1, Mix(Rgb{255, 252, 228}, Rgb{255, 214, 120}, d * d)};
        });
}

// A range of mountains: `top(x)` is its ridge, filled down to the water line with a vertical
// gradient; the sun side of every slope is lit.
void PaintRange(Canvas& c, const std::function<float(float)>& top, Rgb high, Rgb low, Rgb rim, float rimWidth) {
  for (int x = 0; x < kSceneWidth; ++x) {
    const float px = x + 0.5f;
    const float ridge = top(px);
    const float slope = (top(px + 9) - top(px - 9)) / 4.5f;  // > 0: the ground falls to the right
    const float sunSide = Clamp01(-slope * 0.35f) * (0.4f + 0.6f * std::exp(-std::abs(px - kSunX) / 260.0f));
    for (int y = std::max(0, int(ridge) - 1); y < kWaterLine; ++y) {
      const float py = y + 0.5f;
      const float cover = Clamp01(py - ridge + 0.5f);
      const float depth = Clamp01((py - ridge) / std::max(1.0f, kWaterLine - ridge));
      Rgb colour = Mix(high, low, depth);
      colour = Mix(colour, rim, sunSide * std::exp(-(py - ridge) / rimWidth) * 0.8f);
      c.Blend(x, y, colour, cover);
    }
  }
}

void PaintLand(Canvas& c) {
  // Far range: tall and hazy, with the sun half behind it.
  PaintRange(
      c,
      [](float x) {
        const float peaks = 95 * std::pow(std::max(0.0f, 1 - std::abs(x - 150) / 260.0f), 1.4f) +
                            60 * std::pow(std::max(0.0f, 1 - std::abs(x - 430) / 180.0f), 1.3f) +
                            80 * std::pow(std::max(0.0f, 1 - std::abs(x - 760) / 230.0f), 1.4f);
        return 345 - peaks - 26 * Noise1(x / 55.0f, 31, 4);
      },
      Rgb{176, 108, 160}, Rgb{150, 92, 150}, Rgb{250, 170, 130}, 14);
  // Nearer range: lower, deep blue-violet.
  PaintRange(
      c,
      [](float x) {
        const float hills = 55 * std::pow(std::max(0.0f, 1 - std::abs(x - 300) / 230.0f), 1.2f) +
                            45 * std::pow(std::max(0.0f, 1 - std::abs(x - 640) / 170.0f), 1.2f);
        return 372 - hills - 18 * Noise1(x / 40.0f, 37, 4);
      },
      Rgb{92, 66, 128}, Rgb{64, 52, 104}, Rgb{238, 126, 104}, 8);
  // The far shore: green hills with a ragged line of woods on top.
  PaintRange(
      c,
      [](float x) {
        return 384 - 14 * std::sin(x / 95.0f) - 8 * std::sin(x / 41.0f + 1.3f) - 9 * Noise1(x / 7.0f, 41, 2);
      },
      Rgb{46, 104, 74}, Rgb{30, 78, 62}, Rgb{224, 170, 80}, 5);
}

float BankTop(float x);

// The lake mirrors the scene above the water line, rippled, darkened and tinted blue, with a path
// of sunlight broken into horizontal glints. It is drawn down to the meadow's edge only: the
// meadow covers the rest.
void PaintLake(Canvas& c) {
  const Rgb water{20, 62, 124};
  std::vector<int> shore(kSceneWidth);
  for (int x = 0; x < kSceneWidth; ++x) shore[x] = std::min(kSceneHeight, int(BankTop(x + 0.5f)) + 2);
  for (int y = kWaterLine; y < kSceneHeight; ++y) {
    const float distance = float(y - kWaterLine);
    for (int x = 0; x < kSceneWidth; ++x) {
      if (y >= shore[x]) continue;
      const float px = x + 0.5f;
      const float ripple = (1.5f + distance * 0.05f) * std::sin(px * 0.035f + distance * 0.9f) +
                           3.0f * (Noise1(px / 60.0f + distance * 0.7f, 53, 2) - 0.5f);
      const int sx = std::clamp(Round(px + ripple - 0.5f), 0, kSceneWidth - 1);
      const int sy = std::clamp(2 * kWaterLine - 1 - y + Round(ripple * 0.4f), 0, kWaterLine - 1);
      Rgb colour = Mix(c.At(sx, sy), water, 0.28f + 0.25f * Clamp01(distance / 200.0f));
      colour = colour * (0.96f + 0.08f * kNoise.Octaves(px / 90.0f, distance / 2.5f, 59, 2));

      const float spread = 24 + distance * 0.55f;
      const float column = std::exp(-((px - kSunX) * (px - kSunX)) / (spread * spread));
      if (column > 0.002f) {
        const float glints = Smoothstep(0.5f, 0.75f, kNoise.Octaves(px / 26.0f, distance / 2.2f, 61, 2));
        colour = Mix(colour, Rgb{255, 226, 156}, column * (0.25f + 0.75f * glints) * 0.9f);
      }
      c.At(x, y) = colour;
    }
  }
}

void PaintBoat(Canvas& c) {
  constexpr float kX = 300, kWater = 440;
  // A faint, broken reflection first, then the boat over it.
  Paint(c, int(kX - 44), int(kWater), int(kX + 46), int(kWater + 30), [&](float x, float y) {
    const float ripple = 2.0f * std::sin(y * 1.3f);
    const float rx = x + ripple;
    const bool hull = y < kWater + 8 && std::abs(rx - kX) < 40 - (y - kWater) * 1.6f;
    const bool sail = y >= kWater + 8 && rx > kX - 2 && rx < kX + 26 * (1 - (y - kWater - 8) / 22.0f);
    if (hull) return Sample{true, Rgb{120, 34, 40}};
    if (sail) return Sample{true, Rgb{190, 150, 130}};
    return Sample{};
  }, 0.55f);
  Paint(c, int(kX - 44), int(kWater - 78), int(kX + 46), int(kWater + 2), [&](float x, float y) {
    // Hull: a trapezoid, wider on deck.
    if (y >= kWater - 12 && y <= kWater && std::abs(x - kX) < 40 - (kWater - y) * 0.1f - (y - (kWater - 12)) * 1.4f)
      return Sample{true, y < kWater - 9 ? Rgb{250, 236, 214} : Rgb{196, 40, 44}};
    // Main sail behind the mast, jib in front; the sun lights them from the right.
    const float up = kWater - 14 - y;  // height above the boom
    if (up >= 0 && up <= 62) {
      if (x >= kX - 30 * (1 - up / 62) && x <= kX) return Sample{true, Mix(Rgb{236, 214, 196}, Rgb{255, 240, 214}, up / 62)};
      if (x > kX + 1.5f && x <= kX + 2 + 22 * (1 - up / 58) && up <= 58)
        return Sample{true, Mix(Rgb{255, 226, 170}, Rgb{255, 246, 222}, up / 58)};
    }
    if (std::abs(x - kX - 0.75f) < 0.9f && up >= -2 && up <= 66) return Sample{true, Rgb{70, 46, 40}};
    return Sample{};
  });
}

float BankTop(float x) {
  return 486 - 72 * std::exp(-((x - 40) / 230.0f) * ((x - 40) / 230.0f)) -
         22 * Smoothstep(520, 800, x) - 12 * (Noise1(x / 70.0f, 71, 3) - 0.5f);
}

void PaintMeadow(Canvas& c) {
  for (int x = 0; x < kSceneWidth; ++x) {
    const float px = x + 0.5f;
    const float top = BankTop(px);
    for (int y = std::max(0, int(top) - 1); y < kSceneHeight; ++y) {
      const float py = y + 0.5f;
      const float depth = Clamp01((py - top) / (kSceneHeight - top));
      Rgb grass = Mix(Rgb{148, 176, 62}, Rgb{44, 104, 44}, std::sqrt(depth));
      grass = grass * (0.86f + 0.28f * kNoise.Octaves(px / 24.0f, py / 9.0f, 73, 3));
      // Warm evening light on the edge of the bank.
      grass = Mix(grass, Rgb{236, 178, 84}, 0.45f * std::exp(-(py - top) / 7.0f));
      c.Blend(x, y, grass, Clamp01(py - top + 0.5f));
    }
  }
  // Flowers in drifts: at most one per cell of a grid, crowded where a slow noise is high, larger
  // toward the front, none on the very edge.
  constexpr int kCell = 13;
  static const std::array<Rgb, 5> kPetals{{{232, 44, 58}, {252, 206, 48}, {250, 246, 240}, {170, 80, 210}, {246, 120, 40}}};
  for (int gy = 0; gy * kCell < kSceneHeight; ++gy) {
    for (int gx = 0; gx * kCell < kSceneWidth; ++gx) {
      const float drift = Smoothstep(0.35f, 0.7f, kNoise.Octaves(gx / 7.0f, gy / 4.0f, 109, 2));
      if (kNoise.HashUnit(gx, gy, 79) > 0.08f + 0.8f * drift) continue;
      const float fx = (gx + 0.15f + 0.7f * kNoise.HashUnit(gx, gy, 83)) * kCell;
      const float fy = (gy + 0.15f + 0.7f * kNoise.HashUnit(gx, gy, 89)) * kCell;
      const float top = BankTop(fx);
      if (fy < top + 12) continue;
      const float radius = 1.6f + 3.4f * Clamp01((fy - top) / 110.0f);
      const Rgb petal = kPetals[kNoise.Hash(gx, gy, 97) % kPetals.size()];
      Paint(c, int(fx - radius - 1), int(fy - radius - 1), int(fx + radius + 2), int(fy + radius + 2),
            [&](float x, float y) {
              const float d = Distance(x - fx, y - fy);
              if (d > radius) return Sample{};
              return Sample{true, d < radius * 0.3f ? Rgb{255, 220, 90} : petal};
            });
    }
  }
}

// A pine: tiers of triangles, darker on the side away from the sun.
void PaintPine(Canvas& c, float baseX, float baseY, float height) {
  const float width = height * 0.42f;
  Paint(c, int(baseX - width - 2), int(baseY - height - 2), int(baseX + width + 2), int(baseY + 2), [&](float x, float y) {
    const float up = baseY - y;
    if (up < 0) return Sample{};
    if (up < height * 0.12f)
      return Sample{std::abs(x - baseX) < height * 0.035f, Rgb{84, 54, 36}};
    constexpr int kTiers = 4;
    const float crown = height * 0.88f;
    const float h = up - height * 0.12f;
    for (int t = 0; t < kTiers; ++t) {
      const float tierBase = crown * t / (kTiers + 1.2f);
      const float tierTop = tierBase + crown * 2.2f / (kTiers + 1.2f);
      if (h < tierBase || h > tierTop) continue;
      const float halfWidth = width * (1 - float(t) / (kTiers + 1)) * (tierTop - h) / (tierTop - tierBase);
      if (std::abs(x - baseX) > halfWidth) continue;
      const float lit = Clamp01((x - baseX) / std::max(1.0f, halfWidth));
      return Sample{true, Mix(Rgb{18, 62, 44}, Rgb{76, 116, 48}, lit)};
    }
    return Sample{};
  });
}

// A round tree in autumn colours: a trunk and a crown of overlapping blobs.
void PaintAutumnTree(Canvas& c, float baseX, float baseY) {
  Paint(c, int(baseX - 10), int(baseY - 110), int(baseX + 10), int(baseY + 2), [&](float x, float y) {
    const float halfWidth = 6 + (y - (baseY - 110)) * 0.03f;
    return Sample{std::abs(x - baseX) < halfWidth && y < baseY, Rgb{96, 60, 42}};
  });
  struct Blob {
    float dx, dy, radius;
    Rgb colour;
  };
  static const std::array<Blob, 7> kBlobs{{{-40, -112, 36, {186, 62, 36}},
                                           {38, -118, 38, {214, 96, 32}},
                                           {-8, -150, 44, {226, 128, 40}},
                                           {-52, -150, 30, {200, 84, 40}},
                                           {44, -160, 32, {240, 170, 58}},
                                           {4, -108, 34, {206, 74, 34}},
                                           {6, -190, 30, {246, 186, 70}}}};
  for (const Blob& b : kBlobs) {
    const float cx = baseX + b.dx, cy = baseY + b.dy;
    Paint(c, int(cx - b.radius - 2), int(cy - b.radius - 2), int(cx + b.radius + 2), int(cy + b.radius + 2),
          [&](float x, float y) {
            const float d = Distance(x - cx, y - cy);
            if (d > b.radius * (0.92f + 0.1f * kNoise(x / 6.0f, y / 6.0f, 101))) return Sample{};
            // Lit from the upper left where the sky is brightest, dark toward the lower right.
            const float lit = Clamp01(0.55f - ((x - cx) + (y - cy)) / (2.8f * b.radius));
            return Sample{true, Mix(b.colour * 0.62f, Mix(b.colour, Rgb{255, 226, 150}, 0.25f), lit)};
          });
  }
}

// A hot-air balloon: a round envelope narrowing to its mouth, in coloured gores, shaded as a ball
// lit from the sun's side, with ropes and a wicker basket.
void PaintBalloon(Canvas& c, float cx, float cy, float radius, const std::array<Rgb, 6>& gores) {
  const float taper = radius * 1.35f;  // from the widest row down to the mouth
  const float mouth = radius * 0.2f;
  const auto halfWidth = [&](float dy) {
    if (dy <= 0) return dy < -radius ? -1.0f : std::sqrt(radius * radius - dy * dy);
    if (dy > taper) return -1.0f;
    return mouth + (radius - mouth) * std::pow(1 - (dy / taper) * (dy / taper), 0.75f);
  };
  Paint(c, int(cx - radius - 2), int(cy - radius - 2), int(cx + radius + 2), int(cy + taper + 2), [&](float x, float y) {
    const float dy = y - cy;
    const float hw = halfWidth(dy);
    const float u = (x - cx) / std::max(hw, 0.001f);
    if (hw <= 0 || std::abs(u) > 1) return Sample{};
    const float longitude = std::asin(u);  // -π/2..π/2 across the visible half
    const int gore = int(std::floor((longitude + kPi / 2) / (kPi / 10)));
    Rgb colour = gores[size_t(gore) % gores.size()];
    // Sphere-like shading: the normal's horizontal part is u, the vertical part follows the height.
    const float v = std::clamp(dy / radius, -1.0f, 1.0f);
    const float nz = std::sqrt(std::max(0.0f, 1 - u * u)) * std::sqrt(std::max(0.0f, 1 - 0.6f * v * v));
    const float light = Clamp01(0.55f * u + 0.25f * -v + 0.55f * nz);
    colour = Mix(colour * 0.42f, colour, 0.35f + 0.65f * light);
    colour = Mix(colour, Rgb{255, 240, 210}, 0.35f * std::pow(light, 8.0f));
    return Sample{true, colour};
  });
  // Ropes from the mouth to the basket, then the basket.
  const float ropeTop = cy + taper, basketTop = ropeTop + radius * 0.32f, basketBottom = basketTop + radius * 0.24f;
  const float basketHalf = radius * 0.17f;
  Paint(c, int(cx - mouth - 2), int(ropeTop - 1), int(cx + mouth + 2), int(basketBottom + 2), [&](float x, float y) {
    if (y >= basketTop && y <= basketBottom && std::abs(x - cx) <= basketHalf) {
      const float weave = 0.85f + 0.15f * std::sin((y - basketTop) * 2.2f);
      return Sample{true, Mix(Rgb{92, 56, 32}, Rgb{170, 116, 62}, Clamp01((x - cx) / basketHalf * 0.5f + 0.5f)) * weave};
    }
    if (y < ropeTop || y > basketTop) return Sample{};
    const float t = (y - ropeTop) / (basketTop - ropeTop);
    const float lineWidth = std::max(0.6f, radius * 0.012f);
    for (const float side : {-1.0f, 1.0f}) {
      const float rx = cx + side * (mouth * 0.9f + (basketHalf * 0.9f - mouth * 0.9f) * t);
      if (std::abs(x - rx) < lineWidth) return Sample{true, Rgb{60, 40, 44}};
    }
    return Sample{};
  });
}

// Birds: two wing strokes each, dark against the glow.
void PaintBirds(Canvas& c) {
  struct Bird {
    float x, y, span;
  };
  static const std::array<Bird, 4> kBirds{{{430, 196, 16}, {458, 178, 12}, {404, 172, 10}, {476, 206, 9}}};
  for (const Bird& b : kBirds) {
    Paint(c, int(b.x - b.span - 2), int(b.y - b.span * 0.6f - 2), int(b.x + b.span + 2), int(b.y + 3), [&](float x, float y) {
      const float t = std::abs(x - b.x) / b.span;
      if (t > 1) return Sample{};
      // Each wing is an arch rising from the body and falling at the tip.
      const float wingY = b.y - b.span * 0.45f * std::sin(t * kPi * 0.85f);
      return Sample{std::abs(y - wingY) < 1.0f + 0.6f * (1 - t), Rgb{52, 30, 58}};
    });
  }
}

void Vignette(Canvas& c) {
  for (int y = 0; y < c.Height(); ++y) {
    for (int x = 0; x < c.Width(); ++x) {
      const float dx = (x + 0.5f) / c.Width() - 0.5f, dy = (y + 0.5f) / c.Height() - 0.5f;
      c.At(x, y) = c.At(x, y) * (1 - 0.35f * Smoothstep(0.18f, 0.55f, dx * dx + dy * dy));
    }
  }
}

Bitmap32 MakeEmergency() {
  Canvas c(kSceneWidth, kSceneHeight);
  PaintSky(c);
  PaintLand(c);
  PaintLake(c);
  PaintBoat(c);
  PaintBirds(c);
  PaintBalloon(c, 648, 118, 22, {{{40, 120, 210}, {250, 250, 240}, {40, 120, 210}, {250, 250, 240}, {40, 120, 210}, {250, 250, 240}}});
  PaintBalloon(c, 215, 150, 80,
               {{{220, 36, 48}, {252, 204, 40}, {36, 104, 214}, {48, 172, 84}, {248, 128, 32}, {142, 58, 176}}});
  PaintMeadow(c);
  for (const auto& [x, height] : std::array<std::pair<float, float>, 4>{{{48, 190}, {112, 150}, {22, 120}, {168, 110}}})
    PaintPine(c, x, BankTop(x) + 10 + height * 0.05f, height);
  PaintAutumnTree(c, 706, BankTop(706) + 14);
  Vignette(c);
  return c.ToBitmap();
}

// ---- "aMask": a disc with a soft edge ----------------------------------------------------------

Bitmap32 MakeCircleMask() {
  constexpr int kSize = 256;
  constexpr float kCentre = kSize / 2.0f, kSolid = 92, kClear = 122;  // radii: black up to, white from
  Canvas c(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float d = Distance(x + 0.5f - kCentre, y + 0.5f - kCentre);
      const float v = 255 * Smoothstep(kSolid, kClear, d);
      c.At(x, y) = Rgb{v, v, v};
    }
  }
  return c.ToBitmap();
}

// ---- "tMask": canvas weave ---------------------------------------------------------------------
//
// A plain weave of threads 8 pixels apart, 64 each way, each thread a rounded ridge that rises over
// one crossing and sinks under the next. Threads vary a little in thickness and tone along their
// length and a faint mottling covers the cloth; every variation repeats with the picture, so the
// texture tiles without a seam. Shaded by a light from the upper left, then mapped to a warm
// near-white so that multiplying it onto a picture shows the grain without darkening it much.

Bitmap32 MakeCanvasTexture() {
  constexpr int kSize = 512, kPitch = 8, kThreads = kSize / kPitch;
  constexpr int kSlow = 32, kFast = 4;  // pixels per noise unit along a thread
  // Per thread and position along it: [thread][position].
  std::vector<float> warpWidth(size_t(kThreads) * kSize), weftWidth(warpWidth.size());
  std::vector<float> warpTone(warpWidth.size()), weftTone(warpWidth.size());
  for (int t = 0; t < kThreads; ++t) {
    for (int p = 0; p < kSize; ++p) {
      const size_t i = size_t(t) * kSize + p;
      warpWidth[i] = 0.78f + 0.18f * kNoise(t + 0.5f, float(p) / kSlow, 3, kThreads, kSize / kSlow);
      weftWidth[i] = 0.78f + 0.18f * kNoise(float(p) / kSlow, t + 0.5f, 5, kSize / kSlow, kThreads);
      warpTone[i] = kNoise(t + 0.5f, float(p) / kFast, 9, kThreads, kSize / kFast);
      weftTone[i] = kNoise(float(p) / kFast, t + 0.5f, 13, kSize / kFast, kThreads);
    }
  }
  const auto ridge = [](float t, float width) { return std::sqrt(Clamp01(1 - std::abs(t - 0.5f) * 2 / width)); };

  std::vector<float> height(size_t(kSize) * kSize), tone(height.size());
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const int column = x / kPitch, row = y / kPitch;
      const float u = (x % kPitch + 0.5f) / kPitch, v = (y % kPitch + 0.5f) / kPitch;
      const size_t warpAt = size_t(column) * kSize + y, weftAt = size_t(row) * kSize + x;
      const bool warpOver = (column + row) % 2 == 0;
      const float liftWarp = std::sin(v * kPi), liftWeft = std::sin(u * kPi);
      const float warp = ridge(u, warpWidth[warpAt]) * (warpOver ? 0.55f + 0.45f * liftWarp : 0.45f - 0.3f * liftWarp);
      const float weft = ridge(v, weftWidth[weftAt]) * (warpOver ? 0.45f - 0.3f * liftWeft : 0.55f + 0.45f * liftWeft);
      const size_t i = size_t(y) * kSize + x;
      height[i] = std::max(warp, weft);
      tone[i] = warp >= weft ? warpTone[warpAt] : weftTone[weftAt];
    }
  }
  const auto heightAt = [&](int x, int y) { return height[size_t(Wrap(y, kSize)) * kSize + Wrap(x, kSize)]; };

  // The mottling's finest detail is 32 pixels wide: each row samples it every 4 pixels and
  // interpolates (the last sample wraps to the first column).
  constexpr int kStep = 4;
  std::vector<float> mottles(kSize / kStep + 1);
  Canvas c(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (size_t m = 0; m < mottles.size(); ++m) mottles[m] = kNoise.Octaves(m * kStep / 64.0f, y / 64.0f, 7, 2, kSize / 64);
    for (int x = 0; x < kSize; ++x) {
      const size_t i = size_t(y) * kSize + x;
      const float slope = (heightAt(x - 1, y - 1) - heightAt(x + 1, y + 1)) * 0.5f;  // > 0: faces the light
      const float t = float(x % kStep) / kStep;
      const float mottle = mottles[x / kStep] + (mottles[x / kStep + 1] - mottles[x / kStep]) * t;
      const float shade = std::min(1.0f, 0.86f + 0.13f * height[i] + 0.22f * slope + 0.05f * (tone[i] - 0.5f) +
                                             0.05f * (mottle - 0.5f));
      c.At(x, y) = Rgb{255 * shade, 250 * shade, 240 * shade};
    }
  }
  return c.ToBitmap();
}

// ---- "Chessboard" ------------------------------------------------------------------------------

Bitmap32 MakeChessboard() {
  constexpr int kSize = 512, kSquare = 32;
  constexpr Pixel32 kLight{204, 204, 204, 255}, kDark{153, 153, 153, 255};
  Bitmap32 picture(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) picture.At(x, y) = ((x / kSquare + y / kSquare) % 2 == 0) ? kLight : kDark;
  return picture;
}

// ---- The table ---------------------------------------------------------------------------------

struct Artwork {
  const char* name;
  Bitmap32 (*make)();
};

constexpr std::array<Artwork, 4> kArtwork{{{"Emergency", MakeEmergency},
                                           {"aMask", MakeCircleMask},
                                           {"tMask", MakeCanvasTexture},
                                           {"Chessboard", MakeChessboard}}};

// Each picture is drawn once, by the first caller that needs it.
struct Drawn {
  std::once_flag once;
  Bitmap32 picture;
};
std::array<Drawn, kArtwork.size()> drawn;

// The table position of `name`, or the error naming it.
Result<size_t> FindArtwork(const std::string& name) {
  for (size_t i = 0; i < kArtwork.size(); ++i)
    if (name == kArtwork[i].name) return i;
  return Error{"There is no built-in picture named \"" + name + "\"", ""};
}

}  // namespace

Result<Bitmap32> LoadArtworkPicture(const std::string& name) {
  const Result<size_t> found = FindArtwork(name);
  if (!found) return found.error();
  const size_t i = *found;
  std::call_once(drawn[i].once, [i] { drawn[i].picture = kArtwork[i].make(); });
  return drawn[i].picture;
}

Result<Bitmap32> DrawArtworkPicture(const std::string& name) {
  const Result<size_t> found = FindArtwork(name);
  if (!found) return found.error();
  return kArtwork[*found].make();
}

std::vector<std::string> ArtworkNames() {
  std::vector<std::string> names;
  for (const Artwork& artwork : kArtwork) names.emplace_back(artwork.name);
  return names;
}

Status WriteArtworkFile(const std::string& name, const std::filesystem::path& file) {
  constexpr int kJpegQuality = 90;
  constexpr int kDotsPerInch = 96;
  Result<Bitmap32> picture = LoadArtworkPicture(name);
  if (!picture) return picture.error();
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  return WriteJpeg(file, *picture, kJpegQuality, kDotsPerInch);
}

}  // namespace tessarik
