// The block measurement of a picture and the luminance index of a library.
#include "library/LibraryMgt.h"

#include <cassert>

#include "core/Arith.h"

namespace tessarik {

namespace {

// Round(numerator / denominator) for numerator >= 0, denominator > 0, halves to even, exactly:
// the means and luminances are ratios of integers, so no floating-point step can tip a half.
int RoundRatio(int64_t numerator, int64_t denominator) {
  assert(numerator >= 0 && denominator > 0);
  const int64_t quotient = numerator / denominator;
  const int64_t twiceRest = 2 * (numerator % denominator);
  if (twiceRest > denominator || (twiceRest == denominator && (quotient & 1) != 0)) return static_cast<int>(quotient + 1);
  return static_cast<int>(quotient);
}

// The measurement of a w × h picture whose row y starts at row(y).
template <typename RowAt>
bool MeasureBlocksOf(RowAt row, int w, int h, BlockMeasurement& result) {
  const int bw = Round((w - kBlockGrid) / static_cast<double>(kBlockGrid));
  const int bh = Round((h - kBlockGrid) / static_cast<double>(kBlockGrid));
  // A block of no pixels cannot be read; nothing is stored.
  if (bw <= 0 || bh <= 0) return false;
  const int sx = std::max(Round(bw / 8.0 + 0.5), 1);
  const int sy = std::max(Round(bh / 8.0 + 0.5), 1);
  const int samples = ((bw - 1) / sx + 1) * ((bh - 1) / sy + 1);

  int64_t luminanceSum = 0;
  int sumRed = 0, sumGreen = 0, sumBlue = 0;
  for (int x = 1; x <= kBlockGrid; ++x) {
    for (int y = 1; y <= kBlockGrid; ++y) {
      // The block is bw × bh from ((x - 1)·bw, (y - 1)·bh); with bw <= (W - 1.5) / 3 it always lies
      // inside the picture, so it is sampled in place rather than copied.
      const int left = (x - 1) * bw;
      const int top = (y - 1) * bh;
      int red = 0, green = 0, blue = 0;
      for (int dy = 0; dy < bh; dy += sy) {
        const auto* line = row(top + dy) + left;
        for (int column = 0; column < bw; column += sx) {
          red += line[column].r;
          green += line[column].g;
          blue += line[column].b;
        }
      }
      const int i = BlockIndex(x, y);
      result.blocks.red[i] = static_cast<uint8_t>(RoundRatio(red, samples));
      result.blocks.green[i] = static_cast<uint8_t>(RoundRatio(green, samples));
      result.blocks.blue[i] = static_cast<uint8_t>(RoundRatio(blue, samples));
      // Round(100 × unrounded green mean)
      luminanceSum += RoundRatio(int64_t{100} * green, samples);
      sumRed += result.blocks.red[i];
      sumGreen += result.blocks.green[i];
      sumBlue += result.blocks.blue[i];
    }
  }
  result.luminance = RoundRatio(luminanceSum, kBlocks);
  result.meanRed = RoundRatio(sumRed, kBlocks);
  result.meanGreen = RoundRatio(sumGreen, kBlocks);
  result.meanBlue = RoundRatio(sumBlue, kBlocks);
  return true;
}

}  // namespace

bool MeasureBlocks(const Bitmap24& picture, BlockMeasurement& result) {
  return MeasureBlocksOf([&picture](int y) { return picture.Row(y); }, picture.Width(), picture.Height(), result);
}

bool MeasureBlocks(const Bitmap32& picture, int left, int top, int w, int h, BlockMeasurement& result) {
  assert(left >= 0 && top >= 0 && w >= 0 && h >= 0 && left + w <= picture.Width() && top + h <= picture.Height());
  return MeasureBlocksOf([&picture, left, top](int y) { return picture.Row(top + y) + left; }, w, h, result);
}

void SortPairs(std::vector<int>& keys, std::vector<int>& companion, int n) {
  assert(static_cast<int>(keys.size()) > n && static_cast<int>(companion.size()) > n);
  int gap = 1;
  while (3 * gap + 1 <= n) gap = 3 * gap + 1;
  for (; gap >= 1; gap /= 3) {
    for (int p = gap + 1; p <= n; ++p) {
      const int key = keys[p];
      const int carried = companion[p];
      int q = p;
      // Only strictly greater keys move up: equal keys keep their order within a pass.
      while (q > gap && keys[q - gap] > key) {
        keys[q] = keys[q - gap];
        companion[q] = companion[q - gap];
        q -= gap;
      }
      keys[q] = key;
      companion[q] = carried;
    }
  }
}

void BuildLumIndex(TileLibrary& library, const std::vector<int>& luminance) {
  const int n = library.TileCount;
  assert(static_cast<int>(luminance.size()) > n);
  library.SortedLum.assign(n + 1, 0);
  library.SortedTile.assign(n + 1, 0);
  for (int s = 1; s <= n; ++s) {
    library.SortedLum[s] = luminance[s];
    library.SortedTile[s] = s;
  }
  SortPairs(library.SortedLum, library.SortedTile, n);
  BuildLumStart(library);
}

void BuildLumStart(TileLibrary& library) {
  const int n = library.TileCount;
  // An entry holding 1 counts as "no tile yet" throughout, even where position 1 was stored: so a
  // level's entry ends at its second tile when its first tile is the darkest of the library.
  std::array<int, kLevels>& start = library.LumStart;
  start.fill(1);
  start[kLevels - 1] = n;
  for (int s = 1; s <= n; ++s) {
    const int v = RoundRatio(library.SortedLum[s], 100);
    assert(v >= 0 && v < kLevels);
    if (start[v] == 1) start[v] = s;
  }
  // Levels without tiles lie halfway between the level below and the next level that has tiles.
  for (int v = 2; v <= kLevels - 2; ++v) {
    if (start[v] != 1) continue;
    int u = v + 1;
    while (u < kLevels - 1 && start[u] == 1) ++u;
    start[v] = RoundRatio(int64_t{start[u]} + start[v - 1], 2);
  }
}

}  // namespace tessarik
