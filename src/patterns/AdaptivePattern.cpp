/*
 * Builds an adaptive quadtree pattern from a source picture and draws its cell outlines.
 * GenerateAdaptivePattern sizes the coarsest grid with CoarseGrid and resizes the source to an
 * analysis picture in which a level-p cell is 2^p × 4 pixels. It then makes two passes over a
 * LevelTable. The first marks, coarsest level first, the sibling block of every non-uniform cell
 * (tested by RegionUniform) and the blocks of its ancestors. The second unmarks each divided
 * parent and outlines what remains. The returned pattern carries the table, threshold and outlined
 * picture, which CellCount and DrawAdaptiveOutlines read later.
 */
#include "patterns/AdaptivePattern.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "core/Arith.h"
#include "imaging/Functions32.h"

namespace tessarik {

namespace {

constexpr Pixel32 kOutline{128, 128, 128, 255};

// The outline of the rectangle left..right - 1 × top..bottom - 1, clipped to the picture.
void DrawOutline(Bitmap32& picture, int left, int top, int right, int bottom, Pixel32 colour) {
  const int w = picture.Width(), h = picture.Height();
  // The span clipped to the picture; a rectangle wholly outside draws nothing. Each of the four
  // sides is drawn only when that row or column itself lies inside, so a partly visible rectangle
  // shows just its visible sides.
  const int x0 = std::max(0, left), x1 = std::min(w - 1, right - 1);
  const int y0 = std::max(0, top), y1 = std::min(h - 1, bottom - 1);
  if (x0 > x1 || y0 > y1) return;
  for (int y : {top, bottom - 1}) {
    if (y < 0 || y >= h) continue;
    Pixel32* row = picture.Row(y);
    std::fill(row + x0, row + x1 + 1, colour);
  }
  for (int y = y0; y <= y1; ++y) {
    Pixel32* row = picture.Row(y);
    if (left >= 0 && left < w) row[left] = colour;
    if (right - 1 >= 0 && right - 1 < w) row[right - 1] = colour;
  }
}

// Parent of an odd-numbered block start: the block of the next level that holds it.
int BlockStart(int i) { return i % 2 == 0 ? i - 1 : i; }

}  // namespace

int UniformityThreshold(int accuracy) { return Round(50 - 5.0 * (accuracy - 1)); }

AdaptiveCoarseGrid CoarseGrid(int amount, int levels, int sourceW, int sourceH) {
  AdaptiveCoarseGrid grid;
  grid.cols = std::max(3, (2 * amount) / (1 << levels));
  grid.rows = Round(static_cast<double>(grid.cols) * sourceH / sourceW);
  // A row more when the rounded rows would leave the bottom of the picture uncovered.
  if (grid.rows == 0 || static_cast<double>(sourceW) / sourceH < static_cast<double>(grid.cols) / grid.rows) {
    // Example: amount 100 with 3 levels gives 200 / 8 = 25 columns. A 1000 × 730 source then gives
    // Round(18.25) = 18 rows. Since 1000 / 730 ≈ 1.370 is below 25 / 18 ≈ 1.389, a row is added,
    // making 19: 18 rows of 40 pixels would cover only 720 of the 730.
    ++grid.rows;
  }
  return grid;
}

bool RegionUniform(const Bitmap32& analysis, int x0, int y0, int z, int threshold) {
  // The loops include x0 + z and y0 + z, so the square spans z + 1 pixels, and it must end before
  // the picture's last column and row.
  if (x0 + z > analysis.Width() - 1 || y0 + z > analysis.Height() - 1) return false;
  // The sampling step is about z / 8 and at least 1, the same in both directions, so a square
  // gives roughly nine samples per side whatever its size.
  const int sx = std::max(1, Round(z / 8.0 + 0.5));
  const int sy = sx;
  const int midX = x0 + z / 2, midY = y0 + z / 2;
  int sum[4][3] = {}, count[4] = {};
  for (int y = y0; y <= y0 + z; y += sy) {
    const Pixel32* row = analysis.Row(y);
    const int half = y < midY ? 0 : 2;
    for (int x = x0; x <= x0 + z; x += sx) {
      const int q = half + (x < midX ? 0 : 1);
      sum[q][0] += row[x].r;
      sum[q][1] += row[x].g;
      sum[q][2] += row[x].b;
      ++count[q];
    }
  }
  int mean[4][3];
  for (int q = 0; q < 4; ++q) {
    assert(count[q] > 0);
    for (int c = 0; c < 3; ++c) mean[q][c] = Round(static_cast<double>(sum[q][c]) / count[q]);
  }
  for (int c = 0; c < 3; ++c) {
    for (int a = 0; a < 4; ++a) {
      for (int b = a + 1; b < 4; ++b) {
        if (std::abs(mean[a][c] - mean[b][c]) > threshold) return false;
      }
    }
  }
  return true;
}

void LevelTable::Reset(int cols, int rows, int levels) {
  cols_ = cols + 2;  // index 0 and a spare column
  rows_ = rows + 2;
  levels_ = levels + 1;
  data_.assign(static_cast<size_t>(cols_) * rows_ * levels_, 0);
}

size_t LevelTable::Index(int u, int v, int p) const {
  assert(u >= 0 && u < cols_ && v >= 0 && v < rows_ && p >= 0 && p < levels_);
  return (static_cast<size_t>(p) * cols_ + u) * rows_ + v;
}

void LevelTable::MarkBlock(int u, int v, int p) {
  Set(u, v, p, true);
  Set(u + 1, v, p, true);
  Set(u, v + 1, p, true);
  Set(u + 1, v + 1, p, true);
}

int AdaptivePattern::CellCount() const {
  int count = 0;
  for (int p = 1; p <= levels; ++p) {
    for (int u = 1; u <= Cols(p); ++u) {
      for (int v = 1; v <= Rows(p); ++v) count += IsCell(u, v, p) ? 1 : 0;
    }
  }
  return count;
}

void DrawAdaptiveOutlines(const AdaptivePattern& pattern, Bitmap32& layer, int w, int h) {
  layer.SetSize(std::max(0, w), std::max(0, h), Pixel32{255, 255, 255, 0});
  if (pattern.Empty() || layer.Empty()) return;
  const int analysisW = pattern.drawing.Width(), analysisH = pattern.drawing.Height();
  const double scaleX = static_cast<double>(w) / analysisW, scaleY = static_cast<double>(h) / analysisH;
  for (int p = pattern.levels; p >= 1; --p) {
    // The same cell size as in the analysis picture, scaled by the layer-to-analysis ratio. Each
    // outline spans z + 1 pixels, so neighbouring cells share their border line.
    const int z = (1 << p) * 4;
    for (int u = 1; u <= pattern.Cols(p); ++u) {
      for (int v = 1; v <= pattern.Rows(p); ++v) {
        if (!pattern.IsCell(u, v, p)) continue;
        const int x0 = (u - 1) * z, y0 = (v - 1) * z;
        DrawOutline(layer, Round(x0 * scaleX), Round(y0 * scaleY), Round((x0 + z + 1) * scaleX),
                    Round((y0 + z + 1) * scaleY), kOutline);
      }
    }
  }
}

AdaptivePattern GenerateAdaptivePattern(const Bitmap32& source, int amount, int levels, int accuracy,
                                        Bitmap32* preview, int previewW, int previewH) {
  assert(levels >= 1 && !source.Empty());
  AdaptivePattern pattern;
  const AdaptiveCoarseGrid coarse = CoarseGrid(amount, levels, source.Width(), source.Height());
  pattern.levels = levels;
  pattern.coarseCols = coarse.cols;
  pattern.coarseRows = coarse.rows;
  pattern.threshold = UniformityThreshold(accuracy);

  // Level-L cells are 2^L × 4 pixels and there are coarseCols of them, so the analysis width holds
  // the coarse grid exactly; the height follows the source's aspect and is at least 1.
  const int analysisW = coarse.cols * (1 << levels) * 4;
  const int analysisH = std::max(1, Round(static_cast<double>(analysisW) * source.Height() / source.Width()));
  const Bitmap32 analysis = Resized(source, analysisW, analysisH, Resampler::Triangle);
  pattern.drawing = analysis;

  LevelTable& table = pattern.table;
  table.Reset(pattern.Cols(1) * 2, pattern.Rows(1) * 2, levels);

  // First pass: a cell that is not uniform marks its 2 × 2 block and the blocks of its ancestors,
  // so every ancestor of a divided cell is divided too. Level-L cells are always cells.
  for (int p = levels; p >= 1; --p) {
    const int z = (1 << p) * 4;
    for (int u = 1; u <= pattern.Cols(p); ++u) {
      for (int v = 1; v <= pattern.Rows(p); ++v) {
        // A cell already marked was marked by a sibling of this level, whose pass already marked
        // the same block and the same ancestors.
        if (table.At(u, v, p)) continue;
        if (p < levels && RegionUniform(analysis, (u - 1) * z, (v - 1) * z, z, pattern.threshold)) continue;
        // Example: cell (3, 4) marks the block (3..4, 3..4) of level p. Its parent (2, 2) lies in
        // the block starting at (1, 1) of level p + 1, which is marked next, and so on up to level
        // L - 1.
        int i = BlockStart(u), j = BlockStart(v);
        table.MarkBlock(i, j, p);
        for (int q = p + 1; q <= levels - 1; ++q) {
          i = BlockStart((i + 1) / 2);
          j = BlockStart((j + 1) / 2);
          table.MarkBlock(i, j, q);
        }
      }
    }
  }

  // Second pass: a divided cell stops being a cell; every remaining cell is outlined.
  for (int p = levels; p >= 1; --p) {
    const int z = (1 << p) * 4;
    for (int u = 1; u <= pattern.Cols(p); ++u) {
      for (int v = 1; v <= pattern.Rows(p); ++v) {
        if (!table.At(u, v, p)) continue;
        // Only the top-left cell of a block clears the parent, at ((u + 1) / 2, (v + 1) / 2) on
        // level p + 1. That level was outlined earlier in this pass, so divided cells keep their
        // outline in the drawing.
        if (p < levels && u % 2 == 1 && v % 2 == 1) table.Set((u + 1) / 2, (v + 1) / 2, p + 1, false);
        const int x0 = (u - 1) * z, y0 = (v - 1) * z;
        DrawOutline(pattern.drawing, x0, y0, x0 + z + 1, y0 + z + 1, kOutline);
      }
    }
  }
  // A divided cell's outline is the outer edge of its four parts, so the pattern's cells alone
  // draw the same layer.
  if (preview) DrawAdaptiveOutlines(pattern, *preview, previewW, previewH);
  return pattern;
}

}  // namespace tessarik
