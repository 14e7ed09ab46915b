/*
 * Computes the matching distance, the sum of absolute byte differences between packed signatures,
 * of a run of tiles against one cell, with a plain loop and, on x86-64, SSE2 and AVX2 versions
 * that must give the same sums. PackSignature lays the red, green and blue block means into the
 * 32-byte form that every kernel reads whole. AvailableDistanceKernels lists what this build and
 * processor can run, plain first, and BestDistanceKernel keeps the last of that list for all later
 * calls.
 */
#include "engine/MatchDistance.h"

#include <cstdlib>

#if defined(__x86_64__) || defined(_M_X64)
#define TESSARIK_X86_KERNELS 1
#include <immintrin.h>
#endif

namespace tessarik {

// Bytes from 3 × kBlocks on are never written and stay zero from the value-initialized array, so
// the padding adds nothing to any distance.
PackedSignature PackSignature(const BlockSignature& signature) {
  PackedSignature packed;
  for (int b = 0; b < kBlocks; ++b) {
    packed.bytes[b] = signature.red[b];
    packed.bytes[kBlocks + b] = signature.green[b];
    packed.bytes[2 * kBlocks + b] = signature.blue[b];
  }
  return packed;
}

void DistancesScalar(const PackedSignature* tiles, int count, const PackedSignature& cell, int* out) {
  for (int k = 0; k < count; ++k) {
    const uint8_t* t = tiles[k].bytes.data();
    int sum = 0;
    // The bytes promote to int before subtracting, so a difference such as 3 − 250 gives −247 and
    // abs gives 247.
    for (int i = 0; i < 3 * kBlocks; ++i) sum += std::abs(t[i] - cell.bytes[i]);
    out[k] = sum;
  }
}

#ifdef TESSARIK_X86_KERNELS

namespace {

// The four 64-bit partial sums of _mm_sad_epu8 / _mm256_sad_epu8 are below 2^16, so two tiles'
// sums can share a 64-bit lane (one shifted by 32) and be added lane by lane without carries.

void DistancesSse2(const PackedSignature* tiles, int count, const PackedSignature& cell, int* out) {
  // The aligned loads rely on PackedSignature's 32-byte alignment; tiles are read with unaligned
  // loads.
  const __m128i cellLo = _mm_load_si128(reinterpret_cast<const __m128i*>(cell.bytes.data()));
  const __m128i cellHi = _mm_load_si128(reinterpret_cast<const __m128i*>(cell.bytes.data() + 16));
  auto tileSad = [&](const PackedSignature& tile) {
    const __m128i* p = reinterpret_cast<const __m128i*>(tile.bytes.data());
    return _mm_add_epi64(_mm_sad_epu8(_mm_loadu_si128(p), cellLo), _mm_sad_epu8(_mm_loadu_si128(p + 1), cellHi));
  };
  int k = 0;
  for (; k + 2 <= count; k += 2) {
    // Tile k's two partial sums sit in the low 32 bits of each lane and tile k + 1's in the high:
    // lanes a0 + (b0 << 32) and a1 + (b1 << 32) added give (a0 + a1) + ((b0 + b1) << 32), stored
    // as out[k] and out[k + 1].
    const __m128i pair = _mm_or_si128(tileSad(tiles[k]), _mm_slli_epi64(tileSad(tiles[k + 1]), 32));
    const __m128i sum = _mm_add_epi64(pair, _mm_unpackhi_epi64(pair, pair));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), sum);
  }
  if (k < count) {
    const __m128i s = tileSad(tiles[k]);
    // An odd count leaves one tile, whose two lane sums are added and the low 32 bits kept.
    out[k] = _mm_cvtsi128_si32(_mm_add_epi64(s, _mm_unpackhi_epi64(s, s)));
  }
}

__attribute__((target("avx2"))) inline __m256i TileSad(const PackedSignature& tile, __m256i cell) {
  return _mm256_sad_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(tile.bytes.data())), cell);
}

__attribute__((target("avx2"))) void DistancesAvx2(const PackedSignature* tiles, int count,
                                                    const PackedSignature& cell, int* out) {
  const __m256i c = _mm256_load_si256(reinterpret_cast<const __m256i*>(cell.bytes.data()));
  int k = 0;
  for (; k + 4 <= count; k += 4) {
    const __m256i ab = _mm256_or_si256(TileSad(tiles[k], c), _mm256_slli_epi64(TileSad(tiles[k + 1], c), 32));
    const __m256i cd =
        _mm256_or_si256(TileSad(tiles[k + 2], c), _mm256_slli_epi64(TileSad(tiles[k + 3], c), 32));
    // Per 128-bit half: [ab0 + ab1, cd0 + cd1] and [ab2 + ab3, cd2 + cd3]; then the halves added
    // give the four sums as 32-bit values in tile order.
    const __m256i s = _mm256_add_epi64(_mm256_unpacklo_epi64(ab, cd), _mm256_unpackhi_epi64(ab, cd));
    const __m128i sums = _mm_add_epi64(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), sums);
  }
  // The last one to three tiles go to the SSE2 kernel, which takes pairs and then a single tile.
  if (k < count) DistancesSse2(tiles + k, count - k, cell, out + k);
}

}  // namespace

std::vector<NamedKernel> AvailableDistanceKernels() {
  std::vector<NamedKernel> kernels{{"scalar", &DistancesScalar}, {"sse2", &DistancesSse2}};
  // AVX2 is appended only when the processor reports it, so it is last whenever present.
  if (__builtin_cpu_supports("avx2")) kernels.push_back({"avx2", &DistancesAvx2});
  return kernels;
}

#else

std::vector<NamedKernel> AvailableDistanceKernels() { return {{"scalar", &DistancesScalar}}; }

#endif

DistanceKernel BestDistanceKernel() {
  // The static is set on the first call only; later calls return the same kernel.
  static const DistanceKernel best = AvailableDistanceKernels().back().kernel;
  return best;
}

}  // namespace tessarik
