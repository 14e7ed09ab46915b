/*
 * Hashes integer lattice corners into 32 bits, scales the top bits to [0, 1) and blends the four
 * corners around a point with a cubic or quintic fade. The octave methods sum such samples with
 * halving weights, then divide by the weight total, so results stay within 0..1.
 */
#include "imaging/ValueNoise.h"

#include <cmath>

namespace tessarik {

uint32_t ValueNoise::Hash(int32_t x, int32_t y, uint32_t seed) const {
  uint32_t h = static_cast<uint32_t>(x) * hash_.x ^ static_cast<uint32_t>(y) * hash_.y ^ seed * hash_.seed;
  h ^= h >> hash_.shift1;
  h *= hash_.mul1;
  h ^= h >> hash_.shift2;
  h *= hash_.mul2;
  h ^= h >> hash_.shift3;
  return h;
}

float ValueNoise::HashUnit(int32_t x, int32_t y, uint32_t seed) const {
  // Keeping 24 bits keeps the value exact in a float; the largest, 16777215, gives 1 − 2⁻²⁴, so 1
  // is never reached.
  return (Hash(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

float ValueNoise::operator()(float x, float y, uint32_t seed, int periodX, int periodY) const {
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  // tx and ty lie in [0, 1) even for negative input: floor(−0.25) is −1, so tx is 0.75.
  const float tx = x - fx, ty = y - fy;
  float sx, sy;
  if (fade_ == NoiseFade::Quintic) {
    sx = tx * tx * tx * (tx * (tx * 6 - 15) + 10);
    sy = ty * ty * ty * (ty * (ty * 6 - 15) + 10);
  } else {
    sx = tx * tx * (3 - 2 * tx);
    sy = ty * ty * (3 - 2 * ty);
  }
  const int x0 = Wrap(ix, periodX), x1 = Wrap(ix + 1, periodX), y0 = Wrap(iy, periodY), y1 = Wrap(iy + 1, periodY);
  const float a = HashUnit(x0, y0, seed), b = HashUnit(x1, y0, seed);
  const float c = HashUnit(x0, y1, seed), d = HashUnit(x1, y1, seed);
  const float top = a + (b - a) * sx, bottom = c + (d - c) * sx;
  return top + (bottom - top) * sy;
}

float ValueNoise::Octaves(float x, float y, uint32_t seed, int octaves, int period) const {
  float sum = 0, weight = 1, total = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += (*this)(x, y, seed + o, period, period) * weight;
    total += weight;
    x *= 2;
    y *= 2;
    weight *= 0.5f;
    period *= 2;
  }
  return sum / total;
}

float ValueNoise::PictureOctaves(float x, float y, uint32_t seed, int size, int scale, int octaves) const {
  float sum = 0, weight = 1, total = 0;
  for (int o = 0; o < octaves && scale >= 1; ++o) {
    const int period = size / scale;
    sum += (*this)(x / scale, y / scale, seed + o, period, period) * weight;
    total += weight;
    weight *= 0.5f;
    scale /= 2;
  }
  // total is 0 only when the loop never ran (scale below 1, or octaves 0 or less), so the division
  // is skipped then.
  return total > 0 ? sum / total : 0.5f;
}

}  // namespace tessarik
