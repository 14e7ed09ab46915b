// Pictures the benchmarks work on.
#pragma once

#include <algorithm>
#include <cstdint>

#include "imaging/Bitmap32.h"

namespace tessarik::bench {

// A photo-like picture: gradients, a checker of soft patches of patchW × patchH pixels and a
// little noise, so that neither the codecs nor the filters meet an unrealistically easy case and
// JPEG files have the entropy of real photos rather than of flat colour.
inline Bitmap32 PhotoLike(int w, int h, int patchW = 37, int patchH = 29) {
  Bitmap32 p(w, h);
  uint32_t seed = 12345;
  for (int y = 0; y < h; ++y) {
    Pixel32* row = p.Row(y);
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = static_cast<int>(seed >> 28) - 8;
      row[x] = Pixel32{static_cast<uint8_t>(std::clamp(x * 255 / w + noise, 0, 255)),
                       static_cast<uint8_t>(std::clamp(y * 255 / h + noise, 0, 255)),
                       static_cast<uint8_t>(std::clamp(((x / patchW + y / patchH) % 2) * 120 + 60 + noise, 0, 255)),
                       255};
    }
  }
  return p;
}

}  // namespace tessarik::bench
