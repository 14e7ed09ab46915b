// The colour distance of matching over packed signatures.
//
// A packed signature is 32 bytes: the nine red block means, the nine green, the nine blue (each in
// block order, BlockIndex), then five zero bytes. The distance of two signatures is the sum of the
// 27 absolute differences (at most 27 × 255 = 6885); the zero padding adds nothing, so the packed
// form lets SIMD sum-of-absolute-differences instructions take a whole tile in one or two steps.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "library/TileLibrary.h"

namespace tessarik {

constexpr int kPackedSignatureBytes = 32;
constexpr int kMaxDistance = 3 * kBlocks * 255;

struct alignas(32) PackedSignature {
  std::array<uint8_t, kPackedSignatureBytes> bytes{};
};

PackedSignature PackSignature(const BlockSignature& signature);

// out[k] := distance(tiles[k], cell) for k = 0..count - 1. `tiles` is count packed signatures
// laid end to end.
using DistanceKernel = void (*)(const PackedSignature* tiles, int count, const PackedSignature& cell, int* out);

void DistancesScalar(const PackedSignature* tiles, int count, const PackedSignature& cell, int* out);

// The kernels this build and this processor can run, the plain one first; each gives the same
// results. The best is the last.
struct NamedKernel {
  std::string name;
  DistanceKernel kernel;
};
std::vector<NamedKernel> AvailableDistanceKernels();
DistanceKernel BestDistanceKernel();

}  // namespace tessarik
