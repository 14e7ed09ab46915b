// Value noise for the pictures the program draws itself (the built-in artwork, the starter masks
// and textures): smooth values 0..1 over an integer lattice whose corners are hashed with a fixed
// function, so that every machine draws the same picture, with no random generator and no clock.
//
// A period > 0 wraps the lattice along its axis, so that the noise repeats: sampled at x / s over
// a picture of side n with period n / s, it tiles with the picture.
#pragma once

#include <cstdint>

namespace tessarik {

// v wrapped into 0 .. period - 1 (negative v included); v itself when period is 0 or less.
inline int Wrap(int v, int period) { return period > 0 ? ((v % period) + period) % period : v; }

// The constants of a lattice hash: h = x·x ^ y·y ^ seed·seed (each times its multiplier), then
// h ^= h >> shift1; h *= mul1; h ^= h >> shift2; h *= mul2; h ^= h >> shift3.
struct LatticeHash {
  uint32_t x, y, seed;
  int shift1;
  uint32_t mul1;
  int shift2;
  uint32_t mul2;
  int shift3;
};

// How a lattice cell blends its corners along each axis: 3t² − 2t³, or 6t⁵ − 15t⁴ + 10t³, which
// is also flat in its second derivative at the corners.
enum class NoiseFade { Cubic, Quintic };

class ValueNoise {
 public:
  constexpr ValueNoise(LatticeHash hash, NoiseFade fade) : hash_(hash), fade_(fade) {}

  uint32_t Hash(int32_t x, int32_t y, uint32_t seed) const;
  // The hash's top 24 bits as a value in [0, 1).
  float HashUnit(int32_t x, int32_t y, uint32_t seed) const;
  // Smooth noise 0..1 with features about one unit apart.
  float operator()(float x, float y, uint32_t seed, int periodX = 0, int periodY = 0) const;

  // Octaves of noise, each with seed + octave, twice as fine and half as strong as the one before;
  // 0..1. The first octave wraps both axes with `period`, which doubles with each octave.
  float Octaves(float x, float y, uint32_t seed, int octaves, int period = 0) const;
  // Octaves over a picture of side `size` that tile with it: the first has features `scale`
  // pixels apart, each next one half as far (integer halving, down to 1) and half as strong; 0..1,
  // 0.5 when `scale` is below 1.
  float PictureOctaves(float x, float y, uint32_t seed, int size, int scale, int octaves) const;

 private:
  LatticeHash hash_;
  NoiseFade fade_;
};

}  // namespace tessarik
