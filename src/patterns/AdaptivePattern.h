// Adaptive patterns: a quadtree of square cells over the source, large where the picture is calm
// and small where it has detail.
//
// Levels p = 1..L: a level-p cell is 2^(p - 1) finest cells wide. The coarsest level L is a fixed
// grid of c × rows_c cells; each cell may be divided into four of the next level, down to level 1.
// Cells are addressed by their column u and row v in their own level's grid, both from 1; level p
// has c × 2^(L - p) columns and rows_c × 2^(L - p) rows.
//
// The pattern is decided on an analysis picture in which a level-p cell is 2^p × 4 pixels square:
// a cell is divided when it, or any smaller cell inside it, is not uniform (its quadrants' mean
// colours differ by more than a threshold). The cells of the last column and row overhang the
// picture and are never uniform, so the pattern always covers the whole picture.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/Bitmap32.h"

namespace tessarik {

// The uniformity threshold T for an accuracy of 1..10: Round(50 - 5 × (accuracy - 1)).
int UniformityThreshold(int accuracy);

// The coarsest grid for an amount (the AmountBar position), L levels and a W0 × H0 source:
// c = max(3, (2 × amount) div 2^L) columns and enough rows to cover the picture.
struct AdaptiveCoarseGrid {
  int cols = 0, rows = 0;
};
AdaptiveCoarseGrid CoarseGrid(int amount, int levels, int sourceW, int sourceH);

// Whether the z-pixel square at (x0, y0) of `analysis` is uniform: sampled on a grid of about 8 × 8
// points, the mean red, green and blue of its four quadrants differ pairwise by at most
// `threshold`. A square that reaches the last column or row of the picture is never uniform.
bool RegionUniform(const Bitmap32& analysis, int x0, int y0, int z, int threshold);

// Which cells of which level belong to the pattern: entries [u][v][p], u and v from 1, p = 1..L.
class LevelTable {
 public:
  // Room for `cols` × `rows` positions (the finest analysis count) at each of `levels` levels, one
  // spare column and row included; every entry 0.
  void Reset(int cols, int rows, int levels);
  bool At(int u, int v, int p) const { return data_[Index(u, v, p)] != 0; }
  void Set(int u, int v, int p, bool on) { data_[Index(u, v, p)] = on ? 1 : 0; }
  // Marks the 2 × 2 block of level p whose top-left cell is (u, v).
  void MarkBlock(int u, int v, int p);

 private:
  size_t Index(int u, int v, int p) const;
  int cols_ = 0, rows_ = 0, levels_ = 0;
  std::vector<uint8_t> data_;
};

struct AdaptivePattern {
  int levels = 0;                    // L
  int coarseCols = 0, coarseRows = 0;  // c × rows_c, the level-L grid
  int threshold = 0;                 // T the pattern was made with
  LevelTable table;
  Bitmap32 drawing;  // the analysis picture with every cell's outline in grey

  bool Empty() const { return levels == 0; }
  int Cols(int p) const { return coarseCols << (levels - p); }
  int Rows(int p) const { return coarseRows << (levels - p); }
  // Cell (u, v) of level p, both from 1, is a cell of the pattern.
  bool IsCell(int u, int v, int p) const { return table.At(u, v, p); }
  // How many cells the pattern has, over all levels.
  int CellCount() const;
};

// Generates the pattern of `source` (the working source) for `amount`, L = `levels` and
// `accuracy`. When `preview` is given, it becomes a `previewW` × `previewH` layer, transparent but
// for the cell outlines scaled to it.
AdaptivePattern GenerateAdaptivePattern(const Bitmap32& source, int amount, int levels, int accuracy,
                                        Bitmap32* preview = nullptr, int previewW = 0, int previewH = 0);

// The outlines of the pattern's cells, scaled to a `w` × `h` layer that is transparent between them.
void DrawAdaptiveOutlines(const AdaptivePattern& pattern, Bitmap32& layer, int w, int h);

}  // namespace tessarik
