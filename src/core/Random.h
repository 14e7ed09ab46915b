// The program-wide pseudo-random generator: Random(n) is a uniform integer 0..n - 1, and 0 when
// n <= 0. Seeded from the clock at start-up; tests and the command line may seed it to repeat a run.
#pragma once

#include <cstdint>
#include <random>

namespace tessarik {

class RandomGenerator {
 public:
  RandomGenerator();  // seeded from the clock
  void Seed(uint64_t seed) { engine_.seed(seed); }
  int operator()(int n);

 private:
  std::mt19937_64 engine_;
};

// A seed for pass `pass` of a run seeded with `seed`: the passes that reseed the generator draw a
// fresh sequence each, and the same seed gives the same sequences (SplitMix64 of both).
uint64_t DerivedSeed(uint64_t seed, uint64_t pass);

}  // namespace tessarik
