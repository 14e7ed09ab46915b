#include "core/Random.h"

#include <chrono>

namespace tessarik {

RandomGenerator::RandomGenerator()
    : engine_(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())) {}

int RandomGenerator::operator()(int n) {
  if (n <= 0) return 0;
  return std::uniform_int_distribution<int>(0, n - 1)(engine_);
}

}  // namespace tessarik
