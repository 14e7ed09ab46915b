/*
 * Repeats a tile over a picture from the top-left corner, either as plain copies or blended into
 * the existing pixels. Row y uses tile row y % th, and the last copy in a row is cut at the edge.
 */
#include "imaging/Textures.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/Arith.h"
#include "core/Format.h"
#include "imaging/Functions32.h"
#include "imaging/PictureIO.h"

namespace tessarik {

Bitmap32 Tiled(const Bitmap32& tile, int w, int h) {
  if (tile.Empty() || w <= 0 || h <= 0) return {};
  Bitmap32 picture(w, h);
  const int tw = tile.Width(), th = tile.Height();
  for (int y = 0; y < h; ++y) {
    const Pixel32* in = tile.Row(y % th);
    Pixel32* out = picture.Row(y);
    // Whole tile rows are copied: w = 10 and tw = 4 give copies at 0, 4 and 8 of 4, 4 and 2
    // pixels.
    for (int x = 0; x < w; x += tw) std::memcpy(out + x, in, sizeof(Pixel32) * static_cast<size_t>(std::min(tw, w - x)));
  }
  return picture;
}

void BlendTiled(Bitmap32& picture, const Bitmap32& tile, int alpha) {
  if (tile.Empty() || picture.Empty()) return;
  // The alpha is clamped to 0..255; an alpha of 0 leaves the colours unchanged, and the picture's
  // own alpha is always kept.
  const int a = std::clamp(alpha, 0, 255), keep = 255 - a;
  const int tw = tile.Width(), th = tile.Height();
  const auto mix = [&](int t, int r) { return static_cast<uint8_t>((a * t + keep * r + 127) / 255); };
  for (int y = 0; y < picture.Height(); ++y) {
    const Pixel32* in = tile.Row(y % th);
    Pixel32* out = picture.Row(y);
    for (int x = 0, tx = 0; x < picture.Width(); ++x) {
      const Pixel32 t = in[tx];
      Pixel32& r = out[x];
      r = Pixel32{mix(t.b, r.b), mix(t.g, r.g), mix(t.r, r.r), r.a};
      if (++tx == tw) tx = 0;
    }
  }
}

}  // namespace tessarik
