/*
 * Seeds the generator from the steady clock's tick count and draws each bounded integer through a
 * fresh uniform distribution.
 */
#include "core/Random.h"

#include <chrono>

namespace tessarik {

RandomGenerator::RandomGenerator()
    : engine_(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())) {}

int RandomGenerator::operator()(int n) {
  // Returns before drawing, since the range 0..n - 1 would be empty.
  if (n <= 0) return 0;
  return std::uniform_int_distribution<int>(0, n - 1)(engine_);
}

uint64_t DerivedSeed(uint64_t seed, uint64_t pass) {
  uint64_t z = seed + (pass + 1) * 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace tessarik
